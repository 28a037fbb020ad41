// Helpers shared by the front-end tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frontends/startup/key_script.hpp"
#include "support/scripted_host.hpp"

namespace orbigon::frontends::testing {

// A fresh, empty directory under the system's temporary directory, removed on destruction.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A host that shows nothing and has no keys: for building screens in tests.
using SilentHost = orbigon::testing::ScriptedHost;

// A key sequence of the given keys, in order.
KeySequence KeysOf(const std::vector<std::string>& keys);
// Takes every key of `keys`.
std::vector<std::string> TakeAll(KeySequence keys);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& contents);
std::vector<std::string> Lines(const std::string& text);  // split at "\n", none dropped

// Width and height from a PNG file's header, read without any PNG library.
struct PngSize {
  int width = 0;
  int height = 0;
  bool valid = false;
};
PngSize ReadPngSize(const std::filesystem::path& path);

}  // namespace orbigon::frontends::testing
