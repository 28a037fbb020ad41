#include "orbit/shadow.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/constants.hpp"

namespace orbigon::orbit {

double SunlitFraction(const std::array<double, 3>& satellite_km,
                      const std::array<double, 3>& sun_km) {
  const std::array<double, 3> toSun = {sun_km[0] - satellite_km[0], sun_km[1] - satellite_km[1],
                                       sun_km[2] - satellite_km[2]};
  const double sunDistance = std::hypot(toSun[0], toSun[1], toSun[2]);
  const double earthDistance = std::hypot(satellite_km[0], satellite_km[1], satellite_km[2]);
  // Inside the Earth's sphere there is no disc to speak of: no sunlight.
  if (earthDistance <= EarthRadius) return 0;

  const double a = std::asin(SunRadius / sunDistance);
  const double b = std::asin(EarthRadius / earthDistance);
  const double cosC =
      -(satellite_km[0] * toSun[0] + satellite_km[1] * toSun[1] + satellite_km[2] * toSun[2]) /
      (earthDistance * sunDistance);
  const double c = std::acos(std::clamp(cosC, -1.0, 1.0));

  if (c >= a + b) return 1;  // the discs do not touch
  if (c <= b - a) return 0;  // the Earth covers the whole Sun
  const double sunArea = std::numbers::pi * a * a;
  if (c <= a - b) return 1 - std::numbers::pi * b * b / sunArea;  // the Earth inside the Sun's disc

  const double x = (c * c + a * a - b * b) / (2 * c);
  const double y = std::sqrt(std::max(a * a - x * x, 0.0));
  const double covered = a * a * std::acos(std::clamp(x / a, -1.0, 1.0)) +
                         b * b * std::acos(std::clamp((c - x) / b, -1.0, 1.0)) - c * y;
  return std::clamp(1 - covered / sunArea, 0.0, 1.0);
}

}  // namespace orbigon::orbit
