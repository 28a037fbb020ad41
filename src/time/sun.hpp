// The Sun as seen from the Earth's centre.
#pragma once

#include <array>
#include <cmath>

#include "time/sidereal_time.hpp"

namespace orbigon::time {

inline constexpr double kAstronomicalUnit_km = 149597870.7;

// Geocentric apparent position of the Sun, km, at Julian date `jd`, in the inertial frame of
// the state vectors: the true equator and equinox of date, x toward the equinox from which
// GreenwichSiderealTime counts. The low-precision solar theory of J. Meeus, Astronomical
// Algorithms, chapter 25: the geometric mean longitude, the mean anomaly, the equation of
// the centre and the radius vector, the aberration -20.4898" / R, plus the displacement of
// the Earth's centre from the Earth-Moon barycentre; the nutation in longitude and the true
// obliquity are those of the sidereal time, so that the Sun and the Earth's rotation share
// one equinox. Within 0.009 degree in direction and 6e-5 au in distance of ERFA's apparent
// Sun from 1900 to 2100. The time argument is taken as it is (the difference between Universal and
// Terrestrial Time moves the Sun by less than 0.003 degree up to 2100).
std::array<double, 3> SunPosition(double jd);

// The same at the instant of `terms` (EquinoxTermsAt(jd)), which the equation of the
// equinoxes of that instant shares.
std::array<double, 3> SunPosition(const EquinoxTerms& terms);

// The Sun between exact positions: SunPosition at the whole multiples of
// kSunNodeInterval_s seconds after an epoch, joined by straight lines. Within
// kSunNodeError_km of SunPosition at every instant: a chord of a curve h long in time
// strays from it by at most h^2 / 8 times the curve's acceleration, which in this theory
// stays below 7.5e-6 km/s^2 (the Sun's about the Earth 6.8e-6 at perihelion, the radius'
// and the longitude's changes 3.4e-7, the Earth's turn about the Earth-Moon barycentre
// and the nutation below 1e-8): 12.2 km for an hour, well within the 50 km declared.
inline constexpr double kSunNodeInterval_s = 3600;
inline constexpr double kSunNodeError_km = 50;

class SunBetweenNodes {
 public:
  explicit SunBetweenNodes(double epochJd) : epochJd_(epochJd) {}
  // Near the Sun `time_s` seconds after the epoch; the nodes it needs are made once each
  // while time runs forward.
  std::array<double, 3> At(double time_s) {
    const double f = Between(time_s);
    return {before_[0] + f * (after_[0] - before_[0]), before_[1] + f * (after_[1] - before_[1]),
            before_[2] + f * (after_[2] - before_[2])};
  }

  // The nodes about `time_s` made `before` and `after` it, and its fraction of the way
  // from one to the other, by which At takes the straight line between them.
  double Between(double time_s) {
    const double nodes = time_s / kSunNodeInterval_s;
    // The floor of `nodes` is the last node while it lies before the next one.
    if (!(made_ && node_ <= nodes && nodes < node_ + 1)) MakeNodes(std::floor(nodes));
    return nodes - node_;
  }
  const std::array<double, 3>& before() const { return before_; }
  const std::array<double, 3>& after() const { return after_; }
  double node() const { return node_; }  // the whole intervals from the epoch to `before`

 private:
  std::array<double, 3> Node(double node) const;
  void MakeNodes(double node);

  double epochJd_;
  double node_ = 0;  // the node at or before the last time asked, once made_
  bool made_ = false;
  std::array<double, 3> before_{}, after_{};
};

}  // namespace orbigon::time
