// Sunlight on the satellites: the shadow of each position and the colour it is marked in.
#pragma once

#include <array>
#include <cstdint>

#include "display/marker.hpp"
#include "orbit/shadow.hpp"
#include "orbit/state_vector.hpp"

namespace orbigon::app {

// The share of the Sun's disc (geocentric position `sun_km`) that the satellite of `state`
// sees; both in the inertial frame.
inline double SunlitFraction(const orbit::StateVector& state, const std::array<double, 3>& sun_km) {
  return orbit::SunlitFraction({state[0], state[1], state[2]}, sun_km);
}

// The satellite's own `colour` in full sunlight or without --sun (`showSun`); its eclipsed
// colour while the Earth hides any of the Sun from it.
inline std::int16_t MarkerColour(bool showSun, std::int16_t colour, double sunlit) {
  return showSun && sunlit < 1 ? display::EclipsedColour(colour) : colour;
}

}  // namespace orbigon::app
