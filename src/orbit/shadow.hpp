// The Earth's shadow: how much of the Sun a satellite sees.
#pragma once

#include <array>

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

}  // namespace orbigon::orbit
