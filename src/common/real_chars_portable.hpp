// The implementation of real_chars.hpp for standard libraries without floating-point
// std::to_chars and std::from_chars (libc++ 13, as emscripten ships it): fast_float for
// reading, snprintf for writing. Compiled on every build, so that its tests compare it
// with the standard library's on the same inputs.
#pragma once

#include <charconv>

namespace orbigon::portable_real_chars {

char* WriteReal17(char* out, double value);
char* WriteScientific(char* out, double value, int decimals);
std::from_chars_result ReadReal(const char* first, const char* last, double& value);

}  // namespace orbigon::portable_real_chars
