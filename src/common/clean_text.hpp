// Text taken from a file (a satellite's name, a field quoted in a message), made safe to
// show on a terminal, on the screen or in a CSV file.
#pragma once

#include <string>
#include <string_view>

namespace orbigon {

// `text` as valid UTF-8 with no control character: each C0 control (tab and line ends
// too), DEL and each C1 control (U+0080 to U+009F) becomes '?', and each byte that is
// not part of a well-formed UTF-8 sequence (overlong forms, surrogates and code points
// above U+10FFFF included) becomes U+FFFD.
std::string CleanText(std::string_view text);

// Calls `each` with every code point of `text` after CleanText.
template <typename Each>
void ForEachCleanCodePoint(std::string_view text, Each each);

// The length of the well-formed UTF-8 sequence at the start of `text` and its code point,
// or 0 when it is not one.
std::size_t Utf8Sequence(std::string_view text, char32_t& codePoint);

template <typename Each>
void ForEachCleanCodePoint(std::string_view text, Each each) {
  while (!text.empty()) {
    char32_t c = 0;
    std::size_t length = Utf8Sequence(text, c);
    if (length == 0) {
      c = 0xFFFD;
      length = 1;
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      c = '?';
    }
    each(c);
    text.remove_prefix(length);
  }
}

}  // namespace orbigon
