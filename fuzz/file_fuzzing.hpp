// Writes each fuzz input to a file, for readers that open by name: an absolute path in a
// private folder of this process, removed when it ends. No harness changes directory.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace orbigon::fuzz {

class PrivateFolder {
 public:
  PrivateFolder()
      : path_(std::filesystem::absolute(std::filesystem::temp_directory_path() /
                                        ("orbigon-fuzz-" + std::to_string(::getpid())))) {
    std::filesystem::create_directories(path_);
  }
  ~PrivateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline const std::filesystem::path& Folder() {
  static const PrivateFolder folder;
  return folder.path();
}

// Writes the input to `name` in the private folder; its absolute path.
inline std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = Folder() / name;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path.string();
}

}  // namespace orbigon::fuzz
