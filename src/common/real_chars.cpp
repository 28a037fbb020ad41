#include "common/real_chars.hpp"

#include <system_error>

#include "common/real_chars_portable.hpp"
#include "common/seventeen_digits.hpp"

namespace orbigon {

#if defined(__cpp_lib_to_chars)

char* WriteReal17(char* out, double value) {
  if (char* end = WriteModerateReal17(out, value)) return end;
  return std::to_chars(out, out + kRealTextCapacity, value, std::chars_format::general, 17).ptr;
}

char* WriteScientific(char* out, double value, int decimals) {
  return std::to_chars(out, out + kRealTextCapacity, value, std::chars_format::scientific, decimals)
      .ptr;
}

std::from_chars_result ReadReal(const char* first, const char* last, double& value) {
  // std::from_chars also reads "inf" and "nan"; a number here starts with a digit or a
  // point after its sign.
  const char* mantissa = first != last && *first == '-' ? first + 1 : first;
  if (mantissa == last || !(*mantissa == '.' || (*mantissa >= '0' && *mantissa <= '9'))) {
    return {first, std::errc::invalid_argument};
  }
  return std::from_chars(first, last, value, std::chars_format::general);
}

#else

char* WriteReal17(char* out, double value) {
  if (char* end = WriteModerateReal17(out, value)) return end;
  return portable_real_chars::WriteReal17(out, value);
}

char* WriteScientific(char* out, double value, int decimals) {
  return portable_real_chars::WriteScientific(out, value, decimals);
}

std::from_chars_result ReadReal(const char* first, const char* last, double& value) {
  return portable_real_chars::ReadReal(first, last, value);
}

#endif

}  // namespace orbigon
