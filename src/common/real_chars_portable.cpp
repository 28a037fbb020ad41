#include "common/real_chars_portable.hpp"

#include <fast_float.h>

#include <cmath>
#include <cstdio>
#include <system_error>

#include "common/real_chars.hpp"

namespace orbigon::portable_real_chars {
namespace {

// Writes through snprintf, which the C library rounds correctly (glibc, musl) and which
// uses '.' as the program never changes the C locale. The digits for %e and %g are
// exact; only the shortest form could come from dragonbox, and no caller wants that.
char* Printed(char* out, const char* format, int precision, double value) {
  const int length = std::snprintf(out, kRealTextCapacity, format, precision, value);
  return out + (length > 0 ? length : 0);
}

bool IsDigitOrPoint(char c) {
  return c == '.' || (c >= '0' && c <= '9');
}

bool HasNonZeroDigit(const char* first, const char* last) {
  for (const char* c = first; c != last && *c != 'e' && *c != 'E'; ++c) {
    if (*c >= '1' && *c <= '9') return true;
  }
  return false;
}

}  // namespace

char* WriteReal17(char* out, double value) {
  return Printed(out, "%.*g", 17, value);
}

char* WriteScientific(char* out, double value, int decimals) {
  return Printed(out, "%.*e", decimals, value);
}

std::from_chars_result ReadReal(const char* first, const char* last, double& value) {
  // fast_float also reads "inf" and "nan"; a number here starts with a digit or a point
  // after its sign.
  const char* mantissa = first != last && *first == '-' ? first + 1 : first;
  if (mantissa == last || !IsDigitOrPoint(*mantissa)) return {first, std::errc::invalid_argument};
  double parsed = 0;
  const fast_float::from_chars_result result = fast_float::from_chars(first, last, parsed);
  if (result.ec != std::errc()) return {first, result.ec};
  // fast_float gives the rounded infinity or zero where std::from_chars reports the range.
  if (std::isinf(parsed) || (parsed == 0 && HasNonZeroDigit(first, result.ptr))) {
    return {result.ptr, std::errc::result_out_of_range};
  }
  value = parsed;
  return {result.ptr, std::errc()};
}

}  // namespace orbigon::portable_real_chars
