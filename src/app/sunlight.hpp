// Sunlight on the satellites: the shadow of each position and the colour it is marked in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "display/marker.hpp"
#include "orbit/shadow.hpp"
#include "orbit/state_vector.hpp"
#include "time/sun.hpp"

namespace orbigon::app {

// The Sun of one instant as the satellites' shadows need it: its exact position, or one
// near it (within `error_km`) with the exact one made only when a satellite's shadow
// cannot be told without it, once for all the satellites. Either way each share that
// SunlitFraction gives is the one of the exact Sun, to the bit: the share of the Sun's
// disc that the satellite of a state sees, both in the inertial frame.
class InstantSun {
 public:
  InstantSun() = default;
  explicit InstantSun(const std::array<double, 3>& exact_km) : exact_km_(exact_km) {}
  // The Sun at Julian date `jd`, within `error_km` of `near_km`.
  InstantSun(double jd, const std::array<double, 3>& near_km, double error_km)
      : jd_(jd), near_(orbit::NearSun(near_km, error_km)) {}

  double SunlitFraction(const orbit::StateVector& state) const {
    const std::array<double, 3> position = {state[0], state[1], state[2]};
    if (!exact_km_) {
      const double clear =
          near_ ? orbit::ClearSunlitFraction(position, *near_) : orbit::kUnclearSunlit;
      if (clear >= 0) return clear;
      exact_km_ = time::SunPosition(jd_);
    }
    return orbit::SunlitFraction(position, *exact_km_);
  }

 private:
  double jd_ = 0;
  std::optional<orbit::NearSun> near_;
  mutable std::optional<std::array<double, 3>> exact_km_;
};

// The satellite's own `colour` in full sunlight or without --sun (`showSun`); its eclipsed
// colour while the Earth hides any of the Sun from it.
inline std::int16_t MarkerColour(bool showSun, std::int16_t colour, double sunlit) {
  return showSun && sunlit < 1 ? display::EclipsedColour(colour) : colour;
}

}  // namespace orbigon::app
