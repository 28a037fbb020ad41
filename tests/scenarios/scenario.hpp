// Runs the real program headless with a key script and collects what it showed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orbigon::scenarios {

struct Snapshot {
  std::vector<std::string> rows;  // rows[0] is screen row 1; trailing blank rows kept
  std::filesystem::path png;

  // Row `row` (1-based) of the screen, "" beyond the stored rows.
  std::string Row(int row) const;
  // The text from `column` (1-based) of `row` on, "" when the row is shorter.
  std::string At(int row, int column) const;
};

struct RunResult {
  int exitStatus = -1;
  std::vector<Snapshot> snapshots;  // snapshots[0] is 0001
  std::string standardError;
  std::filesystem::path directory;  // the run's working directory
};

// Runs build/orbigon --headless with `keys` as its key script, in a fresh working
// directory holding the given files (name, contents) plus any `extraArguments`.
class Scenario {
 public:
  Scenario();
  ~Scenario();  // removes the working directory, unless ORBIGON_KEEP_SCENARIOS is set
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;
  Scenario& WithFile(const std::string& name, const std::string& contents);
  Scenario& WithWorldMap();                         // copies data/XYZMAP.DAT
  Scenario& WithDataFile(const std::string& name);  // copies data/<name>
  Scenario& WithArguments(const std::string& arguments);
  RunResult Run(const std::string& keys) const;

  const std::filesystem::path& directory() const { return directory_; }

 private:
  std::filesystem::path directory_;
  std::string arguments_;
};

}  // namespace orbigon::scenarios
