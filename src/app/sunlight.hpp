// Sunlight on the satellites: the shadow of each position and the colour it is marked in.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "display/marker.hpp"
#include "orbit/shadow.hpp"
#include "orbit/state_vector.hpp"
#include "time/sun.hpp"

namespace orbigon::app {

// A stretch of time about an instant over which a satellite is shown to keep its share
// of the Sun, full sunlight or none (no stretch at first).
struct SettledShadow {
  double from_s = 0;
  double span_s = -1;
  double fraction = 1;
  bool Covers(double time_s) const { return std::abs(time_s - from_s) <= span_s; }
};

// The Sun of one instant as the satellites' shadows need it: its exact position, or one
// near it (within `error_km`) with the exact one made only when a satellite's shadow
// cannot be told without it, once for all the satellites. Either way each share that
// SunlitFraction gives is the one of the exact Sun, to the bit: the share of the Sun's
// disc that the satellite of a state sees, both in the inertial frame. The near Sun and
// its shadow cones are made when a satellite first asks for them.
class InstantSun {
 public:
  InstantSun() = default;
  // The exact Sun `exact_km` at `time_s` after the epoch.
  InstantSun(double time_s, const std::array<double, 3>& exact_km)
      : time_s_(time_s),
        near_(std::in_place, exact_km, 0.0),
        cones_(std::in_place, *near_),
        exact_km_(exact_km) {}
  // The Sun `time_s` after the epoch of `nodes`, at Julian date `jd`, taken between the
  // nodes; the instant must not outlive `nodes`.
  InstantSun(double jd, time::SunBetweenNodes& nodes, double time_s)
      : jd_(jd), time_s_(time_s), nodes_(&nodes) {}

  double SunlitFraction(const orbit::StateVector& state) const {
    const std::array<double, 3> position = {state[0], state[1], state[2]};
    const double inCones = Cones().Fraction(position);
    return inCones >= 0 ? inCones : Undecided(position);
  }

  // The same for a satellite that follows the integrated force model, with `settled` the
  // share it was last shown to keep over a stretch of time: that share without a look
  // while the stretch covers the instant; otherwise, where the satellite is found in full
  // sunlight or in the umbra at least `minimumHeight_km` above the ground, the stretch is
  // made anew about this instant.
  double SunlitFraction(const orbit::StateVector& state, SettledShadow& settled,
                        double minimumHeight_km) const {
    if (settled.Covers(time_s_)) return settled.fraction;
    const std::array<double, 3> position = {state[0], state[1], state[2]};
    const orbit::ShadowCones& cones = Cones();
    const double inCones = cones.Fraction(position);
    if (inCones < 0) return Undecided(position);
    const double high = EarthRadius + minimumHeight_km;
    const double r2 =
        position[0] * position[0] + position[1] * position[1] + position[2] * position[2];
    if (r2 > high * high) settled = {time_s_, cones.SettledSpan_s(state, inCones), inCones};
    return inCones;
  }

 private:
  const orbit::ShadowCones& Cones() const {
    if (!cones_) {
      near_.emplace(nodes_->At(time_s_), time::kSunNodeError_km);
      cones_.emplace(*near_);
    }
    return *cones_;
  }

  // Near either cone: the near Sun's tighter test, then the exact Sun.
  double Undecided(const std::array<double, 3>& position) const {
    if (!exact_km_) {
      const double clear = orbit::ClearSunlitFraction(position, *near_);
      if (clear >= 0) return clear;
      exact_km_ = time::SunPosition(jd_);
    }
    return orbit::SunlitFraction(position, *exact_km_);
  }

  double jd_ = 0;
  double time_s_ = 0;
  time::SunBetweenNodes* nodes_ = nullptr;
  mutable std::optional<orbit::NearSun> near_;
  mutable std::optional<orbit::ShadowCones> cones_;
  mutable std::optional<std::array<double, 3>> exact_km_;
};

// The satellite's own `colour` in full sunlight or without --sun (`showSun`); its eclipsed
// colour while the Earth hides any of the Sun from it.
inline std::int16_t MarkerColour(bool showSun, std::int16_t colour, double sunlit) {
  return showSun && sunlit < 1 ? display::EclipsedColour(colour) : colour;
}

}  // namespace orbigon::app
