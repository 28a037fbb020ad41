#include "platform/sequential_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/machine.hpp"

namespace orbigon::platform {
namespace {

namespace fs = std::filesystem;

constexpr char kFileNotFound[] = "File not found";
constexpr char kPathNotFound[] = "Path not found";
constexpr char kAccessError[] = "Path/File access error";

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// What opening a path found, or the message that ends the program.
struct Located {
  fs::path path;
  std::string failure;           // empty when found
  std::string explanation = {};  // for standard error: what is missing where
};

// A folder as a message names it: absolute, without "." or "..".
std::string FolderName(const fs::path& folder) {
  std::error_code error;
  fs::path name = fs::absolute(folder, error).lexically_normal();
  if (error) name = folder;
  if (!name.has_filename() && name.has_relative_path()) name = name.parent_path();
  return name.string();
}

// The entry of `directory` whose name equals `name` but for the case of its letters; two
// such entries are an ambiguity that no choice of ours could settle.
Located FindIgnoringCase(const fs::path& directory, const std::string& name, bool last) {
  std::error_code error;
  fs::directory_iterator entry(directory, error);
  if (error) return {{}, kAccessError};
  std::vector<fs::path> matches;
  for (; entry != fs::directory_iterator(); entry.increment(error)) {
    if (SameIgnoringCase(entry->path().filename().string(), name)) matches.push_back(entry->path());
  }
  if (error) return {{}, kAccessError};
  if (matches.empty()) {
    return {{},
            last ? kFileNotFound : kPathNotFound,
            std::string(last ? "no file " : "no folder ") + name + " in " + FolderName(directory) +
                ", in any letter case"};
  }
  if (matches.size() > 1) {
    return {{},
            "Ambiguous file name: " + matches[0].filename().string() + " and " +
                matches[1].filename().string() + " both match " + name};
  }
  return {matches.front(), {}};
}

// The file that `name` names. The dialogue upper-cases names, so where the exact name does
// not exist, each component of the path (folders too) that does not exist as written is
// matched without regard to case in the folder reached so far.
Located FindFile(std::string_view name) {
  if (name.empty()) return {{}, kFileNotFound};
  const fs::path path{std::string(name)};
  std::error_code error;
  if (fs::exists(fs::status(path, error))) return {path, {}};

  std::vector<std::string> components;
  for (const fs::path& component : path.relative_path()) {
    if (!component.empty()) components.push_back(component.string());
  }
  if (components.empty()) return {{}, kFileNotFound};
  fs::path reached = path.root_path();
  for (std::size_t i = 0; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    const fs::path folder = reached.empty() ? fs::path(".") : reached;
    if (!fs::is_directory(folder, error)) return {{}, kPathNotFound};
    const fs::path exact = reached / components[i];
    const fs::file_status status = fs::status(exact, error);
    if (fs::exists(status)) {
      reached = exact;
      continue;
    }
    if (error && error != std::errc::no_such_file_or_directory) {
      return {{}, error == std::errc::not_a_directory ? kPathNotFound : kAccessError};
    }
    Located match = FindIgnoringCase(folder, components[i], last);
    if (!match.failure.empty()) return match;
    reached = reached.empty() ? match.path.filename() : reached / match.path.filename();
  }
  return {reached, {}};
}

// The named file open for reading, or the end of the program with the reason.
std::FILE* OpenForReading(Machine& machine, std::string_view name, std::string* found = nullptr) {
  const Located located = FindFile(name);
  if (!located.failure.empty()) {
    if (located.explanation.empty()) machine.Fatal(located.failure);
    machine.Fatal(located.failure, located.explanation);
  }
  std::error_code error;
  const fs::file_status status = fs::status(located.path, error);
  if (!fs::exists(status)) machine.Fatal(kFileNotFound);  // e.g. a dangling link
  // Only plain files: a directory cannot be read, and a device or pipe could block or
  // never end.
  const std::string path = located.path.string();
  if (fs::is_directory(status)) machine.Fatal(kAccessError, "cannot read " + path + ": a folder");
  if (!fs::is_regular_file(status)) {
    machine.Fatal(kAccessError, "cannot read " + path + ": not a regular file");
  }
  machine.runFiles().NoteInput(path);
  std::FILE* file = std::fopen(located.path.c_str(), "rb");
  if (!file) machine.Fatal(kAccessError, "cannot read " + path + ": " + std::strerror(errno));
  if (found) *found = path;
  return file;
}

}  // namespace

std::optional<std::string> PathOnDisk(std::string_view name) {
  const Located located = FindFile(name);
  std::error_code error;
  if (!located.failure.empty() || !fs::is_regular_file(located.path, error)) return std::nullopt;
  return located.path.string();
}

std::string ReadFileStart(Machine& machine, std::string_view name, std::size_t maxBytes) {
  std::FILE* file = OpenForReading(machine, name);
  std::string text;
  char buffer[65536];
  while (text.size() < maxBytes) {
    const std::size_t got =
        std::fread(buffer, 1, std::min(sizeof buffer, maxBytes - text.size()), file);
    if (got == 0) break;
    text.append(buffer, got);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) machine.Fatal("Device I/O error");
  return text;
}

SequentialFile::SequentialFile(Machine& machine, std::string_view name) : machine_(machine) {
  file_ = OpenForReading(machine_, name, &path_);
  struct stat status {};
  if (::fstat(::fileno(file_), &status) == 0) size_ = static_cast<std::uintmax_t>(status.st_size);
  source_ = std::make_unique<FileSource>(file_);
  scanner_ = std::make_unique<ItemScanner>(*source_);
}

SequentialFile::~SequentialFile() {
  Close();
}

void SequentialFile::Close() {
  scanner_.reset();
  source_.reset();
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

ByteSource& SequentialFile::Bytes() {
  if (!source_) machine_.Fatal("Bad file number");
  return *source_;
}

void SequentialFile::NotOpen() {
  machine_.Fatal("Bad file number");
}

void SequentialFile::CheckReadError() {
  if (source_ && source_->failed()) machine_.Fatal("Device I/O error");
}

bool SequentialFile::AtEnd() {
  const bool atEnd = Items().AtEnd();
  CheckReadError();
  return atEnd;
}

std::string SequentialFile::ReadText() {
  std::optional<std::string> text = Items().ScanText();
  CheckReadError();
  if (!text) machine_.Fatal("Input past end of file");
  return std::move(*text);
}

void SequentialFile::CheckScan(ScanStatus status) {
  CheckReadError();
  switch (status) {
    case ScanStatus::PastEnd:
      machine_.Fatal("Input past end of file");
    case ScanStatus::Overflow:
      machine_.Fatal("Overflow");
    case ScanStatus::Ok:
      break;
  }
}

std::int16_t SequentialFile::ReadInteger() {
  const WholeNumberItem item = Items().ScanWholeNumber();
  CheckScan(item.status);
  return item.value;
}

}  // namespace orbigon::platform
