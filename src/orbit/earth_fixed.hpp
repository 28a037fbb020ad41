// From the inertial frame to the frame that turns with the Earth, in Earth radii.
#pragma once

#include <array>
#include <cmath>

#include "common/constants.hpp"
#include "orbit/state_vector.hpp"

namespace orbigon::orbit {

// The cosine and sine of the sidereal angle: one turn serves every position of an instant.
struct EarthTurn {
  double cos = 1, sin = 0;
};

inline EarthTurn EarthTurnBy(double theta_rad) {
  return {std::cos(theta_rad), std::sin(theta_rad)};
}

// `turn` made EarthTurnBy(theta_rad) in place. With the GNU C library, whose sincos the
// compiler makes of the two calls above, it writes them where they belong: a copy of the
// pair would read both at once, before the stores of the two have retired.
inline void TurnEarthBy(EarthTurn& turn, double theta_rad) {
#if defined(__GLIBC__)
  ::sincos(theta_rad, &turn.sin, &turn.cos);
#else
  turn.cos = std::cos(theta_rad);
  turn.sin = std::sin(theta_rad);
#endif
}

// The inertial position `position_km` turned about the polar axis by the sidereal angle of
// `turn`, in Earth radii: axis 1 toward latitude 0 / longitude 0, axis 2 toward 90 degrees
// east, axis 3 north.
inline std::array<double, 3> EarthFixedPosition(const std::array<double, 3>& position_km,
                                                const EarthTurn& turn) {
  const double c = turn.cos;
  const double s = turn.sin;
  const double x = position_km[0];
  const double y = position_km[1];
  const double z = position_km[2];
  return {(x * c + y * s) / EarthRadius, (y * c - x * s) / EarthRadius, z / EarthRadius};
}

// As above, for the sidereal angle `theta_rad`.
inline std::array<double, 3> EarthFixedPosition(const std::array<double, 3>& position_km,
                                                double theta_rad) {
  return EarthFixedPosition(position_km, EarthTurnBy(theta_rad));
}

// The position of `state` (km, inertial) in Earth radii in the frame that turns with the
// Earth, as above.
inline std::array<double, 3> EarthFixedPosition(const StateVector& state, const EarthTurn& turn) {
  return EarthFixedPosition(std::array<double, 3>{state[0], state[1], state[2]}, turn);
}

inline std::array<double, 3> EarthFixedPosition(const StateVector& state, double theta_rad) {
  return EarthFixedPosition(state, EarthTurnBy(theta_rad));
}

// A state in the frame that turns with the Earth, in km and km/s: the position and the
// velocity relative to the turning Earth.
struct EarthFixedState {
  std::array<double, 3> position_km;
  std::array<double, 3> velocity_km_s;
};

// The inertial `state` turned by the sidereal angle of `turn`, in a frame that turns at
// `rate_rad_s` about the polar axis: r' = R r and v' = R v - w x r', with R as above and
// w = (0, 0, rate).
inline EarthFixedState TurnToEarthFixed(const StateVector& state, const EarthTurn& turn,
                                        double rate_rad_s) {
  const double c = turn.cos;
  const double s = turn.sin;
  const double x = state[0] * c + state[1] * s;
  const double y = state[1] * c - state[0] * s;
  return {{x, y, state[2]},
          {state[3] * c + state[4] * s + rate_rad_s * y,
           state[4] * c - state[3] * s - rate_rad_s * x, state[5]}};
}

}  // namespace orbigon::orbit
