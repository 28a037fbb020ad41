// The cost of --sun: a whole selection (the five sample satellites over one day in
// one-minute steps, no world map) run in-process, with and without the Sun's shadows, the
// eclipsed colours and the day-night line. Prints the time of both and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialogue.hpp"
#include "app/program.hpp"
#include "platform/host.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"

namespace {

using orbigon::platform::Machine;

// The answers of the selection, the key after the picture and the closing question.
constexpr char kSelection[] =
    " n\n12,22,2026\n0,0,0\n0\n1440\n1\n4.5\nfivesat.dat\nn\n35\n330\n n\n";

class ScriptHost : public orbigon::platform::Host {
 public:
  explicit ScriptHost(const std::string& keys) {
    for (char c : keys) keys_.emplace_back(1, c == '\n' ? '\r' : c);
  }
  void WaitBegins(const Machine&) override {}
  std::optional<std::string> NextKey(const Machine&, bool wait) override {
    if (keys_.empty()) {
      if (wait) throw orbigon::platform::ProgramEnd{orbigon::platform::kExitScriptExhausted};
      return std::nullopt;
    }
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void ScreenChanged(const Machine&) override {}
  void ProgramEnds(const Machine&, int) override {}

 private:
  std::deque<std::string> keys_;
};

// One whole selection; false if it did not run to the closing question.
bool RunOneSelection(bool sun) {
  ScriptHost host(kSelection);
  Machine machine(host);
  orbigon::app::Program program{.machine = machine, .sun = sun};
  program.colours = orbigon::display::GlobeColours{.gridColour = 8, .outlineColour = 7};
  program.monthNames = orbigon::time::StandardMonthNames();
  program.templates = orbigon::display::BuildTemplates();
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

constexpr int kRuns = 7;
constexpr char kPlain[] = "DayOfSampleSatellites/Selection";
constexpr char kSun[] = "DayOfSampleSatellites/SelectionWithSun";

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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 64;
  RecordingReporter reporter;
  std::cerr.rdbuf(eclipseLines.rdbuf());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cerr.rdbuf(standardError);

  const auto plain = reporter.seconds.find(kPlain);
  const auto sun = reporter.seconds.find(kSun);
  if (plain == reporter.seconds.end() || sun == reporter.seconds.end()) {
    std::printf("--sun cost: not measured (both benchmarks must run)\n");
    return 0;
  }
  std::printf(
      "\na whole selection, 1440 one-minute steps of the 5 sample satellites (best of %zu "
      "alternating runs): %.2f ms, with --sun %.2f ms\n",
      plain->second.size(), Best(plain->second) * 1e3, Best(sun->second) * 1e3);
  std::printf("--sun / without: %.3f\n", Best(sun->second) / Best(plain->second));
  return 0;
}
