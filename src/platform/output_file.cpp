#include "platform/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace orbigon::platform {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;

// The permissions a newly created file gets under the process's umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string path, Mode mode) : path_(std::move(path)), written_(path_) {
  if (path_.empty()) {
    Fail(ENOENT);
    return;
  }
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  if (mode == Mode::Replace) {
    struct stat status {};
    if (::stat(path_.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
      if (S_ISDIR(status.st_mode)) {
        Fail(EISDIR);
        return;
      }
      removeOnDiscard_ = false;  // a device or pipe: written in place, never removed
      descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
      if (descriptor_ < 0) Fail(errno);
      return;
    }
    const std::filesystem::path target(path_);
    written_ =
        (target.parent_path() / ("." + target.filename().string() + ".partial-XXXXXX")).string();
    descriptor_ = ::mkstemp(written_.data());
    if (descriptor_ < 0) {
      removeOnDiscard_ = false;
      Fail(errno);
      return;
    }
    renameOnCommit_ = true;
    if (::fchmod(descriptor_, NewFileMode()) != 0) Fail(errno);
    return;
  }
  flags |= mode == Mode::Exclusive ? O_EXCL : O_TRUNC;
  descriptor_ = ::open(path_.c_str(), flags, 0666);
  if (descriptor_ < 0) {
    removeOnDiscard_ = false;  // nothing of ours is there
    Fail(errno);
  }
}

OutputFile::~OutputFile() {
  Discard();
}

void OutputFile::Fail(int errorNumber) {
  if (errorNumber_ == 0) errorNumber_ = errorNumber != 0 ? errorNumber : EIO;
}

std::string OutputFile::error() const {
  return ok() ? std::string() : std::strerror(errorNumber_);
}

void OutputFile::Write(std::string_view bytes) {
  if (!ok()) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) Flush();
}

void OutputFile::Flush() {
  std::size_t done = 0;
  while (ok() && done < buffer_.size()) {
    const ssize_t n = ::write(descriptor_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      Fail(n == 0 ? EIO : errno);
    }
  }
  buffer_.clear();
}

void OutputFile::Close() {
  if (descriptor_ < 0) return;
  if (::close(descriptor_) != 0) Fail(errno);
  descriptor_ = -1;
}

bool OutputFile::Commit() {
  if (state_ != State::Open) return state_ == State::Committed;
  Flush();
  Close();
  if (ok() && renameOnCommit_ && std::rename(written_.c_str(), path_.c_str()) != 0) Fail(errno);
  if (!ok()) {
    Discard();
    return false;
  }
  state_ = State::Committed;
  return true;
}

void OutputFile::Discard() {
  if (state_ != State::Open) return;
  state_ = State::Discarded;
  buffer_.clear();
  if (descriptor_ >= 0) {
    ::close(descriptor_);
    descriptor_ = -1;
  }
  if (removeOnDiscard_) ::unlink(written_.c_str());
}

}  // namespace orbigon::platform
