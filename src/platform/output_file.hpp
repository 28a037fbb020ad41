// Files written whole or not at all: buffered, every write and the close checked, and a
// file that failed removed, so that nothing that looks complete is left behind; and the
// guard that keeps a run's outputs and its inputs apart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct stat;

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

// The files of one run, by identity (device and inode, so that links, other spellings and
// standard input are seen for what they are): the guard that an output of this run is never
// one of its inputs, and a file this run writes is never read.
class RunFiles {
 public:
  // A file the run reads (`path`, or the open `descriptor` such as standard input, named
  // `name`). Throws ProgramEnd "cannot write OUTPUT: it is also an input of this run" when
  // it is an output registered with ProtectOutput (which is then left as it was), or
  // "cannot read NAME: it is an output of this run" when this run wrote it already.
  void NoteInput(const std::string& path);
  void NoteInput(int descriptor, const std::string& name);

  // A file the run replaces at its end. Throws ProgramEnd "cannot write PATH: it is also an
  // input of this run" when it has been read already. An absent file is remembered by
  // nothing: it cannot be read before it is written.
  void ProtectOutput(const std::string& path);
  // Whether the run tried to read the protected output `path`: it must then stay as it is.
  bool ReadAsInput(const std::string& path) const;

  // A file the run has just written (a snapshot): reading it from now on is refused.
  void NoteWritten(const std::string& path);
  // Whether the file at `path` has been read by this run.
  bool IsInput(const std::string& path) const;

 private:
  struct Identity {
    unsigned long long device = 0, inode = 0;
    bool operator==(const Identity&) const = default;
  };
  struct Output {
    Identity identity;
    std::string path;
    bool read = false;
    bool written = false;  // already written (a snapshot), not only to be
  };
  static Identity IdentityOf(const struct stat& status);
  void Check(const Identity& input, const std::string& name);

  std::vector<Identity> inputs_;
  std::vector<Output> outputs_;
};

// A text output of the run, written as the run goes and put in place at its end: the file
// `path` (OutputFile::Mode::Replace), or standard output for kStandardOutputPath. A write or
// the commit that fails ends the run with ProgramEnd "cannot write PATH: REASON" (PATH
// "standard output" for standard output), what was written discarded.
class RunOutput {
 public:
  static constexpr std::string_view kStandardOutputPath = "-";

  explicit RunOutput(const std::string& path);
  void Write(std::string_view text);
  // Puts the file in place with everything written, unless the run tried to read it as an
  // input (`files`): then it stays as it was.
  void Finish(const RunFiles& files);

 private:
  [[noreturn]] void Fail();

  OutputFile file_;
};

}  // namespace orbigon::platform
