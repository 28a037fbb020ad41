// "%.17g" for doubles of moderate size, exactly, by 64- and 128-bit integer arithmetic:
// several times faster than the general algorithms, which handle every other value.
#pragma once

namespace orbigon {

// Writes `value` as "%.17g" does when 1e-7 <= |value| < 1e16 and returns the end of the
// text (no terminating NUL; `out` has room for kRealTextCapacity characters, of which up
// to 34 may be written); returns nullptr, writing nothing, for any other value (zero,
// tiny, huge, subnormal, non-finite).
char* WriteModerateReal17(char* out, double value);

}  // namespace orbigon
