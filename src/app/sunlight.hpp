// Sunlight on the satellites: the shadow of each position and the colour it is marked in.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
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

// The Sun between its nodes and the shadow cones about it: the cones' sizes and the nodes'
// directions are made once a node; at each instant only the line from the Sun, the
// straight line between the nodes' directions, brought back to unit length.
class ShadowsBetweenNodes {
 public:
  explicit ShadowsBetweenNodes(double epochJd) : nodes_(epochJd) {}

  time::SunBetweenNodes& nodes() { return nodes_; }

  // The cones at `time_s` after the epoch, for the Sun within kSunNodeError_km of the
  // near one; kept until the next call.
  const orbit::ShadowCones& ConesAt(double time_s);

 private:
  void MakeSizes();

  time::SunBetweenNodes nodes_;
  double node_ = std::numeric_limits<double>::quiet_NaN();  // the node made for
  std::array<double, 3> before_{}, after_{};                // unit, away from the Sun
  orbit::ShadowCones cones_{{1, 0, 0}, orbit::ShadowConeSizes(0, 0, 0, 0)};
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
        exactCones_(std::in_place, *near_),
        exact_km_(exact_km) {}
  // The Sun `time_s` after the epoch of `shadows`, at Julian date `jd`, taken between the
  // nodes; the instant must not outlive `shadows` or its next instant.
  InstantSun(double jd, ShadowsBetweenNodes& shadows, double time_s)
      : jd_(jd), time_s_(time_s), shadows_(&shadows) {}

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
    if (exactCones_) return *exactCones_;
    if (!cones_) cones_ = &shadows_->ConesAt(time_s_);
    return *cones_;
  }

  // Near either cone: the near Sun's tighter test, then the exact Sun.
  double Undecided(const std::array<double, 3>& position) const {
    if (!exact_km_) {
      if (!near_) near_.emplace(shadows_->nodes().At(time_s_), time::kSunNodeError_km);
      const double clear = orbit::ClearSunlitFraction(position, *near_);
      if (clear >= 0) return clear;
      exact_km_ = time::SunPosition(jd_);
    }
    return orbit::SunlitFraction(position, *exact_km_);
  }

  double jd_ = 0;
  double time_s_ = 0;
  ShadowsBetweenNodes* shadows_ = nullptr;
  mutable std::optional<orbit::NearSun> near_;
  std::optional<orbit::ShadowCones> exactCones_;
  mutable const orbit::ShadowCones* cones_ = nullptr;
  mutable std::optional<std::array<double, 3>> exact_km_;
};

}  // namespace orbigon::app

namespace orbigon::app {

inline const orbit::ShadowCones& ShadowsBetweenNodes::ConesAt(double time_s) {
  const double f = nodes_.Between(time_s);
  if (!(nodes_.node() == node_)) MakeSizes();
  std::array<double, 3> axis = {before_[0] + f * (after_[0] - before_[0]),
                                before_[1] + f * (after_[1] - before_[1]),
                                before_[2] + f * (after_[2] - before_[2])};
  const double length2 = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
  const double scale = 0.5 * (3 - length2);
  axis = {axis[0] * scale, axis[1] * scale, axis[2] * scale};
  cones_.Aim(axis);
  return cones_;
}

// The nodes' directions and the cones' sizes, once a node.
[[gnu::noinline]] inline void ShadowsBetweenNodes::MakeSizes() {
  const std::array<double, 3>& b = nodes_.before();
  const std::array<double, 3>& a = nodes_.after();
  const double bDistance = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  const double aDistance = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  before_ = {-b[0] / bDistance, -b[1] / bDistance, -b[2] / bDistance};
  after_ = {-a[0] / aDistance, -a[1] / aDistance, -a[2] / aDistance};
  const double apart2 = (after_[0] - before_[0]) * (after_[0] - before_[0]) +
                        (after_[1] - before_[1]) * (after_[1] - before_[1]) +
                        (after_[2] - before_[2]) * (after_[2] - before_[2]);
  const double nearer = std::min(bDistance, aDistance);
  // The straight line between the nodes comes no nearer the Earth than cos(angle / 2) =
  // sqrt(1 - apart^2 / 4) > 1 - apart^2 / 4 of the nearer node. The straight line between
  // their directions turns from the direction of the point at the same fraction of the
  // line between the nodes by less than |distance ratio - 1| apart; and the direction
  // brought back to unit length by one Newton step stays within 1e-12 of it for nodes
  // less than 3e-3 rad apart (the Sun's are 7e-4 rad an hour), else the cones decide
  // nothing.
  const double turn = apart2 <= 1e-5 ? std::abs(aDistance - bDistance) / nearer * std::sqrt(apart2)
                                     : std::numeric_limits<double>::infinity();
  cones_ = orbit::ShadowCones(cones_.axis(), orbit::ShadowConeSizes(nearer * (1 - apart2 / 4),
                                                                    std::max(bDistance, aDistance),
                                                                    time::kSunNodeError_km, turn));
  node_ = nodes_.node();
}

}  // namespace orbigon::app
