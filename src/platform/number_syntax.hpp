// The number syntax shared by answer lines and file items: optional sign, digits with at
// most one point (at least one digit), optional exponent E, e, D or d with optional sign
// and at least one digit.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace orbigon::platform {

// A blank, as answer lines and file items both skip it: a space or a tab. `c` is a
// character or a byte value.
constexpr bool IsBlank(int c) {
  return c == ' ' || c == '\t';
}

// The length of the longest prefix of `text` that is a number; 0 when none is.
std::size_t NumberPrefixLength(std::string_view text);

// The value of `number`, which must be a whole number in the syntax above; std::nullopt
// when it does not fit a double (overflow). Tiny values underflow to 0 or a subnormal.
std::optional<double> ConvertNumber(std::string_view number);

}  // namespace orbigon::platform
