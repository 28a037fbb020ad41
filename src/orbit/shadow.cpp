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
  const double sunDistance2 = toSun[0] * toSun[0] + toSun[1] * toSun[1] + toSun[2] * toSun[2];
  const double earthDistance2 = satellite_km[0] * satellite_km[0] +
                                satellite_km[1] * satellite_km[1] +
                                satellite_km[2] * satellite_km[2];
  // Inside the Earth's sphere there is no disc to speak of: no sunlight.
  if (earthDistance2 <= EarthRadius * EarthRadius) return 0;

  // With sin a = SunRadius / |toSun| and sin b = EarthRadius / |satellite|, the discs are
  // apart when c >= a + b, that is cos c <= cos a cos b - sin a sin b, and the Earth covers
  // the Sun when c <= b - a. Both tests, multiplied by |toSun| |satellite|, need one square
  // root and no trigonometric function; only the penumbra needs the angles themselves.
  const double dot =
      -(satellite_km[0] * toSun[0] + satellite_km[1] * toSun[1] + satellite_km[2] * toSun[2]);
  const double cosines = std::sqrt((sunDistance2 - SunRadius * SunRadius) *
                                   (earthDistance2 - EarthRadius * EarthRadius));
  const double sines = SunRadius * EarthRadius;
  if (dot <= cosines - sines) return 1;
  const bool earthLooksLarger =
      EarthRadius * EarthRadius * sunDistance2 >= SunRadius * SunRadius * earthDistance2;
  if (earthLooksLarger && dot >= cosines + sines) return 0;

  const double sunDistance = std::sqrt(sunDistance2);
  const double earthDistance = std::sqrt(earthDistance2);
  const double a = std::asin(SunRadius / sunDistance);
  const double b = std::asin(EarthRadius / earthDistance);
  const double c = std::acos(std::clamp(dot / (sunDistance * earthDistance), -1.0, 1.0));
  if (c >= a + b) return 1;  // the discs do not touch
  if (c <= b - a) return 0;  // the Earth covers the whole Sun
  const double sunArea = std::numbers::pi * a * a;
  if (c <= a - b) return 1 - std::numbers::pi * b * b / sunArea;  // the Earth within the Sun

  const double x = (c * c + a * a - b * b) / (2 * c);
  const double y = std::sqrt(std::max(a * a - x * x, 0.0));
  const double covered = a * a * std::acos(std::clamp(x / a, -1.0, 1.0)) +
                         b * b * std::acos(std::clamp((c - x) / b, -1.0, 1.0)) - c * y;
  return std::clamp(1 - covered / sunArea, 0.0, 1.0);
}

}  // namespace orbigon::orbit
