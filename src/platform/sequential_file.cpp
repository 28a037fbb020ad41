#include "platform/sequential_file.hpp"

#include <cmath>
#include <filesystem>
#include <system_error>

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
  const char* failure = nullptr;
};

// The one entry of `directory` whose name equals `name` but for the case of its letters.
Located FindIgnoringCase(const fs::path& directory, const std::string& name) {
  std::error_code error;
  fs::directory_iterator entry(directory, error);
  if (error) return {{}, kAccessError};
  Located found{{}, kFileNotFound};
  int matches = 0;
  for (; entry != fs::directory_iterator(); entry.increment(error)) {
    if (SameIgnoringCase(entry->path().filename().string(), name)) {
      found.path = entry->path();
      ++matches;
    }
  }
  if (error) return {{}, kAccessError};
  if (matches == 1) found.failure = nullptr;
  return found;
}

Located FindFile(std::string_view name) {
  if (name.empty()) return {{}, kFileNotFound};
  const fs::path path{std::string(name)};
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::exists(status)) return {path, nullptr};
  if (error && error != std::errc::no_such_file_or_directory) {
    return {{}, error == std::errc::not_a_directory ? kPathNotFound : kAccessError};
  }
  const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::is_directory(directory, error)) return {{}, kPathNotFound};
  return FindIgnoringCase(directory, path.filename().string());
}

// Rounds half to even, whatever the floating-point rounding mode.
double RoundHalfToEven(double value) {
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction < 0.5) return below;
  if (fraction > 0.5) return below + 1.0;
  return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

}  // namespace

SequentialFile::SequentialFile(Machine& machine, std::string_view name) : machine_(machine) {
  const Located located = FindFile(name);
  if (located.failure) machine_.Fatal(located.failure);
  std::error_code error;
  const fs::file_status status = fs::status(located.path, error);
  if (!fs::exists(status)) machine_.Fatal(kFileNotFound);  // e.g. a dangling link
  // Only plain files: a directory cannot be read, and a device or pipe could block or
  // never end.
  if (!fs::is_regular_file(status)) machine_.Fatal(kAccessError);
  machine_.CheckNotProtected(located.path.string());
  file_ = std::fopen(located.path.c_str(), "rb");
  if (!file_) machine_.Fatal(kAccessError);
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

ItemScanner& SequentialFile::Scanner() {
  if (!scanner_) machine_.Fatal("Bad file number");
  return *scanner_;
}

void SequentialFile::CheckReadError() {
  if (source_ && source_->failed()) machine_.Fatal("Device I/O error");
}

bool SequentialFile::AtEnd() {
  const bool atEnd = Scanner().AtEnd();
  CheckReadError();
  return atEnd;
}

std::string SequentialFile::ReadText() {
  std::optional<std::string> text = Scanner().ScanText();
  CheckReadError();
  if (!text) machine_.Fatal("Input past end of file");
  return std::move(*text);
}

double SequentialFile::ReadReal() {
  const NumberItem item = Scanner().ScanNumber();
  CheckReadError();
  switch (item.status) {
    case ScanStatus::PastEnd:
      machine_.Fatal("Input past end of file");
    case ScanStatus::Overflow:
      machine_.Fatal("Overflow");
    case ScanStatus::Ok:
      break;
  }
  return item.value;
}

std::int16_t SequentialFile::ReadInteger() {
  const double rounded = RoundHalfToEven(ReadReal());
  if (rounded < -32768.0 || rounded > 32767.0) machine_.Fatal("Overflow");
  return static_cast<std::int16_t>(rounded);
}

}  // namespace orbigon::platform
