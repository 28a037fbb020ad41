// The force model: central gravity plus the Earth's oblateness (J2).
#pragma once

#include <cmath>

#include "orbit/state_vector.hpp"

namespace orbigon::orbit {

// -3 J2 Re^2 in km^2 (J2 = 0.00108263, Re = 6378.14 km), held as the one constant that
// enters the formula so that every build evaluates the same bits.
inline constexpr double kJ2Factor_km2 = -132126.34083029625;
inline constexpr double kNegativeGravParameter = -398600.5;  // -mu, km^3/s^2

// Fills `dydt` with the time derivative of `y`: velocity (km/s) then acceleration
// (km/s^2),
//   x'' = -mu x / r^3 (1 - 1.5 J2 (Re/r)^2 (5 z^2/r^2 - 1)), y'' likewise,
//   z'' = -mu z / r^3 (1 - 1.5 J2 (Re/r)^2 (5 z^2/r^2 - 3)),
// with the z axis as the Earth's axis of symmetry. `t_s` is unused: the model does not
// depend on time. One division and one square root per call.
//
// At the Earth's centre (r = 0) the accelerations are not finite; the integrator
// detects that and stops there. A non-finite component of `y` always gives a
// non-finite acceleration or velocity.
inline void OrbitDerivative(double /*t_s*/, const StateVector& y, StateVector& dydt) {
  const double z2 = y[2] * y[2];
  const double q = 1.0 / (y[0] * y[0] + y[1] * y[1] + z2);     // 1/r^2
  const double k1 = kJ2Factor_km2 * q;                         // -3 J2 (Re/r)^2
  const double g = std::sqrt(q) * kNegativeGravParameter * q;  // -mu/r^3
  const double c = (2.5 * z2 * q - 0.5) * k1 + 1.0;
  const double a = g * c;
  dydt[0] = y[3];
  dydt[1] = y[4];
  dydt[2] = y[5];
  dydt[3] = y[0] * a;
  dydt[4] = y[1] * a;
  dydt[5] = (c - k1) * y[2] * g;
}

}  // namespace orbigon::orbit
