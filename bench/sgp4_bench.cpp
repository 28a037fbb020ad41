// The speed of --propagator sgp4 on each kind of orbit, every figure measured in this run:
// - whole headless runs of the program over 90 days and over a year in one-minute steps,
//   five low orbits, five geostationary ones (the 24-hour resonance of the deep-space
//   theory) and five Molniya ones (the 12-hour resonance), each kind against the low
//   orbits;
// - one state ten years from a geostationary set's epoch, the resonance integrated from
//   the epoch, against a state of a run in one-minute steps, which continues it.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orbit/sgp4/sgp4.hpp"

namespace {

namespace fs = std::filesystem;

// One element set: its name and the fields of its second line.
struct Set {
  std::string name;
  double inclination_deg, node_deg, eccentricity, perigee_deg, meanAnomaly_deg,
      meanMotion_revPerDay;
};

// The two lines of `set` at 2006 June 25 11:12 UT, with their checksums.
std::string TwoLines(const Set& set, int number) {
  const auto withChecksum = [](std::string line) {
    int sum = 0;
    for (const char c : line) sum += c >= '0' && c <= '9' ? c - '0' : c == '-' ? 1 : 0;
    return line + static_cast<char>('0' + sum % 10) + '\n';
  };
  char line1[80];
  char line2[80];
  std::snprintf(line1, sizeof line1,
                "1 %05dU 06001A   06176.46683397  .00000000  00000-0  10000-3 0  100", number);
  std::snprintf(line2, sizeof line2, "2 %05d %8.4f %8.4f %07ld %8.4f %8.4f %11.8f    1", number,
                set.inclination_deg, set.node_deg, std::lround(set.eccentricity * 1e7),
                set.perigee_deg, set.meanAnomaly_deg, set.meanMotion_revPerDay);
  return set.name + '\n' + withChecksum(line1) + withChecksum(line2);
}

struct Kind {
  const char* what;
  const char* file;
  std::vector<Set> sets;
};

// Five sets of each kind, spread in node and mean anomaly.
std::vector<Kind> Kinds() {
  std::vector<Kind> kinds{{"low", "low.tle", {}},
                          {"geostationary", "geostationary.tle", {}},
                          {"Molniya", "molniya.tle", {}}};
  for (int k = 0; k < 5; ++k) {
    const double spread = 72.0 * k;
    kinds[0].sets.push_back({"LOW " + std::to_string(k + 1), 98.4 - 8 * k, spread,
                             0.0001 + 1e-4 * k, 88.2, 271.9 - spread / 2, 14.35 + 0.2 * k});
    kinds[1].sets.push_back({"GEO " + std::to_string(k + 1), 0.02 + 0.4 * k, 286.9 - spread,
                             0.0000335 + 1e-5 * k, 13.8, 55.7 + spread, 1.0027 + 1e-4 * k});
    kinds[2].sets.push_back({"MOLNIYA " + std::to_string(k + 1), 64.6, 349.4 - spread,
                             0.707 - 0.01 * k, 270.0, 16.3 + spread, 2.0081 - 1e-4 * k});
  }
  return kinds;
}

// Wall-clock seconds of one headless run of the program with --propagator sgp4 through the
// sets of `kind` from their epoch, `minutes` in one-minute steps; negative when the run did
// not end normally.
double TimeRun(const fs::path& directory, const Kind& kind, long minutes) {
  // The title key, the answers, the viewpoint; after the picture a key and "no more".
  std::ofstream(directory / "keys.txt", std::ios::binary) << " n\n6,25,2006\n0,0,0\n0\n"
                                                          << minutes << "\n1\n2\n"
                                                          << kind.file << "\nn\n35\n330\n n\n";
  const std::string command = "cd '" + directory.string() +
                              "' && '" ORBIGON_BINARY
                              "' --headless --propagator sgp4 --keys keys.txt > /dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed.count() : -1.0;
}

orbigon::orbit::MeanElements ElementsOf(const Set& set) {
  orbigon::orbit::MeanElements e;
  e.epochJd = 2453911.5;  // 2006 June 25
  e.epochJdFraction = 0.46683397;
  e.bstar = 1e-4;
  e.inclination_deg = set.inclination_deg;
  e.rightAscension_deg = set.node_deg;
  e.eccentricity = set.eccentricity;
  e.argumentOfPerigee_deg = set.perigee_deg;
  e.meanAnomaly_deg = set.meanAnomaly_deg;
  e.meanMotion_revPerDay = set.meanMotion_revPerDay;
  return e;
}

template <class F>
double BestSeconds(int runs, F&& run) {
  double best = 1e300;
  for (int n = 0; n < runs; ++n) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count());
  }
  return best;
}

}  // namespace

int main() {
  const std::vector<Kind> kinds = Kinds();
  const fs::path directory =
      fs::temp_directory_path() / ("orbigon-sgp4-bench-" + std::to_string(::getpid()));
  fs::remove_all(directory);
  fs::create_directories(directory);
  for (const Kind& kind : kinds) {
    std::ofstream file(directory / kind.file, std::ios::binary);
    int number = 90001;
    for (const Set& set : kind.sets) file << TwoLines(set, number++);
  }

  // The kinds alternate, so that a disturbance of the machine shows in all of them; the
  // best run of each is its cost.
  constexpr int kRuns = 2;
  struct Span {
    const char* what;
    long minutes;
  };
  const Span spans[] = {{"90 days", 90 * 1440}, {"a year", 365 * 1440}};
  std::printf("whole headless runs with --propagator sgp4, 1-minute steps (best of %d):\n", kRuns);
  for (const Span& span : spans) {
    std::vector<double> best(kinds.size(), 1e300);
    for (int n = 0; n < kRuns; ++n) {
      for (std::size_t k = 0; k < kinds.size(); ++k) {
        const double seconds = TimeRun(directory, kinds[k], span.minutes);
        if (seconds < 0) {
          std::fprintf(stderr, "the run of %s of five %s sets did not end normally\n", span.what,
                       kinds[k].what);
          fs::remove_all(directory);
          return 1;
        }
        best[k] = std::min(best[k], seconds);
      }
    }
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      std::printf("  %-8s five %-14s %8.1f ms, %.2fx the low orbits\n", span.what, kinds[k].what,
                  best[k] * 1e3, best[k] / best[0]);
    }
  }
  fs::remove_all(directory);

  // One state ten years after the epoch: from the epoch at every call, and continued in a
  // run of one-minute steps to it (the mean over its last day).
  const orbigon::orbit::Sgp4Model model =
      orbigon::orbit::InitializeSgp4(ElementsOf(kinds[1].sets[0]));
  constexpr double kTenYears_min = 3652.5 * 1440;
  volatile double sink = 0;
  const double fromEpoch_s = BestSeconds(
      5, [&] { sink = sink + orbigon::orbit::PropagateSgp4(model, kTenYears_min).position_km[0]; });
  orbigon::orbit::ResonanceSteps steps;
  for (double t = 0; t < kTenYears_min - 1440; t += 1440) {
    sink = sink + orbigon::orbit::PropagateSgp4(model, t, steps).position_km[0];
  }
  const double lastDay_s = BestSeconds(1, [&] {
    for (int minute = 1440; minute > 0; --minute) {
      sink =
          sink + orbigon::orbit::PropagateSgp4(model, kTenYears_min - minute, steps).position_km[0];
    }
  });
  std::printf(
      "a geostationary state ten years from its set's epoch: %.1f us integrated from the epoch, "
      "%.2f us continued in a run of 1-minute steps (%.0fx)\n",
      fromEpoch_s * 1e6, lastDay_s / 1440 * 1e6, fromEpoch_s / (lastDay_s / 1440));
  return 0;
}
