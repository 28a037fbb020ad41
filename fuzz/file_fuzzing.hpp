// Writes each fuzz input to a file, for readers that open by name: an absolute path in a
// private folder of this process, removed again after the input has run (libFuzzer may
// end the process without running destructors). No harness changes directory.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace orbigon::fuzz {

class InputFile {
 public:
  InputFile(const std::string& name, const std::uint8_t* data, std::size_t size)
      : folder_(std::filesystem::absolute(std::filesystem::temp_directory_path() /
                                          ("orbigon-fuzz-" + std::to_string(::getpid())))),
        path_((folder_ / name).string()) {
    std::filesystem::create_directories(folder_);
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ~InputFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
};

}  // namespace orbigon::fuzz
