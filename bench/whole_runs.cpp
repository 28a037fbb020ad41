#include "whole_runs.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "timed_run.hpp"

namespace orbigon::bench {
namespace fs = std::filesystem;

double TimeWholeRun(const Selection& selection, bool ephemeris) {
  const fs::path directory =
      fs::temp_directory_path() / ("orbigon-bench-" + std::to_string(::getpid()));
  fs::remove_all(directory);
  fs::create_directories(directory);
  const fs::path data = fs::path(ORBIGON_SOURCE_DIR) / "data";
  fs::copy_file(data / "FIVESAT.DAT", directory / "FIVESAT.DAT");
  if (selection.worldMap) fs::copy_file(data / "XYZMAP.DAT", directory / "XYZMAP.DAT");
  // The title key, the answers, the viewpoint; after the picture a key and "no more".
  std::ofstream(directory / "keys.txt", std::ios::binary)
      << ' ' << (selection.worldMap ? 'y' : 'n') << "\n1,1,2000\n0,0,0\n0\n"
      << selection.finalMinutes << '\n'
      << selection.stepMinutes << "\n2\nfivesat.dat\nn\n35\n330\n n\n";
  // The program alone is timed: started by itself, without a shell before it.
  std::vector<std::string> arguments = {ORBIGON_BINARY, "--headless", "--keys", "keys.txt"};
  if (ephemeris) {
    arguments.emplace_back("--ephemeris");
    arguments.emplace_back("ephemeris.csv");
  }
  int status = -1;
  double processor_s = 0;
  const std::optional<double> seconds = TimeRun(arguments, directory, &status, &processor_s);
  fs::remove_all(directory);
  return seconds && status == 0 ? processor_s : -1.0;
}

}  // namespace orbigon::bench
