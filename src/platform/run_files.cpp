#include "platform/run_files.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "platform/program_end.hpp"

namespace orbigon::platform {

RunFiles::Identity RunFiles::IdentityOf(const struct stat& status) {
  return {static_cast<unsigned long long>(status.st_dev),
          static_cast<unsigned long long>(status.st_ino)};
}

void RunFiles::Check(const Identity& input, const std::string& name) {
  for (Output& output : outputs_) {
    if (output.identity != input) continue;
    if (output.written)
      throw ProgramEnd{kExitFatal, "cannot read " + name + ": it is an output of this run"};
    output.read = true;
    throw CannotWrite(output.path, "it is also an input of this run");
  }
  if (std::find(inputs_.begin(), inputs_.end(), input) == inputs_.end()) inputs_.push_back(input);
}

void RunFiles::NoteInput(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return;
  Check(IdentityOf(status), path);
}

void RunFiles::NoteInput(int descriptor, const std::string& name) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return;
  Check(IdentityOf(status), name);
}

void RunFiles::ProtectOutput(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return;
  const Identity identity = IdentityOf(status);
  if (std::find(inputs_.begin(), inputs_.end(), identity) != inputs_.end()) {
    outputs_.push_back({identity, path, true});
    throw CannotWrite(path, "it is also an input of this run");
  }
  outputs_.push_back({identity, path});
}

bool RunFiles::ReadAsInput(const std::string& path) const {
  return std::any_of(outputs_.begin(), outputs_.end(),
                     [&](const Output& output) { return output.path == path && output.read; });
}

void RunFiles::NoteWritten(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return;
  const Identity identity = IdentityOf(status);
  for (const Output& output : outputs_) {
    if (output.identity == identity) return;
  }
  outputs_.push_back({identity, path, false, true});
}

bool RunFiles::IsInput(const std::string& path) const {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  return std::find(inputs_.begin(), inputs_.end(), IdentityOf(status)) != inputs_.end();
}

}  // namespace orbigon::platform
