// Shared pieces of the orbit tests: the sample orbits, an analytic two-body reference,
// and the J2 potential.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/constants.hpp"
#include "orbit/elements_to_state.hpp"
#include "orbit/satellite_table.hpp"
#include "orbit/state_vector.hpp"

namespace orbigon::orbit::testing {

inline constexpr double kDeg = kRadiansPerDegree;
// The one-minute display steps of a day, with the loop's initial guess and tolerance.
inline constexpr double kDisplayStep_s = 60.0;
inline constexpr int kStepsPerDay = 1440;
inline constexpr double kInitialGuess_s = 30.0;
inline constexpr double kTolerance = 1e-10;

struct NamedOrbit {
  std::string name;
  ElementSet elements;
};

// The satellites of data/FIVESAT.DAT, in file order (angles converted to radians).
inline const std::array<NamedOrbit, 5>& SampleOrbits() {
  static const std::array<NamedOrbit, 5> orbits{{
      {"SpaceStation", {6796.0, 0.0005, 51.64 * kDeg, 90.0 * kDeg, 120.0 * kDeg, 0.0}},
      {"SunSynchronous", {7078.14, 0.001, 98.19 * kDeg, 90.0 * kDeg, 200.0 * kDeg, 30.0 * kDeg}},
      {"Molniya", {26554.0, 0.72, 63.4 * kDeg, 270.0 * kDeg, 60.0 * kDeg, 180.0 * kDeg}},
      {"Navigation", {26560.0, 0.005, 55.0 * kDeg, 0.0, 300.0 * kDeg, 45.0 * kDeg}},
      {"Geostationary", {42164.17, 0.0002, 0.05 * kDeg, 0.0, 0.0, 75.0 * kDeg}},
  }};
  return orbits;
}

inline StateVector StateOf(const ElementSet& elements) {
  const std::optional<StateVector> state = ElementsToState(elements);
  if (!state) throw std::logic_error("test orbit has no state");
  return *state;
}

inline double Norm3(double x, double y, double z) {
  return std::sqrt(x * x + y * y + z * z);
}
inline double PositionDistance(const StateVector& a, const StateVector& b) {
  return Norm3(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// Position and velocity from elements by the perifocal route: r and v in the orbit
// plane, turned by Rz(Omega) Rx(i) Rz(omega). Written independently of ElementsToState.
inline StateVector PerifocalState(const ElementSet& el, double mu = EarthGravParameter) {
  const double p = el.semimajorAxis * (1.0 - el.eccentricity * el.eccentricity);
  const double nu = el.trueAnomaly;
  const double r = p / (1.0 + el.eccentricity * std::cos(nu));
  const double vScale = std::sqrt(mu / p);
  const std::array<double, 3> rp{r * std::cos(nu), r * std::sin(nu), 0.0};
  const std::array<double, 3> vp{-vScale * std::sin(nu), vScale * (el.eccentricity + std::cos(nu)),
                                 0.0};
  const double cO = std::cos(el.rightAscension), sO = std::sin(el.rightAscension);
  const double ci = std::cos(el.inclination), si = std::sin(el.inclination);
  const double cw = std::cos(el.argumentOfPerigee), sw = std::sin(el.argumentOfPerigee);
  // Columns of the rotation: the perifocal P and Q axes in the inertial frame.
  const std::array<double, 3> P{cO * cw - sO * sw * ci, sO * cw + cO * sw * ci, sw * si};
  const std::array<double, 3> Q{-cO * sw - sO * cw * ci, -sO * sw + cO * cw * ci, cw * si};
  StateVector s{};
  for (int i = 0; i < 3; ++i) {
    s[i] = P[i] * rp[0] + Q[i] * rp[1];
    s[i + 3] = P[i] * vp[0] + Q[i] * vp[1];
  }
  return s;
}

// The elliptic two-body state a time dt_s after the epoch of `el`: Kepler's equation
// solved by Newton's method, then the perifocal route.
inline StateVector KeplerState(ElementSet el, double dt_s, double mu = EarthGravParameter) {
  const double a = el.semimajorAxis, e = el.eccentricity;
  const double nu0 = el.trueAnomaly;
  const double E0 = 2.0 * std::atan(std::sqrt((1.0 - e) / (1.0 + e)) * std::tan(nu0 / 2.0));
  const double M = E0 - e * std::sin(E0) + std::sqrt(mu / (a * a * a)) * dt_s;
  double E = M;
  for (int i = 0; i < 50; ++i) E -= (E - e * std::sin(E) - M) / (1.0 - e * std::cos(E));
  el.trueAnomaly = 2.0 * std::atan2(std::sqrt(1.0 + e) * std::sin(E / 2.0),
                                    std::sqrt(1.0 - e) * std::cos(E / 2.0));
  return PerifocalState(el, mu);
}

// Energy per unit mass under central gravity plus J2, km^2/s^2:
// v^2/2 - mu/r + mu J2 Re^2 (3 z^2/r^2 - 1) / (2 r^3).
inline double J2Energy(const StateVector& s) {
  const double r = Norm3(s[0], s[1], s[2]);
  const double v2 = s[3] * s[3] + s[4] * s[4] + s[5] * s[5];
  const double mu = EarthGravParameter;
  return 0.5 * v2 - mu / r +
         mu * J2 * EarthRadius * EarthRadius * (3.0 * s[2] * s[2] / (r * r) - 1.0) /
             (2.0 * r * r * r);
}

// The polar component of the angular momentum, km^2/s.
inline double PolarAngularMomentum(const StateVector& s) {
  return s[0] * s[4] - s[1] * s[3];
}

}  // namespace orbigon::orbit::testing
