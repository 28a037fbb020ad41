// Runs the real program headless with a key script and collects what it showed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orbigon::scenarios {

// An elements file with no satellites: the globe alone.
inline constexpr const char* kNoSatellites =
    "display aspect ratio\n1.3333333333333333\nnumber of satellites\n0\n";

// The answers of a whole selection, each accepted as it stands.
struct SelectionAnswers {
  std::string worldMap = "n";
  std::string date = "6,15,1995";
  std::string time = "23,50,0";
  std::string initial = "0";
  std::string final = "60";
  std::string step = "10";
  std::string zoom = "2";
  std::string file = "onesat.dat";
  std::string singleStep = "n";
  std::string viewpoint = "51.64\n119.43\n";

  // The title key, the nine answers and the viewpoint. The waits before the display are
  // snapshots 1 to 12, so the first wait inside the display is snapshots[12].
  std::string Keys() const {
    return " " + worldMap + "\n" + date + "\n" + time + "\n" + initial + "\n" + final + "\n" +
           step + "\n" + zoom + "\n" + file + "\n" + singleStep + "\n" + viewpoint;
  }
};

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
