// The cost of an observer: a whole selection (the five sample satellites over a week in
// one-minute steps, no world map) run in-process, with and without --observer, whose
// passes are searched on a grid of ten seconds between the steps. Prints the processor
// time of both and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogue.hpp"
#include "app/passes.hpp"
#include "app/program.hpp"
#include "best_times.hpp"
#include "platform/host.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"
#include "script_host.hpp"

namespace {

using orbigon::platform::Machine;

// The answers of the selection (a week from 2026 December 22, 0 h, in one-minute steps),
// the key after the picture and the closing question.
constexpr char kSelection[] =
    " n\n12,22,2026\n0,0,0\n0\n10080\n1\n4.5\nfivesat.dat\nn\n35\n330\n n\n";

// Counts the pass lines among the notices.
class ScriptHost : public orbigon::bench::ScriptHost {
 public:
  using orbigon::bench::ScriptHost::ScriptHost;
  void Notice(std::string_view message) override {
    if (message.find(": rises ") != std::string_view::npos) ++passLines;
  }
  int passLines = 0;
};

// One whole selection; the number of passes it reported, or -1 if it did not run to the
// closing question.
int RunOneSelection(bool observer) {
  ScriptHost host(kSelection);
  Machine machine(host);
  // Mid-latitude, where the five samples rise and set often.
  const orbigon::app::RunOptions options{
      .observer =
          observer ? std::optional(orbigon::app::MakeObserver(48.2, 16.4, 200, 0)) : std::nullopt};
  const orbigon::app::RunOutputs outputs{};
  const orbigon::app::StartUpData startUp = orbigon::app::MakeStartUpData();
  orbigon::app::Selection selection;
  orbigon::app::Program program{machine, options, outputs, startUp, selection};
  try {
    return orbigon::app::RunSelection(program) ? -1 : host.passLines;
  } catch (const orbigon::platform::ProgramEnd&) {
    return -1;
  }
}

void BM_Selection(benchmark::State& state, bool observer) {
  for (auto _ : state) {
    if (RunOneSelection(observer) < 0) state.SkipWithError("the selection did not finish");
  }
}

constexpr int kRuns = 5;
constexpr char kPlain[] = "WeekOfSampleSatellites/Selection";
constexpr char kObserver[] = "WeekOfSampleSatellites/SelectionWithObserver";

using orbigon::bench::BestOfBoth;
using orbigon::bench::RecordingReporter;
using orbigon::bench::RunRecorded;

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::current_path(ORBIGON_SOURCE_DIR "/data");
  const int passes = RunOneSelection(true);
  if (RunOneSelection(false) < 0 || passes < 0) {
    std::fprintf(stderr, "the sample selection does not run in %s/data\n", ORBIGON_SOURCE_DIR);
    return 1;
  }
  for (int run = 0; run < kRuns; ++run) {
    benchmark::RegisterBenchmark(kPlain, BM_Selection, false)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark(kObserver, BM_Selection, true)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
  }
  RecordingReporter reporter;
  if (!RunRecorded(argc, argv, reporter)) return 64;

  const auto best = BestOfBoth(reporter, kPlain, kObserver);
  if (!best) {
    std::printf("--observer cost: not measured (both benchmarks must run)\n");
    return 0;
  }
  std::printf(
      "\na whole selection, 10080 one-minute steps of the 5 sample satellites (processor time, "
      "best of %zu alternating runs): %.2f ms, with --observer (%d passes) %.2f ms\n",
      best->runs, best->first * 1e3, passes, best->second * 1e3);
  std::printf("--observer / without: %.3f\n", best->second / best->first);
  return 0;
}
