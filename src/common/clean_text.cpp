#include "common/clean_text.hpp"

namespace orbigon {

std::size_t Utf8Sequence(std::string_view text, char32_t& codePoint) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return 0;  // a continuation byte, or a lead byte no well-formed text has
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  codePoint = value;
  return length;
}

std::string CleanText(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  ForEachCleanCodePoint(text, [&clean](char32_t c) {
    if (c < 0x80) {
      clean += static_cast<char>(c);
    } else if (c < 0x800) {
      clean += static_cast<char>(0xC0 | (c >> 6));
      clean += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      clean += static_cast<char>(0xE0 | (c >> 12));
      clean += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      clean += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      clean += static_cast<char>(0xF0 | (c >> 18));
      clean += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      clean += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      clean += static_cast<char>(0x80 | (c & 0x3F));
    }
  });
  return clean;
}

}  // namespace orbigon
