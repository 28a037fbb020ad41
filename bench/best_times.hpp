// The best processor time per iteration of each benchmark of a run, for the ratios that
// the benchmarks print after Google Benchmark's own report.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orbigon::bench {

// The console report as usual, and the seconds per iteration of every repetition kept by
// the benchmark's function name. Processor time by default: on a shared machine it is what
// the measured work itself costs; wall time where the work is timed against a peer that
// runs the same way (the integrators).
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  enum class Clock { kProcessor, kWall };
  explicit RecordingReporter(Clock clock = Clock::kProcessor) : clock_(clock) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
        const double accumulated =
            clock_ == Clock::kWall ? run.real_accumulated_time : run.cpu_accumulated_time;
        seconds[run.run_name.function_name].push_back(accumulated /
                                                      static_cast<double>(run.iterations));
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::vector<double>> seconds;

 private:
  Clock clock_;
};

inline double Best(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

// Runs the registered benchmarks with the command line's flags into `reporter`; false when
// an argument is not the library's (it has said which).
inline bool RunRecorded(int& argc, char** argv, RecordingReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return true;
}

// The best seconds of the benchmarks `first` and `second`, and how many runs of `first`
// there were; nothing unless both ran (a filter may leave one out).
struct BestPair {
  double first = 0, second = 0;
  std::size_t runs = 0;
};
inline std::optional<BestPair> BestOfBoth(const RecordingReporter& reporter,
                                          const std::string& first, const std::string& second) {
  const auto a = reporter.seconds.find(first);
  const auto b = reporter.seconds.find(second);
  if (a == reporter.seconds.end() || b == reporter.seconds.end()) return std::nullopt;
  return BestPair{Best(a->second), Best(b->second), a->second.size()};
}

}  // namespace orbigon::bench
