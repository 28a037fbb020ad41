// The speed of the program, every figure measured in this run:
// - one day of the five sample satellites in one-minute display steps, propagated as the
//   display loop does it (every display step from the last, initial guess 30 s, tolerance
//   1e-10) by the AVX-512 and the AVX2 lanes (where the processor has them), by
//   IntegrateRkf78 one satellite after the other, and by Boost.Odeint's controlled Fehlberg 7(8)
//   with the same force model, tolerance and display steps: ns per satellite step of each path,
//   derivative evaluations, how far apart they end;
// - three whole headless runs of the program against their pure propagation;
// - the cost of an ephemeris row;
// - last, the speedup over Odeint of the path the program takes on this machine, the
//   fastest it has.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <boost/numeric/odeint.hpp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "best_times.hpp"
#include "orbit/elements_to_state.hpp"
#include "orbit/files/elements_file.hpp"
#include "orbit/orbit_derivative.hpp"
#include "orbit/rkf78.hpp"
#include "orbit/rkf78_lanes.hpp"
#include "platform/item_scanner.hpp"
#include "whole_runs.hpp"

namespace {

namespace ode = boost::numeric::odeint;
using orbigon::bench::Best;
using orbigon::bench::RecordingReporter;
using orbigon::bench::RunRecorded;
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

// All satellites display step by display step, together, by `path`. `displayStep_s` and
// `steps` default to the day in one-minute steps.
bool PropagateTogether(Satellites& states, orbigon::orbit::Rkf78Path path,
                       double displayStep_s = kDisplayStep_s, long steps = kDisplaySteps) {
  std::vector<orbigon::orbit::Rkf78Job> jobs(states.size());
  for (std::size_t k = 0; k < states.size(); ++k) jobs[k].x = states[k];
  for (long n = 1; n <= steps; ++n) {
    for (orbigon::orbit::Rkf78Job& job : jobs) {
      job.t_s = static_cast<double>(n - 1) * displayStep_s;
      job.tf_s = static_cast<double>(n) * displayStep_s;
    }
    orbigon::orbit::IntegrateRkf78Together(jobs, kInitialGuess_s, kTolerance, path);
    for (const orbigon::orbit::Rkf78Job& job : jobs) {
      if (job.outcome != orbigon::orbit::IntegrationOutcome::Reached) return false;
    }
  }
  for (std::size_t k = 0; k < states.size(); ++k) states[k] = jobs[k].x;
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

void BM_DayOfSampleSatellites_Lanes(benchmark::State& state, orbigon::orbit::Rkf78Path path) {
  for (auto _ : state) {
    Satellites states = EpochStates();
    if (!PropagateTogether(states, path)) state.SkipWithError("a satellite did not reach tf");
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
constexpr char kAvx512Lanes[] = "DayOfSampleSatellites/Avx512Lanes";
constexpr char kAvx2Lanes[] = "DayOfSampleSatellites/Avx2Lanes";
constexpr char kOurs[] = "DayOfSampleSatellites/IntegrateRkf78";
constexpr char kOdeint[] = "DayOfSampleSatellites/Odeint";

// The calling thread, and what it starts, held to the processor it runs on now.
void PinToThisProcessor() {
  const int processor = sched_getcpu();
  if (processor < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(processor, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// The processor seconds this thread has taken so far.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Distance(const StateVector& a, const StateVector& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

int main(int argc, char** argv) {
  EpochStates();  // read the file before any timing, and end here if it cannot be
  // The runs alternate, so that a disturbance of the machine shows in both; the best run
  // of each is its cost.
  // The lanes of every width this processor runs, widest first.
  struct LanePath {
    orbigon::orbit::Rkf78Path path;
    const char* name;
    const char* label;
  };
  std::vector<LanePath> lanePaths;
  if (orbigon::orbit::Avx512LanesSupported()) {
    lanePaths.push_back({orbigon::orbit::Rkf78Path::Avx512Lanes, kAvx512Lanes, "AVX-512 lanes"});
  }
  if (orbigon::orbit::Avx2LanesSupported()) {
    lanePaths.push_back({orbigon::orbit::Rkf78Path::Avx2Lanes, kAvx2Lanes, "AVX2 lanes"});
  }
  for (int run = 0; run < kRuns; ++run) {
    for (const LanePath& lanes : lanePaths) {
      benchmark::RegisterBenchmark(lanes.name, BM_DayOfSampleSatellites_Lanes, lanes.path)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.3);
    }
    benchmark::RegisterBenchmark(kOurs, BM_DayOfSampleSatellites_IntegrateRkf78)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.3);
    benchmark::RegisterBenchmark(kOdeint, BM_DayOfSampleSatellites_Odeint)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.3);
  }
  RecordingReporter reporter(RecordingReporter::Clock::kWall);
  if (!RunRecorded(argc, argv, reporter)) return 64;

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

  for (const LanePath& lanes : lanePaths) {
    Satellites together = epoch;
    if (!PropagateTogether(together, lanes.path) || together != ours) {
      std::fprintf(stderr, "the %s did not give IntegrateRkf78's bits\n", lanes.label);
      return 1;
    }
  }

  // Whole runs against the propagation alone, over the same display steps with the
  // program's path; the best of several of each, alternating, more of the short ones.
  struct WholeRun {
    const char* what;
    orbigon::bench::Selection selection;
    double displayStep_s;
    long steps;
    int runs;
  };
  const WholeRun wholeRuns[] = {
      {"a day, 1-minute steps, world map", {"1440", "1", true}, 60.0, 1440, 15},
      {"a year, 1-minute steps", {"525600", "1", false}, 60.0, 525600, 7},
      {"a day, 0.001-minute steps", {"1440", "0.001", false}, 0.06, 1440000, 7},
  };
  std::printf(
      "\nwhole headless runs of the five samples against their propagation (processor time;\n"
      "each run beside its own propagation, the ratio and the cost outside the propagation\n"
      "the median of those pairs, then their range; best times of each):\n");
  const orbigon::orbit::Rkf78Path path = orbigon::orbit::FastestRkf78Path();
  // Both sides of a pair on one processor: the program started by the benchmark keeps its
  // affinity, and processors of a shared machine need not run at the same speed.
  PinToThisProcessor();
  for (const WholeRun& run : wholeRuns) {
    double whole_s = 1e300, propagation_s = 1e300;
    std::vector<double> ratios, outside_ns;
    for (int n = 0; n < run.runs; ++n) {
      // A pair measured back to back, in turn whole run first and propagation first: the
      // machine's speed drifts, and a pair sees the same speed where two bests may not.
      double pairWhole_s = 0, pairPropagation_s = 0;
      for (int half = 0; half < 2; ++half) {
        if ((half == 0) == (n % 2 == 0)) {
          pairWhole_s = orbigon::bench::TimeWholeRun(run.selection, false);
          if (pairWhole_s < 0) {
            std::fprintf(stderr, "the whole run \"%s\" did not end normally\n", run.what);
            return 1;
          }
        } else {
          Satellites states = epoch;
          // Processor time, as the whole run's.
          const double start_s = ThreadSeconds();
          PropagateTogether(states, path, run.displayStep_s, run.steps);
          pairPropagation_s = ThreadSeconds() - start_s;
        }
      }
      whole_s = std::min(whole_s, pairWhole_s);
      propagation_s = std::min(propagation_s, pairPropagation_s);
      ratios.push_back(pairWhole_s / pairPropagation_s);
      outside_ns.push_back((pairWhole_s - pairPropagation_s) / static_cast<double>(run.steps) *
                           1e9);
    }
    const auto median = [](std::vector<double> values) {
      std::sort(values.begin(), values.end());
      const std::size_t n = values.size();
      return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    };
    const auto [lowRatio, highRatio] = std::minmax_element(ratios.begin(), ratios.end());
    const auto [lowOutside, highOutside] =
        std::minmax_element(outside_ns.begin(), outside_ns.end());
    std::printf(
        "  %-34s ratio %5.2f (%.2f-%.2f), outside %5.0f ns a step (%.0f-%.0f); best whole "
        "%.1f ms, propagation %.1f ms (%d pairs)\n",
        run.what, median(ratios), *lowRatio, *highRatio, median(outside_ns), *lowOutside,
        *highOutside, whole_s * 1e3, propagation_s * 1e3, run.runs);
  }

  // The ephemeris: ten days in one-minute steps with and without it.
  constexpr int kWholeRuns = 2;
  const orbigon::bench::Selection tenDays{"14400", "1", false};
  double with_s = 1e300, without_s = 1e300;
  for (int n = 0; n < kWholeRuns; ++n) {
    with_s = std::min(with_s, orbigon::bench::TimeWholeRun(tenDays, true));
    without_s = std::min(without_s, orbigon::bench::TimeWholeRun(tenDays, false));
  }
  const double rows = satellites * (14400 + 1);
  std::printf("ephemeris: %.0f rows (ten days, 1-minute steps), %.3f us per row\n", rows,
              (with_s - without_s) / rows * 1e6);

  const auto oursTimes = reporter.seconds.find(kOurs);
  const auto odeintTimes = reporter.seconds.find(kOdeint);
  bool measured = oursTimes != reporter.seconds.end() && odeintTimes != reporter.seconds.end();
  for (const LanePath& lanes : lanePaths) measured &= reporter.seconds.count(lanes.name) > 0;
  if (!measured) {
    std::printf("speedup vs odeint: not measured (every integrator benchmark must run)\n");
    return 0;
  }
  const auto perStep_ns = [&](const char* name) {
    return Best(reporter.seconds.at(name)) / satelliteSteps * 1e9;
  };
  const double scalarStep_ns = perStep_ns(kOurs);
  const double odeintStep_ns = perStep_ns(kOdeint);
  std::printf(
      "\nns per satellite step (one satellite over one display step, %.3f integrator steps; "
      "best of %zu alternating runs), and the speedup over odeint:\n",
      static_cast<double>(counts.attempts) / satelliteSteps, oursTimes->second.size());
  for (const LanePath& lanes : lanePaths) {
    const double step_ns = perStep_ns(lanes.name);
    std::printf("  %-14s %6.1f  %5.2fx (%.2fx the scalar path)\n", lanes.label, step_ns,
                odeintStep_ns / step_ns, scalarStep_ns / step_ns);
  }
  std::printf("  %-14s %6.1f  %5.2fx\n", "scalar", scalarStep_ns, odeintStep_ns / scalarStep_ns);
  std::printf("  %-14s %6.1f\n", "odeint", odeintStep_ns);
  if (lanePaths.empty()) std::printf("  (no lanes: this processor has no AVX2)\n");
  // The program's path: the widest lanes, the first of the list.
  const double programStep_ns = lanePaths.empty() ? scalarStep_ns : perStep_ns(lanePaths[0].name);

  std::printf("speedup vs odeint: %.2f\n", odeintStep_ns / programStep_ns);
  return 0;
}
