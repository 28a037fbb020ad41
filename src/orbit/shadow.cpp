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

NearSun::NearSun(const std::array<double, 3>& near_km, double error)
    : position_km(near_km),
      error_km(error),
      distance_km(
          std::sqrt(near_km[0] * near_km[0] + near_km[1] * near_km[1] + near_km[2] * near_km[2])) {}

double ClearSunlitFraction(const std::array<double, 3>& satellite_km, const NearSun& sun) {
  // The same expression as SunlitFraction's, so the same answer inside the Earth.
  const double earthDistance2 = satellite_km[0] * satellite_km[0] +
                                satellite_km[1] * satellite_km[1] +
                                satellite_km[2] * satellite_km[2];
  if (earthDistance2 <= EarthRadius * EarthRadius) return 0;
  // Bounds of |satellite| and |toSun| without square roots: sqrt(x) <= (x / k + k) / 2
  // for every k > 0, close for k near sqrt(x) (here the Earth's radius), and |toSun| <=
  // |sun| + |satellite|.
  const double earthDistance = earthDistance2 * (0.5 / EarthRadius) + 0.5 * EarthRadius;
  const double sunDistance = sun.distance_km + earthDistance;
  // The Sun's error moves dot by |satellite| error and cosines by less than 1.155
  // |satellite| error. Either evaluation rounds dot by a few units in the last place of
  // |satellite| (|toSun| + |satellite|), and cosines by a few of its own, or by up to
  // 2e-10 of it where the satellite is only metres above the ground: the tests below are
  // asked with cosines 1e-9 smaller or larger, their sides squared with room for the
  // rounding of the squares.
  const double margin =
      earthDistance * (2.2 * sun.error_km + 1e-12 * (sunDistance + earthDistance));
  const double sines = SunRadius * EarthRadius;
  // Sunward of the Earth (dot = |satellite|^2 - satellite . sun): dot + margin <= -sines,
  // below cosines - sines whatever cosines is.
  const double sunwardDot = earthDistance2 - (satellite_km[0] * sun.position_km[0] +
                                              satellite_km[1] * sun.position_km[1] +
                                              satellite_km[2] * sun.position_km[2]);
  if (sunwardDot + margin + sines <= 0) return 1;

  // Else every test is made, so that the satellites' tests overlap in time; only the
  // answer is chosen at the end.
  const double earthExcess2 = earthDistance2 - EarthRadius * EarthRadius;

  const std::array<double, 3> toSun = {sun.position_km[0] - satellite_km[0],
                                       sun.position_km[1] - satellite_km[1],
                                       sun.position_km[2] - satellite_km[2]};
  const double sunDistance2 = toSun[0] * toSun[0] + toSun[1] * toSun[1] + toSun[2] * toSun[2];
  // Within a few metres of the ground the difference earthExcess2 loses too many digits
  // for the margins below; every Sun within the error must be at least two of its radii
  // away.
  const double reach = 2 * SunRadius + sun.error_km;
  const bool bounded = (earthExcess2 >= 1e-6 * earthDistance2) & (sunDistance2 > reach * reach) &
                       (sun.error_km >= 0);

  const double dot =
      -(satellite_km[0] * toSun[0] + satellite_km[1] * toSun[1] + satellite_km[2] * toSun[2]);
  // The square of SunlitFraction's cosines, no square root needed.
  const double cosines2 = (sunDistance2 - SunRadius * SunRadius) * earthExcess2;
  // dot + margin <= (1 - 1e-9) cosines - sines.
  const double sunlitSide = dot + margin + sines;
  const bool sunlit =
      bounded & ((sunlitSide <= 0) | (sunlitSide * sunlitSide <= cosines2 * (1 - 3e-9)));
  // The Earth looks larger than the Sun for every Sun within the error: (|toSun| -
  // error)^2 >= |toSun|^2 - 2 error |toSun|.
  const bool earthLooksLarger =
      EarthRadius * EarthRadius * (sunDistance2 - 2 * sun.error_km * sunDistance) * (1 - 1e-12) >=
      SunRadius * SunRadius * earthDistance2;
  // dot - margin >= (1 + 1e-9) cosines + sines.
  const double umbraSide = dot - margin - sines;
  const bool umbra = bounded & earthLooksLarger & (umbraSide >= 0) &
                     (umbraSide * umbraSide >= cosines2 * (1 + 3e-9));
  return sunlit ? 1.0 : umbra ? 0.0 : kUnclearSunlit;
}

}  // namespace orbigon::orbit
