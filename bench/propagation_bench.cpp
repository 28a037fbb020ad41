// One day of the five sample satellites in one-minute display steps, propagated as the
// display loop does it (every display step from the last, initial guess 30 s, tolerance
// 1e-10), by IntegrateRkf78 and by Boost.Odeint's controlled Fehlberg 7(8) with the
// same force model, tolerance and display steps. Prints the time per display step of
// both, their derivative evaluations, how far apart they end, and last the speedup.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <boost/numeric/odeint.hpp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "orbit/elements_file.hpp"
#include "orbit/elements_to_state.hpp"
#include "orbit/orbit_derivative.hpp"
#include "orbit/rkf78.hpp"
#include "platform/item_scanner.hpp"

namespace {

namespace ode = boost::numeric::odeint;
using orbigon::orbit::StateVector;

constexpr double kDisplayStep_s = 60.0;
constexpr int kDisplaySteps = 1440;  // one day
constexpr double kInitialGuess_s = 30.0;
constexpr double kTolerance = 1e-10;
constexpr double kReferenceStep_s = 5.0;  // fixed steps of the accuracy reference

using Satellites = std::vector<StateVector>;

// The epoch states of data/FIVESAT.DAT.
Satellites SampleSatellites() {
  std::FILE* file = std::fopen(ORBIGON_SOURCE_DIR "/data/FIVESAT.DAT", "rb");
  if (!file) {
    std::perror("data/FIVESAT.DAT");
    std::exit(1);
  }
  orbigon::platform::FileSource source(file);
  orbigon::platform::ItemScanner items(source);
  const auto read = orbigon::orbit::ReadElementsItems(items, {});
  std::fclose(file);
  if (const auto* fault = std::get_if<orbigon::orbit::ElementsFault>(&read)) {
    std::fprintf(stderr, "data/FIVESAT.DAT: %s\n",
                 orbigon::orbit::ElementsFaultMessage(*fault).c_str());
    std::exit(1);
  }
  const orbigon::orbit::SatelliteTable& table =
      std::get<orbigon::orbit::ElementsFileContents>(read).table;
  Satellites states;
  for (int k = 1; k <= table.count; ++k) {
    states.push_back(orbigon::orbit::ElementsToState(table.record(k).elements).value());
  }
  return states;
}

const Satellites& EpochStates() {
  static const Satellites states = SampleSatellites();
  return states;
}

struct OdeintSystem {
  std::int64_t* calls = nullptr;
  void operator()(const StateVector& y, StateVector& dydt, double t) const {
    if (calls) ++*calls;
    orbigon::orbit::OrbitDerivative(t, y, dydt);
  }
};

// ---- The two propagations, each over one day of display steps.

bool PropagateOurs(Satellites& states, orbigon::orbit::Rkf78Counts* counts) {
  for (StateVector& x : states) {
    double stepEnd = 0.0;
    for (int n = 1; n <= kDisplaySteps; ++n) {
      const double stepStart = stepEnd;
      stepEnd = stepStart + kDisplayStep_s;
      double t = stepStart;
      const auto outcome =
          counts
              ? orbigon::orbit::IntegrateRkf78(t, stepEnd, kInitialGuess_s, kTolerance, x, *counts)
              : orbigon::orbit::IntegrateRkf78(t, stepEnd, kInitialGuess_s, kTolerance, x);
      if (outcome != orbigon::orbit::IntegrationOutcome::Reached) return false;
    }
  }
  return true;
}

void PropagateOdeint(Satellites& states, double tolerance, std::int64_t* calls) {
  for (StateVector& x : states) {
    auto stepper =
        ode::make_controlled(tolerance, tolerance, ode::runge_kutta_fehlberg78<StateVector>());
    double stepEnd = 0.0;
    for (int n = 1; n <= kDisplaySteps; ++n) {
      const double stepStart = stepEnd;
      stepEnd = stepStart + kDisplayStep_s;
      ode::integrate_adaptive(stepper, OdeintSystem{calls}, x, stepStart, stepEnd, kInitialGuess_s);
    }
  }
}

// The accuracy reference: the same eighth-order formula in fixed 5 s steps, a sixth of
// the 30 s steps both controlled integrators take here, so far more accurate than either.
void PropagateReference(Satellites& states) {
  ode::runge_kutta_fehlberg78<StateVector> stepper;
  for (StateVector& x : states) {
    ode::integrate_n_steps(
        stepper, OdeintSystem{}, x, 0.0, kReferenceStep_s,
        static_cast<std::size_t>(kDisplaySteps * kDisplayStep_s / kReferenceStep_s));
  }
}

void BM_DayOfSampleSatellites_IntegrateRkf78(benchmark::State& state) {
  for (auto _ : state) {
    Satellites states = EpochStates();
    if (!PropagateOurs(states, nullptr)) state.SkipWithError("a satellite did not reach tf");
    benchmark::DoNotOptimize(states.data());
    benchmark::ClobberMemory();
  }
}

void BM_DayOfSampleSatellites_Odeint(benchmark::State& state) {
  for (auto _ : state) {
    Satellites states = EpochStates();
    PropagateOdeint(states, kTolerance, nullptr);
    benchmark::DoNotOptimize(states.data());
    benchmark::ClobberMemory();
  }
}

constexpr int kRuns = 7;
constexpr char kOurs[] = "DayOfSampleSatellites/IntegrateRkf78";
constexpr char kOdeint[] = "DayOfSampleSatellites/Odeint";

// Keeps the seconds per iteration of every run, next to the usual console output.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
        seconds[run.run_name.function_name].push_back(run.real_accumulated_time /
                                                      static_cast<double>(run.iterations));
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::vector<double>> seconds;
};

double Best(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

double Distance(const StateVector& a, const StateVector& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

int main(int argc, char** argv) {
  EpochStates();  // read the file before any timing, and end here if it cannot be
  // The two alternate, so that a disturbance of the machine shows in both; the best run
  // of each is its cost.
  for (int run = 0; run < kRuns; ++run) {
    benchmark::RegisterBenchmark(kOurs, BM_DayOfSampleSatellites_IntegrateRkf78)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.3);
    benchmark::RegisterBenchmark(kOdeint, BM_DayOfSampleSatellites_Odeint)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.3);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 64;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // Counts and end states, from untimed runs.
  const Satellites epoch = EpochStates();
  const double satellites = static_cast<double>(epoch.size());
  Satellites ours = epoch, theirs = epoch, reference = epoch;
  orbigon::orbit::Rkf78Counts counts;
  std::int64_t odeintCalls = 0;
  if (!PropagateOurs(ours, &counts)) {
    std::fprintf(stderr, "IntegrateRkf78 did not reach the end of a display step\n");
    return 1;
  }
  PropagateOdeint(theirs, kTolerance, &odeintCalls);
  PropagateReference(reference);

  const double satelliteSteps = satellites * kDisplaySteps;
  std::printf(
      "\n%d one-minute display steps of %zu satellites (data/FIVESAT.DAT), tolerance "
      "%g, initial guess %g s\n",
      kDisplaySteps, epoch.size(), kTolerance, kInitialGuess_s);
  std::printf(
      "derivative evaluations per satellite display step: IntegrateRkf78 %.2f (%.3f "
      "attempts, %lld rejected), odeint %.2f\n",
      static_cast<double>(counts.derivativeCalls) / satelliteSteps,
      static_cast<double>(counts.attempts) / satelliteSteps,
      static_cast<long long>(counts.rejected), static_cast<double>(odeintCalls) / satelliteSteps);
  std::printf(
      "position after one day, km: IntegrateRkf78 - odeint | IntegrateRkf78, odeint "
      "- fixed %g s steps\n",
      kReferenceStep_s);
  for (std::size_t k = 0; k < epoch.size(); ++k) {
    std::printf("  satellite %zu: %.3e | %.3e  %.3e\n", k + 1, Distance(ours[k], theirs[k]),
                Distance(ours[k], reference[k]), Distance(theirs[k], reference[k]));
  }

  const auto oursTimes = reporter.seconds.find(kOurs);
  const auto odeintTimes = reporter.seconds.find(kOdeint);
  if (oursTimes == reporter.seconds.end() || odeintTimes == reporter.seconds.end()) {
    std::printf("speedup vs odeint: not measured (both benchmarks must run)\n");
    return 0;
  }
  const double oursStep_s = Best(oursTimes->second) / kDisplaySteps;
  const double odeintStep_s = Best(odeintTimes->second) / kDisplaySteps;
  std::printf(
      "time per display step (all %zu satellites, best of %zu alternating runs): "
      "IntegrateRkf78 %.3f us, odeint %.3f us\n",
      epoch.size(), oursTimes->second.size(), oursStep_s * 1e6, odeintStep_s * 1e6);
  std::printf("speedup vs odeint: %.2f\n", odeintStep_s / oursStep_s);
  return 0;
}
