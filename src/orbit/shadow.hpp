// The Earth's shadow: how much of the Sun a satellite sees.
#pragma once

#include <array>
#include <cmath>

#include "common/constants.hpp"

namespace orbigon::orbit {

// The fraction of the Sun's disc that a satellite at geocentric `satellite_km` sees past a
// spherical Earth of radius EarthRadius, the Sun (radius SunRadius) at geocentric `sun_km`,
// both in one frame: 1 in sunlight, 0 in the umbra, between in the penumbra, or below 1
// beyond the umbra's end, where the Earth covers the middle of the Sun's disc. The
// apparent discs' overlap of O. Montenbruck and E. Gill, Satellite Orbits, section 3.4.2:
// with a and b the apparent radii of the Sun and of the Earth and c the angle between their
// centres, the occulted area is a^2 acos(x / a) + b^2 acos((c - x) / b) - c y, with
// x = (c^2 + a^2 - b^2) / (2 c) and y = sqrt(a^2 - x^2).
double SunlitFraction(const std::array<double, 3>& satellite_km,
                      const std::array<double, 3>& sun_km);

// A Sun known only to within `error_km` of `position_km`, for the shadows of satellites.
struct NearSun {
  NearSun(const std::array<double, 3>& near_km, double error_km);
  std::array<double, 3> position_km;
  double error_km;
  double distance_km;  // |position_km|
};

// What SunlitFraction(satellite_km, sun_km) gives for every `sun_km` within the error of
// `sun`, when that is surely 1 (the discs apart) or 0 (the satellite inside the Earth or
// in the umbra): the same value, to the bit, with the Sun known only that well.
// kUnclearSunlit (negative) when the satellite may be in the penumbra (or is so near the
// ground that its rounding is not bounded here) and needs the exact Sun. The two tests of
// SunlitFraction that decide 1 and 0, dot <= cosines - sines and dot >= cosines + sines, each move
// by less than 2.2 |satellite| error_km when the Sun moves by error_km (dot is linear in it,
// cosines grows no faster than |satellite| |toSun| / sqrt(|toSun|^2 - SunRadius^2) < 1.155
// |satellite| times it while the Sun is two of its radii away); they are asked here with
// that margin and a further one for the rounding of either evaluation.
inline constexpr double kUnclearSunlit = -1;
double ClearSunlitFraction(const std::array<double, 3>& satellite_km, const NearSun& sun);

inline NearSun::NearSun(const std::array<double, 3>& near_km, double error)
    : position_km(near_km),
      error_km(error),
      distance_km(
          std::sqrt(near_km[0] * near_km[0] + near_km[1] * near_km[1] + near_km[2] * near_km[2])) {}

inline double ClearSunlitFraction(const std::array<double, 3>& satellite_km, const NearSun& sun) {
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
