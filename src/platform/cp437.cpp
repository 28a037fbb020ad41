#include "platform/cp437.hpp"

#include <array>

namespace orbigon::platform {
namespace {

constexpr std::array<char32_t, 256> kCodePoints = {
#include "platform/cp437_table.inc"
};

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // The table holds nothing beyond the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char32_t Cp437ToUnicode(unsigned char c) {
  return kCodePoints[c];
}

std::optional<unsigned char> UnicodeToCp437(char32_t codePoint) {
  // Byte 0 shares the blank's code point; the blank itself (32) is the answer for it.
  for (int c = 1; c < 256; ++c) {
    if (kCodePoints[c] == codePoint) return static_cast<unsigned char>(c);
  }
  return std::nullopt;
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, kCodePoints[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace orbigon::platform
