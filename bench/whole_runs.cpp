#include "whole_runs.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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
  const std::string command =
      "cd '" + directory.string() + "' && '" ORBIGON_BINARY "' --headless --keys keys.txt" +
      std::string(ephemeris ? " --ephemeris ephemeris.csv" : "") + " > /dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  fs::remove_all(directory);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed.count() : -1.0;
}

}  // namespace orbigon::bench
