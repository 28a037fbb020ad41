// Writes each fuzz input to a file in a private directory, for readers that open by name.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace orbigon::fuzz {

// A private working directory for this process; the harness changes into it once.
inline const std::filesystem::path& WorkingDirectory() {
  static const std::filesystem::path directory = [] {
    auto path =
        std::filesystem::temp_directory_path() / ("orbigon-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
    return path;
  }();
  return directory;
}

inline void WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::ofstream(WorkingDirectory() / name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace orbigon::fuzz
