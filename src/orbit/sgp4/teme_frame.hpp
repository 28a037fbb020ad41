// From SGP4's TEME frame to the program's inertial frame.
#pragma once

#include "orbit/sgp4/sgp4.hpp"
#include "orbit/state_vector.hpp"

namespace orbigon::orbit {

// The TEME state (true equator, mean equinox) in the program's inertial frame (true equator,
// true equinox, the x axis of the apparent sidereal time): position and velocity turned
// about z by the equation of the equinoxes `equationOfEquinoxes_rad` (apparent less mean
// sidereal time), so that x' = x cos(E) - y sin(E), y' = x sin(E) + y cos(E), z' = z.
// Turning the result by the apparent sidereal time gives the same Earth-fixed position as
// turning the TEME state by the mean sidereal time.
StateVector TemeToTrueEquinox(const TemeState& teme, double equationOfEquinoxes_rad);

}  // namespace orbigon::orbit
