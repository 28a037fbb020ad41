#include "platform/output_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/program_end.hpp"

namespace orbigon::platform {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr char kPartialInfix[] = ".partial-";
constexpr std::size_t kPartialSuffixLength = 6;
constexpr int kLongestLinkChain = 40;

void (*waitCheck)() = nullptr;

// When this process began, as near as it can tell: a temporary file older than this is
// not one of this run's.
const timespec kRunStart = [] {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}();

// The permissions a newly created file gets under the process's umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool IsSuffixCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// ".NAME.partial-" followed by exactly six letters or digits.
bool IsPartialOf(const std::string& entry, const std::string& prefix) {
  if (entry.size() != prefix.size() + kPartialSuffixLength || !entry.starts_with(prefix)) {
    return false;
  }
  for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
    if (!IsSuffixCharacter(entry[i])) return false;
  }
  return true;
}

bool OlderThanThisRun(const struct stat& status) {
  return status.st_mtim.tv_sec < kRunStart.tv_sec ||
         (status.st_mtim.tv_sec == kRunStart.tv_sec && status.st_mtim.tv_nsec < kRunStart.tv_nsec);
}

// Removes the temporary files that killed runs left for `target` in `folder`: only names
// of the exact pattern, only regular files older than this run that no live writer holds
// locked.
void RemoveStalePartials(int folder, const std::string& target) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  const std::string prefix = "." + target + kPartialInfix;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    if (!IsPartialOf(name, prefix)) continue;
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(status.st_mode) || !OlderThanThisRun(status)) continue;
    const int stale = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (stale < 0) continue;
    if (::flock(stale, LOCK_EX | LOCK_NB) == 0) ::unlinkat(folder, name.c_str(), 0);
    ::close(stale);
  }
  ::closedir(entries);
}

// Six letters or digits that differ from call to call and from process to process.
std::string PartialSuffix() {
  static std::atomic<unsigned long> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long mixed = (static_cast<unsigned long long>(now.tv_nsec) << 20) ^
                             (static_cast<unsigned long long>(::getpid()) << 40) ^
                             static_cast<unsigned long long>(now.tv_sec) ^ (counter++ * 7919u);
  static constexpr char kDigits[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix;
  for (std::size_t i = 0; i < kPartialSuffixLength; ++i) {
    mixed = mixed * 6364136223846793005ull + 1442695040888963407ull;
    suffix += kDigits[(mixed >> 33) % 62];
  }
  return suffix;
}

// The file that writing `path` reaches: symbolic links followed to their last target
// (which need not exist yet); empty with errno set when the chain does not end.
std::filesystem::path FollowLinks(const std::filesystem::path& path) {
  std::filesystem::path reached = path;
  for (int i = 0; i < kLongestLinkChain; ++i) {
    struct stat status {};
    if (::lstat(reached.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return reached;
    std::error_code error;
    const std::filesystem::path link = std::filesystem::read_symlink(reached, error);
    if (error) {
      errno = error.value();
      return {};
    }
    reached = link.is_absolute() ? link : reached.parent_path() / link;
  }
  errno = ELOOP;
  return {};
}

}  // namespace

void OutputFile::SetWaitCheck(void (*check)()) {
  waitCheck = check;
}

OutputFile::OutputFile(std::string path, Mode mode) : path_(std::move(path)), written_(path_) {
  if (path_.empty()) {
    Fail(ENOENT);
    return;
  }
  if (mode == Mode::Replace) {
    OpenReplacement();
    return;
  }
  if (mode == Mode::StandardOutput) {
    removeOnDiscard_ = false;  // what was written there stays
    descriptor_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (descriptor_ < 0) Fail(errno);
    return;
  }
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  flags |= mode == Mode::Exclusive ? O_EXCL : O_TRUNC;
  descriptor_ = ::open(path_.c_str(), flags, 0666);
  if (descriptor_ < 0) {
    removeOnDiscard_ = false;  // nothing of ours is there
    Fail(errno);
  }
}

void OutputFile::OpenReplacement() {
  removeOnDiscard_ = false;  // until a temporary file of ours exists
  struct stat status {};
  if (::stat(path_.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    if (S_ISDIR(status.st_mode)) return Fail(EISDIR);
    return OpenInPlace(S_ISFIFO(status.st_mode));  // a device or pipe, never removed
  }
  const std::filesystem::path target = FollowLinks(path_);
  if (target.empty()) return Fail(errno);
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  target_ = target.filename().string();
  folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0 && errno == EACCES) {
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);  // may not be listed
  }
  if (folder_ < 0) return Fail(errno);

  mode_t permissions = NewFileMode();
  if (::fstatat(folder_, target_.c_str(), &status, 0) == 0 && S_ISREG(status.st_mode)) {
    permissions = status.st_mode & 07777;  // the file replaced keeps its mode
  }
  RemoveStalePartials(folder_, target_);
  for (int attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
    partial_ = "." + target_ + kPartialInfix + PartialSuffix();
    descriptor_ =
        ::openat(folder_, partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor_ < 0 && errno != EEXIST) break;
  }
  if (descriptor_ < 0) return Fail(errno);
  written_ = (folder / partial_).string();
  removeOnDiscard_ = true;
  renameOnCommit_ = true;
  // Held while this process lives: a later run does not take the file for a stale one.
  ::flock(descriptor_, LOCK_EX | LOCK_NB);
  if (::fchmod(descriptor_, permissions) != 0) Fail(errno);
}

void OutputFile::OpenInPlace(bool pipe) {
  if (!pipe) {
    descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor_ < 0) Fail(errno);
    return;
  }
  // A pipe with no reader yet: opening it for writing would block every signal's effect,
  // so it is opened without blocking, again and again, until a reader comes.
  for (;;) {
    descriptor_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor_ >= 0) break;
    if (errno != ENXIO && errno != EINTR) return Fail(errno);
    if (waitCheck != nullptr) waitCheck();
    const timespec pause{0, 50'000'000};
    ::nanosleep(&pause, nullptr);
  }
  const int flags = ::fcntl(descriptor_, F_GETFL);
  if (flags < 0 || ::fcntl(descriptor_, F_SETFL, flags & ~O_NONBLOCK) != 0) Fail(errno);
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
  if (ok() && renameOnCommit_ &&
      ::renameat(folder_, partial_.c_str(), folder_, target_.c_str()) != 0) {
    Fail(errno);
  }
  if (!ok()) {
    Discard();
    return false;
  }
  state_ = State::Committed;
  CloseFolder();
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
  if (removeOnDiscard_) {
    if (folder_ >= 0) {
      ::unlinkat(folder_, partial_.c_str(), 0);
    } else {
      ::unlink(written_.c_str());
    }
  }
  CloseFolder();
}

void OutputFile::CloseFolder() {
  if (folder_ < 0) return;
  ::close(folder_);
  folder_ = -1;
}

// ---- The run's outputs

RunOutput::RunOutput(const std::string& path)
    : file_(path, path == kStandardOutputPath ? OutputFile::Mode::StandardOutput
                                              : OutputFile::Mode::Replace) {}

void RunOutput::Write(std::string_view text) {
  file_.Write(text);
  if (!file_.ok()) Fail();
}

void RunOutput::Finish(const RunFiles& files) {
  if (files.ReadAsInput(file_.path())) {
    file_.Discard();
    return;
  }
  if (!file_.Commit()) Fail();
}

void RunOutput::Fail() {
  const ProgramEnd end = CannotWrite(
      file_.path() == kStandardOutputPath ? "standard output" : file_.path(), file_.error());
  file_.Discard();
  throw end;
}

// ---- The run's files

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
