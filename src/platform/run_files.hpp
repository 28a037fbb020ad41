// The files of one run, by identity (device and inode, so that links, other spellings and
// standard input are seen for what they are): an input is never written, and a file this
// run writes is never read.
#pragma once

#include <string>
#include <vector>

struct stat;

namespace orbigon::platform {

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

}  // namespace orbigon::platform
