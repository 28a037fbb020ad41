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

}  // namespace orbigon::orbit
