// The cost of --sun: a whole selection (the five sample satellites over a month, 30 days, in
// one-minute steps, no world map) run in-process, with and without the Sun's shadows, the
// eclipsed colours and the day-night line. Prints the processor time of both and their
// ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogue.hpp"
#include "app/program.hpp"
#include "app/sunlight.hpp"
#include "best_times.hpp"
#include "orbit/elements_to_state.hpp"
#include "orbit/files/elements_file.hpp"
#include "orbit/shadow.hpp"
#include "platform/host.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"
#include "script_host.hpp"
#include "time/sun.hpp"

namespace {

using orbigon::platform::Machine;

constexpr int kSteps = 30 * 1440;
constexpr double kEpochJd = 2461396.5;  // 2026 December 22, 0 h, the selection's epoch

// The answers of the selection, the key after the picture and the closing question.
constexpr char kSelection[] =
    " n\n12,22,2026\n0,0,0\n0\n43200\n1\n4.5\nfivesat.dat\nn\n35\n330\n n\n";

using orbigon::bench::ScriptHost;

// One whole selection; false if it did not run to the closing question.
bool RunOneSelection(bool sun) {
  ScriptHost host(kSelection);
  Machine machine(host);
  const orbigon::app::RunOptions options{.sun = sun};
  const orbigon::app::RunOutputs outputs{};
  const orbigon::app::StartUpData startUp = orbigon::app::MakeStartUpData();
  orbigon::app::Selection selection;
  orbigon::app::Program program{machine, options, outputs, startUp, selection};
  try {
    return !orbigon::app::RunSelection(program);
  } catch (const orbigon::platform::ProgramEnd&) {
    return false;
  }
}

void BM_Selection(benchmark::State& state, bool sun) {
  for (auto _ : state) {
    if (!RunOneSelection(sun)) state.SkipWithError("the selection did not finish");
  }
}

// What --sun adds to each step at most, alone: the Sun between its hourly nodes, then the
// shadow of each of the five sample satellites (at their epoch positions) looked at every
// step, the exact Sun made only where a shadow needs it. (The loop looks again only at a
// satellite not yet shown to stay in full sunlight.)
void BM_SunWork(benchmark::State& state) {
  ScriptHost host("");
  Machine machine(host);
  orbigon::orbit::SatelliteTable table;
  orbigon::orbit::ReadElementsFile(machine, "FIVESAT.DAT", table);
  std::vector<orbigon::orbit::StateVector> states;
  for (int k = 1; k <= table.count; ++k) {
    states.push_back(orbigon::orbit::ElementsToState(table.record(k).elements).value());
  }
  for (auto _ : state) {
    double sum = 0;
    orbigon::app::ShadowsBetweenNodes nodes(kEpochJd);
    for (int step = 1; step <= kSteps; ++step) {
      const double time_s = 60.0 * step;
      const orbigon::app::InstantSun sun(time_s / 86400 + kEpochJd, nodes, time_s);
      for (const auto& s : states) sum += sun.SunlitFraction(s);
    }
    benchmark::DoNotOptimize(sum);
  }
}

constexpr int kRuns = 11;
constexpr char kPlain[] = "MonthOfSampleSatellites/Selection";
constexpr char kSun[] = "MonthOfSampleSatellites/SelectionWithSun";
constexpr char kSunWork[] = "MonthOfSampleSatellites/SunAndShadowsAlone";

using orbigon::bench::Best;
using orbigon::bench::BestOfBoth;
using orbigon::bench::RecordingReporter;

}  // namespace

int main(int argc, char** argv) {
  // The dialogue looks the elements file up in the working directory.
  std::filesystem::current_path(ORBIGON_SOURCE_DIR "/data");
  // --sun ends every selection with its eclipse lines; keep them off the report.
  std::ostringstream eclipseLines;
  std::streambuf* standardError = std::cerr.rdbuf(eclipseLines.rdbuf());
  const bool runs = RunOneSelection(false) && RunOneSelection(true);
  std::cerr.rdbuf(standardError);
  if (!runs) {
    std::fprintf(stderr, "the sample selection does not run in %s/data\n", ORBIGON_SOURCE_DIR);
    return 1;
  }

  // The two alternate, so that a disturbance of the machine shows in both; the best run
  // of each is its cost.
  for (int run = 0; run < kRuns; ++run) {
    benchmark::RegisterBenchmark(kPlain, BM_Selection, false)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.3);
    benchmark::RegisterBenchmark(kSun, BM_Selection, true)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.3);
  }
  benchmark::RegisterBenchmark(kSunWork, BM_SunWork)->Unit(benchmark::kMillisecond)->MinTime(0.3);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 64;
  RecordingReporter reporter;
  std::cerr.rdbuf(eclipseLines.rdbuf());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cerr.rdbuf(standardError);

  const auto best = BestOfBoth(reporter, kPlain, kSun);
  if (!best) {
    std::printf("--sun cost: not measured (both benchmarks must run)\n");
    return 0;
  }
  std::printf(
      "\na whole selection, %d one-minute steps of the 5 sample satellites (processor time, "
      "best of %zu alternating runs): %.2f ms, with --sun %.2f ms\n",
      kSteps, best->runs, best->first * 1e3, best->second * 1e3);
  const auto work = reporter.seconds.find(kSunWork);
  if (work != reporter.seconds.end()) {
    std::printf("the Sun and the shadows alone: %.3f ms, %.1f %% of the selection without --sun\n",
                Best(work->second) * 1e3, 100 * Best(work->second) / best->first);
  }
  std::printf("--sun / without: %.3f\n", best->second / best->first);
  return 0;
}
