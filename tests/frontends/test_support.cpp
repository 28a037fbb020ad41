#include "test_support.hpp"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <sstream>

namespace orbigon::frontends::testing {

KeySequence KeysOf(const std::vector<std::string>& keys) {
  KeySequence sequence;
  for (const std::string& key : keys) sequence.Append(key);
  return sequence;
}

std::vector<std::string> TakeAll(KeySequence keys) {
  std::vector<std::string> taken;
  while (std::optional<std::string> key = keys.PopKey()) taken.push_back(*key);
  return taken;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));  // an unterminated last line
  return lines;
}

PngSize ReadPngSize(const std::filesystem::path& path) {
  const std::string bytes = ReadFile(path);
  // Signature (8 bytes), then the IHDR chunk: length (4), "IHDR", width (4), height (4).
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
      bytes.compare(12, 4, "IHDR") != 0) {
    return {};
  }
  auto bigEndian = [&bytes](std::size_t at) {
    int value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
  };
  return PngSize{bigEndian(16), bigEndian(20), true};
}

}  // namespace orbigon::frontends::testing
