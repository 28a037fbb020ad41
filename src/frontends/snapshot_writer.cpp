#include "frontends/snapshot_writer.hpp"

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

#include "platform/machine.hpp"
#include "platform/render.hpp"

namespace orbigon::frontends {
namespace {

std::string CannotWrite(const std::filesystem::path& directory, const std::string& reason) {
  return "cannot write snapshots to " + directory.string() + ": " + reason;
}

std::string NumberedName(int number, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d.%s", number, extension);
  return name;
}

// Writes `contents` to `path` whole; the reason on failure.
std::optional<std::string> WriteFile(const std::filesystem::path& path,
                                     const std::string& contents) {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) {
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
  }
  if (out) return std::nullopt;
  return errno != 0 ? std::strerror(errno) : "write failed";
}

}  // namespace

SnapshotWriter::SnapshotWriter(std::filesystem::path directory) : directory_(std::move(directory)) {
  std::error_code error;
  std::filesystem::create_directories(directory_, error);
  if (error) throw SnapshotError(CannotWrite(directory_, error.message()));
  if (!std::filesystem::is_directory(directory_, error)) {
    throw SnapshotError(CannotWrite(directory_, "not a directory"));
  }
  // Creating the directory is not proof that files can be written in it (a read-only
  // mount, a directory of another user): try one.
  const std::filesystem::path probe =
      directory_ / (".write-test-" + std::to_string(static_cast<long>(::getpid())));
  if (const std::optional<std::string> reason = WriteFile(probe, "")) {
    throw SnapshotError(CannotWrite(directory_, *reason));
  }
  std::filesystem::remove(probe, error);
}

void SnapshotWriter::Write(const platform::Machine& machine) {
  const int number = written_ + 1;
  const std::filesystem::path textPath = directory_ / NumberedName(number, "txt");
  if (const std::optional<std::string> reason = WriteFile(textPath, ScreenText(machine))) {
    throw SnapshotError("cannot write snapshot " + textPath.string() + ": " + *reason);
  }
  const std::filesystem::path picturePath = directory_ / NumberedName(number, "png");
  std::string reason;
  if (!platform::WritePng(picturePath.string(), platform::RenderScreen(machine), &reason)) {
    throw SnapshotError("cannot write snapshot " + picturePath.string() + ": " + reason);
  }
  written_ = number;
}

}  // namespace orbigon::frontends
