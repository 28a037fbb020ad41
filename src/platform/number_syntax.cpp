#include "platform/number_syntax.hpp"

#include <locale.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include "common/real_chars.hpp"

namespace orbigon::platform {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// strtod reads the decimal point of the current locale; numbers here always use '.'.
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

std::size_t NumberPrefixLength(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  const std::size_t mantissaEnd = i;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return mantissaEnd;
  }
  return i;
}

std::optional<double> ConvertNumber(std::string_view number) {
  // The fast reader takes neither a leading '+' nor a D exponent, so the sign goes and
  // a D becomes an E first; both change no value.
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  std::array<char, 64> withE;
  const auto d =
      std::find_if(number.begin(), number.end(), [](char c) { return c == 'D' || c == 'd'; });
  if (d != number.end() && number.size() <= withE.size()) {
    std::copy(number.begin(), number.end(), withE.begin());
    withE[static_cast<std::size_t>(d - number.begin())] = 'E';
    number = std::string_view(withE.data(), number.size());
  }
  double value = 0;
  const std::from_chars_result read = ReadReal(number.data(), number.data() + number.size(), value);
  if (read.ec == std::errc() && read.ptr == number.data() + number.size()) return value;

  // Out of range (an overflow, or an underflow to zero), or a D exponent in a longer
  // text: strtod gives the value it rounds to, subnormal or zero, and infinity.
  std::string clean(number);
  for (char& c : clean) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  value = strtod_l(clean.c_str(), nullptr, CLocale());
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace orbigon::platform
