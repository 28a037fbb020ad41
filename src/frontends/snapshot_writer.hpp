// Snapshots of the virtual PC's screen: NNNN.txt (the visible text) and NNNN.png.
#pragma once

#include <filesystem>
#include <string>

namespace orbigon::platform {
class Machine;
}

namespace orbigon::frontends {

// The visible text of the screen shown: 25 lines on the text screen, 30 on the graphics
// screen, each row's 80 columns in UTF-8 with trailing blanks removed (an empty cell
// counts as a blank), each line ending with "\n".
std::string ScreenText(const platform::Machine& machine);

// The screen as shown, as PNG bytes.
std::string ScreenPng(const platform::Machine& machine);

// Writes DIR/0001.txt + DIR/0001.png, then 0002, ...
class SnapshotWriter {
 public:
  // Creates `directory` and its parents if missing, checks that a file can be written
  // there, and removes the snapshots of an earlier run (files named by four or more
  // digits and .txt or .png; nothing else). Throws ProgramEnd "cannot write snapshots to
  // DIR: reason" when it cannot.
  explicit SnapshotWriter(std::filesystem::path directory);

  // Writes the next pair of files; throws ProgramEnd "cannot write FILE: reason" when one
  // cannot be written, after removing both. After a failure it writes nothing more, so
  // that the run's end does not try again.
  void Write(const platform::Machine& machine);

  int written() const { return written_; }

 private:
  std::filesystem::path directory_;
  int written_ = 0;
  bool failed_ = false;
};

}  // namespace orbigon::frontends
