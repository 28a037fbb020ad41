// The force model: central gravity plus the Earth's oblateness (J2).
#pragma once

#include <array>
#include <cmath>

#include "common/constants.hpp"
#include "orbit/state_vector.hpp"

namespace orbigon::orbit {

// -3 J2 Re^2 in km^2, the one constant of the J2 term that enters the formula, folded at
// compile time so that every build evaluates the same bits.
inline constexpr double kJ2Factor_km2 = -3 * J2 * EarthRadius * EarthRadius;
static_assert(kJ2Factor_km2 == -132126.34083029625, "-3 J2 Re^2 must fold to its known bits");
inline constexpr double kNegativeGravParameter = -EarthGravParameter;  // -mu, km^3/s^2

using Vector3 = std::array<double, 3>;

// The acceleration (km/s^2) at `position` (km) under central gravity plus J2,
//   x'' = -mu x / r^3 (1 - 1.5 J2 (Re/r)^2 (5 z^2/r^2 - 1)), y'' likewise,
//   z'' = -mu z / r^3 (1 - 1.5 J2 (Re/r)^2 (5 z^2/r^2 - 3)),
// with the z axis as the Earth's axis of symmetry. One division and one square root;
// the order of evaluation is part of the model.
//
// At the Earth's centre (r = 0) the result is not finite, and a non-finite component of
// `position` always gives a non-finite result; the integrator relies on both to stop.
inline void OrbitAcceleration(const Vector3& position, Vector3& acceleration) {
  const double z2 = position[2] * position[2];
  const double q = 1.0 / (position[0] * position[0] + position[1] * position[1] + z2);  // 1/r^2
  const double k1 = kJ2Factor_km2 * q;                         // -3 J2 (Re/r)^2
  const double g = std::sqrt(q) * kNegativeGravParameter * q;  // -mu/r^3
  const double c = (2.5 * z2 * q - 0.5) * k1 + 1.0;
  const double a = g * c;
  acceleration[0] = position[0] * a;
  acceleration[1] = position[1] * a;
  acceleration[2] = (c - k1) * position[2] * g;
}

// Fills `dydt` with the time derivative of `y`: its velocity (km/s), then the
// OrbitAcceleration at its position. `t_s` is unused: the model does not depend on time.
inline void OrbitDerivative(double /*t_s*/, const StateVector& y, StateVector& dydt) {
  Vector3 acceleration;
  OrbitAcceleration({y[0], y[1], y[2]}, acceleration);
  dydt = {y[3], y[4], y[5], acceleration[0], acceleration[1], acceleration[2]};
}

// A bound of the speed (km/s) that a satellite in `state` can reach under this model while
// it stays above the Earth's surface (r >= EarthRadius). The model keeps the energy
//   v^2 / 2 + Phi,  Phi = -mu / r (1 - J2 (Re/r)^2 (3 sin^2(latitude) - 1) / 2),
// and |Phi + mu / r| <= mu J2 Re^2 / r^3, so at any later or earlier position above the
// ground v^2 <= v0^2 - 2 mu / r0 + 2 mu J2 Re^2 / r0^3 + 2 mu (1 + J2) / Re. One per cent
// more covers the integrator's departure from the energy. Not finite for a state that is not.
inline double SpeedBound(const StateVector& state) {
  const double r2 = state[0] * state[0] + state[1] * state[1] + state[2] * state[2];
  const double v2 = state[3] * state[3] + state[4] * state[4] + state[5] * state[5];
  const double r = std::sqrt(r2);
  const double bound2 = v2 - 2 * EarthGravParameter / r +
                        2 * EarthGravParameter * J2 * EarthRadius * EarthRadius / (r2 * r) +
                        2 * EarthGravParameter * (1 + J2) / EarthRadius;
  return 1.01 * std::sqrt(bound2);
}

}  // namespace orbigon::orbit
