// Code page 437, the character set of the virtual PC's screens.
#pragma once

#include <optional>
#include <string>

namespace orbigon::platform {

inline constexpr unsigned char kDegreeSign = 248;

// The Unicode code point of a code page 437 byte (0 is shown as a blank).
char32_t Cp437ToUnicode(unsigned char c);
// The code page 437 byte of a code point, if the code page has it.
std::optional<unsigned char> UnicodeToCp437(char32_t codePoint);
// UTF-8 text of a run of code page 437 bytes.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace orbigon::platform
