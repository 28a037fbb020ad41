// The state of one satellite in the inertial frame.
#pragma once

#include <array>

namespace orbigon::orbit {

// Position x, y, z in km, then velocity x, y, z in km/s, in the geocentric equatorial
// inertial frame (z toward the north pole, x toward the equinox of the sidereal time).
using StateVector = std::array<double, 6>;

}  // namespace orbigon::orbit
