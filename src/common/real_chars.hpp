// Decimal text of doubles, written and read with the same characters and bits on every
// standard library: std::to_chars and std::from_chars where the library has them for
// floating point, else the portable implementation (real_chars_portable.hpp).
#pragma once

#include <charconv>
#include <cstddef>

namespace orbigon {

// Room that every Write function below needs at `out`: the longest text is 28 characters
// ("-1.23456789012345678901e-308"), and the writers may use a few more as scratch.
inline constexpr std::size_t kRealTextCapacity = 40;

// `value` as "%.17g" writes it: general format with 17 significant digits, which reads
// back to the same double. Returns the end of the text (no terminating NUL).
char* WriteReal17(char* out, double value);

// `value` as "%.*e" writes it with `decimals` (0 to 20) digits after the point, correctly
// rounded. Returns the end of the text (no terminating NUL).
char* WriteScientific(char* out, double value, int decimals);

// Reads the longest number at `first` of the form [-]digits[.digits][(e|E)[sign]digits]
// (digits before or after the point, at least one), correctly rounded, as std::from_chars
// does in general format: no leading '+', blank, "inf", "nan" or hexadecimal. `ec` is
// invalid_argument when no number starts at `first`, result_out_of_range when the value
// overflows or a non-zero value rounds to zero; `value` is only set on success.
std::from_chars_result ReadReal(const char* first, const char* last, double& value);

}  // namespace orbigon
