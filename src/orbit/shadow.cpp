#include "orbit/shadow.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/constants.hpp"
#include "orbit/orbit_derivative.hpp"

namespace orbigon::orbit {

double SunlitFraction(const std::array<double, 3>& satellite_km,
                      const std::array<double, 3>& sun_km) {
  const std::array<double, 3> toSun = {sun_km[0] - satellite_km[0], sun_km[1] - satellite_km[1],
                                       sun_km[2] - satellite_km[2]};
  const double sunDistance2 = toSun[0] * toSun[0] + toSun[1] * toSun[1] + toSun[2] * toSun[2];
  const double earthDistance2 = satellite_km[0] * satellite_km[0] +
                                satellite_km[1] * satellite_km[1] +
                                satellite_km[2] * satellite_km[2];
  // Inside the Earth's sphere there is no disc to speak of: no sunlight.
  if (earthDistance2 <= EarthRadius * EarthRadius) return 0;

  // With sin a = SunRadius / |toSun| and sin b = EarthRadius / |satellite|, the discs are
  // apart when c >= a + b, that is cos c <= cos a cos b - sin a sin b, and the Earth covers
  // the Sun when c <= b - a. Both tests, multiplied by |toSun| |satellite|, need one square
  // root and no trigonometric function; only the penumbra needs the angles themselves.
  const double dot =
      -(satellite_km[0] * toSun[0] + satellite_km[1] * toSun[1] + satellite_km[2] * toSun[2]);
  const double cosines = std::sqrt((sunDistance2 - SunRadius * SunRadius) *
                                   (earthDistance2 - EarthRadius * EarthRadius));
  const double sines = SunRadius * EarthRadius;
  if (dot <= cosines - sines) return 1;
  const bool earthLooksLarger =
      EarthRadius * EarthRadius * sunDistance2 >= SunRadius * SunRadius * earthDistance2;
  if (earthLooksLarger && dot >= cosines + sines) return 0;

  const double sunDistance = std::sqrt(sunDistance2);
  const double earthDistance = std::sqrt(earthDistance2);
  const double a = std::asin(SunRadius / sunDistance);
  const double b = std::asin(EarthRadius / earthDistance);
  const double c = std::acos(std::clamp(dot / (sunDistance * earthDistance), -1.0, 1.0));
  if (c >= a + b) return 1;  // the discs do not touch
  if (c <= b - a) return 0;  // the Earth covers the whole Sun
  const double sunArea = std::numbers::pi * a * a;
  if (c <= a - b) return 1 - std::numbers::pi * b * b / sunArea;  // the Earth within the Sun

  const double x = (c * c + a * a - b * b) / (2 * c);
  const double y = std::sqrt(std::max(a * a - x * x, 0.0));
  const double covered = a * a * std::acos(std::clamp(x / a, -1.0, 1.0)) +
                         b * b * std::acos(std::clamp((c - x) / b, -1.0, 1.0)) - c * y;
  return std::clamp(1 - covered / sunArea, 0.0, 1.0);
}

double ShadowCones::SettledSpan_s(const StateVector& state, double fraction) const {
  const double r2 = state[0] * state[0] + state[1] * state[1] + state[2] * state[2];
  const double r = std::sqrt(r2);
  const double z = state[0] * axis_[0] + state[1] * axis_[1] + state[2] * axis_[2];
  const ShadowConeSizes& c = sizes_;
  const double rho = std::sqrt(std::max(r2 - z * z, 0.0));
  // In full sunlight: the near part of the widened cone lies within the half-space z >=
  // sunwardLimit, and within the half-space bounded by the cone's tangent plane on the
  // satellite's side, whose distance is (rho - radius) cos(half-angle), cos > 1 - tan^2.
  // In the umbra: the narrowed cone's part beyond its plane is convex, and the distance to
  // its surface is the least of those to the plane and to the cone (its apex lies far
  // beyond reach).
  const double toEdge =
      fraction == 1
          ? std::max(c.sunwardLimit_km - z, (rho - (c.penumbraRadius_km + z * c.penumbraSlope)) *
                                                (1 - c.penumbraSlope * c.penumbraSlope))
          : std::min(z - c.umbraStart_km, (c.umbraRadius_km - z * c.umbraSlope - rho) *
                                              (1 - c.umbraSlope * c.umbraSlope));
  // Less the rounding of the above, below 1e-7 r.
  const double clearance =
      std::min(toEdge, 0.5 * (ShadowConeSizes::kConeReach_km - r)) - (1e-3 + 1e-7 * r);
  // The change of the cones' size with the Sun's distance moves them also near the Earth's
  // centre, by less than 1e-6 km/s.
  const double closing = SpeedBound(state) + kSunTurnRate_rad_s * (r + 2 * clearance) + 1e-6;
  // How long the satellite surely stays above the Earth's sphere grown by the margin:
  // there r'' = (v^2 - r'^2) / r + a . r / r >= -|a| >= -G, G = mu (1 + 3 J2) / floor^2
  // (the J2 term of the acceleration is at most 3 J2 mu Re^2 / r^4), so r(t) >= r - |r'| t
  // - G t^2 / 2, before or after.
  const double floor = c.clearOfEarth_km;
  const double g = EarthGravParameter * (1 + 3 * J2) / (floor * floor);
  const double radialSpeed =
      std::abs(state[0] * state[3] + state[1] * state[4] + state[2] * state[5]) / r;
  const double aboveGround =
      (std::sqrt(radialSpeed * radialSpeed + 2 * g * (r - floor)) - radialSpeed) / g;
  const double span = std::min(clearance / closing, aboveGround);
  return c.usable && (fraction == 1 || fraction == 0) && span > 0 ? span : 0;
}

}  // namespace orbigon::orbit
