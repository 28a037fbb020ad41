// Rounding to whole numbers shared by the captions and the sequential file's whole-number items.
#pragma once

#include <cmath>

namespace orbigon {

// x to the nearest whole number, a half going to the even neighbour, whatever the
// floating-point rounding mode. Infinities and NaN come back as they are.
inline double RoundHalfToEven(double x) {
  const double below = std::floor(x);
  const double rest = x - below;  // exact for every finite x
  if (rest < 0.5) return below;
  if (rest > 0.5) return below + 1;
  return std::fmod(below, 2) == 0 ? below : below + 1;
}

}  // namespace orbigon
