// Snapshots of the virtual PC's screen: NNNN.txt (the visible text) and NNNN.png.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "frontends/screen_text.hpp"

namespace orbigon::platform {
class Machine;
}

namespace orbigon::frontends {

// A snapshot directory that cannot be prepared, or a snapshot that cannot be written.
class SnapshotError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes DIR/0001.txt + DIR/0001.png, then 0002, ... Files of an earlier run with the
// same numbers are overwritten.
class SnapshotWriter {
 public:
  // Creates `directory` and its parents if missing and checks that a file can be written
  // there; throws SnapshotError "cannot write snapshots to DIR: reason" otherwise.
  explicit SnapshotWriter(std::filesystem::path directory);

  // Writes the next pair of files; throws SnapshotError when one cannot be written.
  void Write(const platform::Machine& machine);

  int written() const { return written_; }
  const std::filesystem::path& directory() const { return directory_; }

 private:
  std::filesystem::path directory_;
  int written_ = 0;
};

}  // namespace orbigon::frontends
