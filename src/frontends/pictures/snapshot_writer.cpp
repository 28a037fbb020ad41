#include "frontends/pictures/snapshot_writer.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "frontends/pictures/png_encoding.hpp"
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

// Writes `contents` to `path` whole; the reason on failure, the file then removed.
std::optional<std::string> WriteWhole(const std::filesystem::path& path,
                                      const std::string& contents) {
  platform::OutputFile file(path.string(), platform::OutputFile::Mode::Truncate);
  file.Write(contents);
  if (file.Commit()) return std::nullopt;
  return file.error();
}

}  // namespace

std::string ScreenPng(const platform::Machine& machine) {
  return EncodePng(platform::RenderScreen(machine));
}

bool IsSnapshotFileOf(const std::filesystem::path& folder, const std::filesystem::path& file) {
  if (!IsSnapshotName(file.filename().string())) return false;
  std::error_code error;
  const std::filesystem::path parent = file.has_parent_path() ? file.parent_path() : ".";
  const std::filesystem::path a = std::filesystem::weakly_canonical(parent, error);
  if (error) return false;
  const std::filesystem::path b = std::filesystem::weakly_canonical(folder, error);
  return !error && a == b;
}

namespace {

// A snapshot as the folder's record keeps it: what the file was when the run wrote it.
std::string RecordLine(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  return path.filename().string() + " " + std::to_string(status.st_size) + " " +
         std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) +
         " " + std::to_string(status.st_ino) + "\n";
}

// The record's entries by name; a later line for a name replaces an earlier one.
std::map<std::string, std::string> ReadRecord(const std::filesystem::path& marker) {
  std::map<std::string, std::string> record;
  std::ifstream in(marker);
  for (std::string line; std::getline(in, line);) {
    const auto space = line.find(' ');
    if (line.empty() || line.front() == '#' || space == std::string::npos) continue;
    record[line.substr(0, space)] = line + "\n";
  }
  return record;
}

}  // namespace

SnapshotWriter::SnapshotWriter(std::filesystem::path directory, platform::RunFiles* files)
    : directory_(std::move(directory)), files_(files) {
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

  // Files named as snapshots are an earlier run's only when the folder's record says so
  // and they are still as that run left them; anything else is the user's, never touched.
  const std::map<std::string, std::string> record = ReadRecord(directory_ / kMarkerName);
  std::vector<std::string> foreign;
  for (std::filesystem::directory_iterator entry(directory_, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!IsSnapshotName(name)) continue;
    const auto recorded = record.find(name);
    if (recorded != record.end() && recorded->second == RecordLine(entry->path())) {
      earlier_.push_back(name);
    } else {
      foreign.push_back(name);
    }
  }
  if (error) throw CannotUse(directory_, error.message());
  if (!foreign.empty()) {
    std::sort(foreign.begin(), foreign.end());
    throw CannotUse(directory_, "it holds " + foreign.front() +
                                    ", which no snapshot run wrote; choose another folder");
  }
  SaveRecord();
}

void SnapshotWriter::SaveRecord() {
  std::string text = "# ORBIGON's snapshots in this folder: name, size, time, inode\n";
  for (const std::string& name : earlier_) text += RecordLine(directory_ / name);
  for (int n = 1; n <= written_; ++n) {
    for (const char* extension : {"txt", "png"}) {
      text += RecordLine(directory_ / NumberedName(n, extension));
    }
  }
  if (const std::optional<std::string> reason = WriteWhole(directory_ / kMarkerName, text)) {
    throw CannotUse(directory_, *reason);
  }
}

void SnapshotWriter::WriteOne(const std::filesystem::path& path, const std::string& contents) {
  if (files_ != nullptr && files_->IsInput(path.string())) {
    throw platform::CannotWrite(path.string(), "it is also an input of this run");
  }
  if (const std::optional<std::string> reason = WriteWhole(path, contents)) {
    throw platform::CannotWrite(path.string(), *reason);
  }
  if (files_ != nullptr) files_->NoteWritten(path.string());
  std::erase(earlier_, path.filename().string());
  // Appended at once, so that a run that is killed leaves its files known as snapshots.
  std::ofstream record(directory_ / kMarkerName, std::ios::app);
  record << RecordLine(path);
}

void SnapshotWriter::Write(const platform::Machine& machine) {
  if (failed_) return;
  const int number = written_ + 1;
  const std::filesystem::path textPath = directory_ / NumberedName(number, "txt");
  const std::filesystem::path picturePath = directory_ / NumberedName(number, "png");
  try {
    WriteOne(textPath, ScreenText(machine));
  } catch (const platform::ProgramEnd&) {
    failed_ = true;
    throw;
  }
  try {
    const std::string png = ScreenPng(machine);
    if (png.empty()) throw platform::CannotWrite(picturePath.string(), "out of memory");
    WriteOne(picturePath, png);
  } catch (const platform::ProgramEnd&) {
    failed_ = true;
    std::error_code ignored;
    std::filesystem::remove(textPath, ignored);  // no half of a pair
    throw;
  }
  written_ = number;
}

void SnapshotWriter::RemoveEarlierSnapshots() {
  for (const std::string& name : earlier_) {
    const std::filesystem::path path = directory_ / name;
    if (files_ != nullptr && files_->IsInput(path.string())) continue;
    std::error_code ignored;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ignored))) {
      std::filesystem::remove(path, ignored);
    }
  }
  earlier_.clear();
  try {
    SaveRecord();
  } catch (const platform::ProgramEnd&) {
    // The snapshots are written; a record that cannot be tidied keeps its appended lines.
  }
}

}  // namespace orbigon::frontends
