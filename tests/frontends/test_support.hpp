// Helpers shared by the front-end tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frontends/startup/key_script.hpp"
#include "support/scripted_host.hpp"
#include "support/temporary_directory.hpp"

namespace orbigon::frontends::testing {

// A fresh, empty folder for a test, removed with all it holds.
struct TemporaryDirectory : orbigon::testing::TemporaryDirectory {
  TemporaryDirectory() : orbigon::testing::TemporaryDirectory("orbigon-frontends") {}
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
