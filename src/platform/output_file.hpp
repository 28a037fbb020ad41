// Files written whole or not at all: buffered, every write and the close checked, and a
// file that failed removed, so that nothing that looks complete is left behind.
#pragma once

#include <string>
#include <string_view>

namespace orbigon::platform {

class OutputFile {
 public:
  enum class Mode {
    Truncate,   // `path` itself, created or emptied
    Exclusive,  // `path` itself, which must not exist yet (errorNumber() EEXIST if it does)
    // A temporary file ".NAME.partial-XXXXXX" beside `path`, renamed over it by Commit,
    // so that `path` changes only once, whole. The folder is held open from the start, so
    // the temporary file is renamed or removed even when the folder is moved meanwhile.
    // A file replaced keeps its permissions; a symbolic link is followed and its target
    // replaced, in the target's folder. Temporary files of this pattern beside the same
    // target that an earlier, killed run left (older than this process, not locked by a
    // live writer) are removed. A path naming something other than a regular file (a
    // device, a pipe) is written in place; a folder is refused.
    Replace,
    StandardOutput,  // the process's standard output, written in place; `path` names it
  };

  // Called about every 50 ms while a pipe's open waits for its reader; it may throw (a stop
  // signal) to end the wait. Once per process, before any OutputFile is opened.
  static void SetWaitCheck(void (*check)());

  OutputFile(std::string path, Mode mode);
  ~OutputFile();  // discards what was not committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends to the file; does nothing once a write has failed.
  void Write(std::string_view bytes);
  // Writes what is buffered, closes, and puts the file in place; false (with error())
  // when anything failed, the file then removed. Once committed or discarded, a file
  // stays so.
  bool Commit();
  // Closes and removes what was written, unless it was committed.
  void Discard();

  bool ok() const { return errorNumber_ == 0; }
  int errorNumber() const { return errorNumber_; }  // errno of the first failure
  std::string error() const;                        // its reason, as the system words it
  const std::string& path() const { return path_; }

 private:
  void Flush();
  void Fail(int errorNumber);
  void Close();
  void OpenReplacement();
  void OpenInPlace(bool pipe);
  void CloseFolder();

  enum class State { Open, Committed, Discarded };

  std::string path_;
  State state_ = State::Open;
  std::string written_;  // the file the bytes go to: path_ or a temporary beside it
  int folder_ = -1;      // Replace: the target's folder, open from the start
  std::string target_;   // Replace: the target's name in folder_
  std::string partial_;  // Replace: the temporary file's name in folder_
  bool renameOnCommit_ = false;
  bool removeOnDiscard_ = true;
  int descriptor_ = -1;
  int errorNumber_ = 0;
  std::string buffer_;
};

}  // namespace orbigon::platform
