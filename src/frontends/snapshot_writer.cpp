#include "frontends/snapshot_writer.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "frontends/png_encoding.hpp"
#include "platform/cp437.hpp"
#include "platform/machine.hpp"
#include "platform/output_file.hpp"
#include "platform/program_end.hpp"
#include "platform/render.hpp"

namespace orbigon::frontends {
namespace {

platform::ProgramEnd CannotUse(const std::filesystem::path& directory, const std::string& reason) {
  return platform::ProgramEnd{platform::kExitFatal,
                              "cannot write snapshots to " + directory.string() + ": " + reason};
}

std::string NumberedName(int number, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d.%s", number, extension);
  return name;
}

// A name this writer gives: four or more digits, then .txt or .png.
bool IsSnapshotName(const std::string& name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos || dot < 4) return false;
  for (std::size_t i = 0; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  const std::string extension = name.substr(dot);
  return extension == ".txt" || extension == ".png";
}

// Removes the snapshot files of an earlier run; the reason when one cannot be removed.
std::optional<std::string> RemoveEarlierSnapshots(const std::filesystem::path& directory) {
  std::error_code error;
  std::vector<std::filesystem::path> earlier;
  for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    if (IsSnapshotName(entry->path().filename().string()) && entry->is_regular_file(error)) {
      earlier.push_back(entry->path());
    }
  }
  for (const std::filesystem::path& path : earlier) {
    if (!error) std::filesystem::remove(path, error);
  }
  if (error) return error.message();
  return std::nullopt;
}

// Writes `contents` to `path` whole; the reason on failure, the file then removed.
std::optional<std::string> WriteWhole(const std::filesystem::path& path,
                                      const std::string& contents) {
  platform::OutputFile file(path.string(), platform::OutputFile::Mode::Truncate);
  file.Write(contents);
  if (file.Commit()) return std::nullopt;
  return file.error();
}

}  // namespace

std::string ScreenText(const platform::Machine& machine) {
  std::string text;
  const platform::TextGrid& grid = machine.text();
  for (int row = 0; row < machine.rows(); ++row) {
    std::string cells;
    for (const unsigned char c : grid[static_cast<std::size_t>(row)]) {
      cells.push_back(static_cast<char>(c == 0 ? ' ' : c));
    }
    cells.erase(cells.find_last_not_of(' ') + 1);
    text += platform::Cp437ToUtf8(cells);
    text += '\n';
  }
  return text;
}

std::string ScreenPng(const platform::Machine& machine) {
  return EncodePng(platform::RenderScreen(machine));
}

SnapshotWriter::SnapshotWriter(std::filesystem::path directory) : directory_(std::move(directory)) {
  std::error_code error;
  std::filesystem::create_directories(directory_, error);
  if (error) throw CannotUse(directory_, error.message());
  if (!std::filesystem::is_directory(directory_, error)) {
    throw CannotUse(directory_, "not a directory");
  }
  // Creating the directory is not proof that files can be written in it (a read-only
  // mount, a directory of another user): try one.
  const std::filesystem::path probe =
      directory_ / (".write-test-" + std::to_string(static_cast<long>(::getpid())));
  if (const std::optional<std::string> reason = WriteWhole(probe, "")) {
    throw CannotUse(directory_, *reason);
  }
  std::filesystem::remove(probe, error);
  if (const std::optional<std::string> reason = RemoveEarlierSnapshots(directory_)) {
    throw CannotUse(directory_, *reason);
  }
}

void SnapshotWriter::Write(const platform::Machine& machine) {
  if (failed_) return;
  const int number = written_ + 1;
  const std::filesystem::path textPath = directory_ / NumberedName(number, "txt");
  const std::filesystem::path picturePath = directory_ / NumberedName(number, "png");
  if (const std::optional<std::string> reason = WriteWhole(textPath, ScreenText(machine))) {
    failed_ = true;
    throw platform::CannotWrite(textPath.string(), *reason);
  }
  const std::string png = ScreenPng(machine);
  std::optional<std::string> reason =
      png.empty() ? std::optional<std::string>("out of memory") : WriteWhole(picturePath, png);
  if (reason) {
    failed_ = true;
    std::error_code ignored;
    std::filesystem::remove(textPath, ignored);  // no half of a pair
    throw platform::CannotWrite(picturePath.string(), *reason);
  }
  written_ = number;
}

}  // namespace orbigon::frontends
