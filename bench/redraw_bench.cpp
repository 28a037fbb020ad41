// A turn of the finished picture by hand: the picture of a whole selection (the five
// sample satellites over one day in one-minute steps, with the world map) drawn again from
// its kept track for another viewpoint, against the selection's own run to the finished
// picture, in the same process. Prints the processor time of both and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogue.hpp"
#include "app/program.hpp"
#include "best_times.hpp"
#include "platform/host.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"
#include "script_host.hpp"

namespace {

using orbigon::platform::Machine;

// The answers of the selection, up to the wait of the finished picture.
constexpr char kSelection[] = " y\n12,22,2026\n0,0,0\n0\n1440\n1\n4.5\nfivesat.dat\nn\n35\n330\n";

using orbigon::bench::ScriptHost;

// A program that has drawn the selection's finished picture and waits for its key.
struct Finished {
  ScriptHost host{kSelection};
  Machine machine{host};
  const orbigon::app::RunOptions options{};
  const orbigon::app::RunOutputs outputs{};
  const orbigon::app::StartUpData startUp = orbigon::app::MakeStartUpData();
  orbigon::app::Selection selection;
  orbigon::app::Program program{machine, options, outputs, startUp, selection};
  bool waiting = false;

  Finished() {
    try {
      orbigon::app::RunSelection(program);
    } catch (const orbigon::platform::ProgramEnd& end) {
      waiting = end.status == orbigon::platform::kExitScriptExhausted &&
                machine.mode() == orbigon::platform::ScreenMode::Graphics;
    }
  }
};

void BM_Selection(benchmark::State& state) {
  for (auto _ : state) {
    Finished finished;
    if (!finished.waiting) state.SkipWithError("the selection did not reach its picture");
  }
}

void BM_Redraw(benchmark::State& state) {
  Finished finished;
  if (!finished.waiting || !finished.selection.picture.kept()) {
    state.SkipWithError("no kept picture to draw again");
    return;
  }
  // Turns of a few degrees either way, as a drag gives them frame by frame.
  double longitude = 330;
  for (auto _ : state) {
    longitude = longitude == 330 ? 327.5 : 330;
    finished.selection.picture.Draw(finished.program, {35, longitude, 4.5});
    benchmark::DoNotOptimize(finished.machine.raster().frame().data());
  }
}

constexpr int kRuns = 5;
constexpr char kSelectionName[] = "DayOfSampleSatellitesWithMap/Selection";
constexpr char kRedrawName[] = "DayOfSampleSatellitesWithMap/RedrawnTurned";

using orbigon::bench::BestOfBoth;
using orbigon::bench::RecordingReporter;
using orbigon::bench::RunRecorded;

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::current_path(ORBIGON_SOURCE_DIR "/data");
  if (!Finished().waiting) {
    std::fprintf(stderr, "the sample selection does not run in %s/data\n", ORBIGON_SOURCE_DIR);
    return 1;
  }
  for (int run = 0; run < kRuns; ++run) {
    benchmark::RegisterBenchmark(kSelectionName, BM_Selection)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.3);
    benchmark::RegisterBenchmark(kRedrawName, BM_Redraw)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.3);
  }
  RecordingReporter reporter;
  if (!RunRecorded(argc, argv, reporter)) return 64;
  const auto best = BestOfBoth(reporter, kSelectionName, kRedrawName);
  if (!best) {
    std::printf("redraw: not measured (both benchmarks must run)\n");
    return 0;
  }
  std::printf(
      "\nthe finished picture of 1440 one-minute steps of the 5 sample satellites with the map "
      "(processor time, best of %zu alternating runs): the selection %.2f ms, drawn again "
      "turned %.2f ms\n",
      best->runs, best->first * 1e3, best->second * 1e3);
  std::printf("redraw / selection: %.4f\n", best->second / best->first);
  return 0;
}
