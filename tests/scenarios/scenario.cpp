#include "scenario.hpp"

#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orbigon::scenarios {
namespace fs = std::filesystem;

namespace {

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

fs::path FreshDirectory() {
  static std::atomic<int> counter{0};
  const fs::path path =
      fs::temp_directory_path() /
      ("orbigon-scenario-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

}  // namespace

std::string Snapshot::Row(int row) const {
  if (row < 1 || row > static_cast<int>(rows.size())) return "";
  return rows[static_cast<std::size_t>(row - 1)];
}

std::string Snapshot::At(int row, int column) const {
  const std::string text = Row(row);
  if (column < 1 || column > static_cast<int>(text.size())) return "";
  return text.substr(static_cast<std::size_t>(column - 1));
}

Scenario::Scenario() : directory_(FreshDirectory()) {}

Scenario::~Scenario() {
  std::error_code ignored;
  if (!std::getenv("ORBIGON_KEEP_SCENARIOS")) fs::remove_all(directory_, ignored);
}

Scenario& Scenario::WithFile(const std::string& name, const std::string& contents) {
  fs::create_directories((directory_ / name).parent_path());
  std::ofstream(directory_ / name, std::ios::binary) << contents;
  return *this;
}

Scenario& Scenario::WithDataFile(const std::string& name) {
  fs::copy_file(fs::path(ORBIGON_SOURCE_DIR) / "data" / name, directory_ / name,
                fs::copy_options::overwrite_existing);
  return *this;
}

Scenario& Scenario::WithWorldMap() {
  return WithDataFile("XYZMAP.DAT");
}

Scenario& Scenario::WithArguments(const std::string& arguments) {
  arguments_ = arguments;
  return *this;
}

RunResult Scenario::Run(const std::string& keys) const {
  RunResult result;
  result.directory = directory_;
  const fs::path keyFile = directory_ / "keys.txt";
  const fs::path snapshots = directory_ / "snapshots";
  fs::remove_all(snapshots);
  std::ofstream(keyFile, std::ios::binary) << keys;
  const std::string command = "cd '" + directory_.string() + "' && timeout 600 '" +
                              std::string(ORBIGON_BINARY) + "' --headless --keys keys.txt" +
                              " --snapshots snapshots " + arguments_ + " 2> stderr.txt";
  const int status = std::system(command.c_str());
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.standardError = ReadWhole(directory_ / "stderr.txt");
  for (int n = 1;; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d", n);
    const fs::path text = snapshots / (std::string(name) + ".txt");
    if (!fs::exists(text)) break;
    result.snapshots.push_back(
        {SplitLines(ReadWhole(text)), snapshots / (std::string(name) + ".png")});
  }
  return result;
}

}  // namespace orbigon::scenarios
