// Snapshots of the virtual PC's screen: NNNN.txt (the visible text) and NNNN.png.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "frontends/pictures/screen_text.hpp"

namespace orbigon::platform {
class Machine;
class RunFiles;
}  // namespace orbigon::platform

namespace orbigon::frontends {

// The screen as shown, as PNG bytes.
std::string ScreenPng(const platform::Machine& machine);

// Whether `file` would be one of the snapshots written to `folder` (whatever the paths'
// spelling): a name of four or more digits and .txt or .png, in that folder.
bool IsSnapshotFileOf(const std::filesystem::path& folder, const std::filesystem::path& file);

// Writes DIR/0001.txt + DIR/0001.png, then 0002, ...
class SnapshotWriter {
 public:
  // The name of the file that marks a folder as one that snapshots were written to.
  static constexpr const char* kMarkerName = ".orbigon-snapshots";

  // Creates `directory` and its parents if missing, checks that a file can be written
  // there, and keeps a record of the snapshots in it (kMarkerName: each file's name, size,
  // time and inode as written). A folder that holds a file named as a snapshot (four or
  // more digits and .txt or .png) that its record does not show as it is now is refused:
  // it is not an earlier run's. Throws ProgramEnd "cannot write snapshots to DIR: reason" when it
  // cannot. With `files`, a snapshot never replaces an input of the run, and a snapshot
  // written is never read as an input.
  explicit SnapshotWriter(std::filesystem::path directory, platform::RunFiles* files = nullptr);

  // Writes the next pair of files; throws ProgramEnd "cannot write FILE: reason" when one
  // cannot be written, after removing both. After a failure it writes nothing more, so
  // that the run's end does not try again.
  void Write(const platform::Machine& machine);

  // At the run's end: removes the snapshots of an earlier run in the folder that this run
  // did not write over, except those that were inputs of this run.
  void RemoveEarlierSnapshots();

  int written() const { return written_; }

 private:
  void WriteOne(const std::filesystem::path& path, const std::string& contents);
  void SaveRecord();  // the folder's record: the earlier run's files left, and this run's

  std::filesystem::path directory_;
  platform::RunFiles* files_;
  std::vector<std::string> earlier_;  // names of an earlier run's snapshots, not yet replaced
  int written_ = 0;
  bool failed_ = false;
};

}  // namespace orbigon::frontends
