// The Earth's shadow: how much of the Sun a satellite sees.
#pragma once

#include <array>
#include <cmath>

#include "common/constants.hpp"
#include "orbit/state_vector.hpp"

namespace orbigon::orbit {

// The fraction of the Sun's disc that a satellite at geocentric `satellite_km` sees past a
// spherical Earth of radius EarthRadius, the Sun (radius SunRadius) at geocentric `sun_km`,
// both in one frame: 1 in sunlight, 0 in the umbra, between in the penumbra, or below 1
// beyond the umbra's end, where the Earth covers the middle of the Sun's disc. The
// apparent discs' overlap of O. Montenbruck and E. Gill, Satellite Orbits, section 3.4.2:
// with a and b the apparent radii of the Sun and of the Earth and c the angle between their
// centres, the occulted area is a^2 acos(x / a) + b^2 acos((c - x) / b) - c y, with
// x = (c^2 + a^2 - b^2) / (2 c) and y = sqrt(a^2 - x^2).
double SunlitFraction(const std::array<double, 3>& satellite_km,
                      const std::array<double, 3>& sun_km);

// A Sun known only to within `error_km` of `position_km`, for the shadows of satellites.
struct NearSun {
  NearSun(const std::array<double, 3>& near_km, double error_km);
  std::array<double, 3> position_km;
  double error_km;
  double distance_km;  // |position_km|
};

// What SunlitFraction(satellite_km, sun_km) gives for every `sun_km` within the error of
// `sun`, when that is surely 1 (the discs apart) or 0 (the satellite inside the Earth or
// in the umbra): the same value, to the bit, with the Sun known only that well.
// kUnclearSunlit (negative) when the satellite may be in the penumbra (or is so near the
// ground that its rounding is not bounded here) and needs the exact Sun. The two tests of
// SunlitFraction that decide 1 and 0, dot <= cosines - sines and dot >= cosines + sines, each move
// by less than 2.2 |satellite| error_km when the Sun moves by error_km (dot is linear in it,
// cosines grows no faster than |satellite| |toSun| / sqrt(|toSun|^2 - SunRadius^2) < 1.155
// |satellite| times it while the Sun is two of its radii away); they are asked here with
// that margin and a further one for the rounding of either evaluation.
inline constexpr double kUnclearSunlit = -1;
double ClearSunlitFraction(const std::array<double, 3>& satellite_km, const NearSun& sun);

inline NearSun::NearSun(const std::array<double, 3>& near_km, double error)
    : position_km(near_km),
      error_km(error),
      distance_km(
          std::sqrt(near_km[0] * near_km[0] + near_km[1] * near_km[1] + near_km[2] * near_km[2])) {}

inline double ClearSunlitFraction(const std::array<double, 3>& satellite_km, const NearSun& sun) {
  // The same expression as SunlitFraction's, so the same answer inside the Earth.
  const double earthDistance2 = satellite_km[0] * satellite_km[0] +
                                satellite_km[1] * satellite_km[1] +
                                satellite_km[2] * satellite_km[2];
  if (earthDistance2 <= EarthRadius * EarthRadius) return 0;
  // Bounds of |satellite| and |toSun| without square roots: sqrt(x) <= (x / k + k) / 2
  // for every k > 0, close for k near sqrt(x) (here the Earth's radius), and |toSun| <=
  // |sun| + |satellite|.
  const double earthDistance = earthDistance2 * (0.5 / EarthRadius) + 0.5 * EarthRadius;
  const double sunDistance = sun.distance_km + earthDistance;
  // The Sun's error moves dot by |satellite| error and cosines by less than 1.155
  // |satellite| error. Either evaluation rounds dot by a few units in the last place of
  // |satellite| (|toSun| + |satellite|), and cosines by a few of its own, or by up to
  // 2e-10 of it where the satellite is only metres above the ground: the tests below are
  // asked with cosines 1e-9 smaller or larger, their sides squared with room for the
  // rounding of the squares.
  const double margin =
      earthDistance * (2.2 * sun.error_km + 1e-12 * (sunDistance + earthDistance));
  const double sines = SunRadius * EarthRadius;
  // Sunward of the Earth (dot = |satellite|^2 - satellite . sun): dot + margin <= -sines,
  // below cosines - sines whatever cosines is.
  const double sunwardDot = earthDistance2 - (satellite_km[0] * sun.position_km[0] +
                                              satellite_km[1] * sun.position_km[1] +
                                              satellite_km[2] * sun.position_km[2]);
  if (sunwardDot + margin + sines <= 0) return 1;

  // Else every test is made, so that the satellites' tests overlap in time; only the
  // answer is chosen at the end.
  const double earthExcess2 = earthDistance2 - EarthRadius * EarthRadius;

  const std::array<double, 3> toSun = {sun.position_km[0] - satellite_km[0],
                                       sun.position_km[1] - satellite_km[1],
                                       sun.position_km[2] - satellite_km[2]};
  const double sunDistance2 = toSun[0] * toSun[0] + toSun[1] * toSun[1] + toSun[2] * toSun[2];
  // Within a few metres of the ground the difference earthExcess2 loses too many digits
  // for the margins below; every Sun within the error must be at least two of its radii
  // away.
  const double reach = 2 * SunRadius + sun.error_km;
  const bool bounded = (earthExcess2 >= 1e-6 * earthDistance2) & (sunDistance2 > reach * reach) &
                       (sun.error_km >= 0);

  const double dot =
      -(satellite_km[0] * toSun[0] + satellite_km[1] * toSun[1] + satellite_km[2] * toSun[2]);
  // The square of SunlitFraction's cosines, no square root needed.
  const double cosines2 = (sunDistance2 - SunRadius * SunRadius) * earthExcess2;
  // dot + margin <= (1 - 1e-9) cosines - sines.
  const double sunlitSide = dot + margin + sines;
  const bool sunlit =
      bounded & ((sunlitSide <= 0) | (sunlitSide * sunlitSide <= cosines2 * (1 - 3e-9)));
  // The Earth looks larger than the Sun for every Sun within the error: (|toSun| -
  // error)^2 >= |toSun|^2 - 2 error |toSun|.
  const bool earthLooksLarger =
      EarthRadius * EarthRadius * (sunDistance2 - 2 * sun.error_km * sunDistance) * (1 - 1e-12) >=
      SunRadius * SunRadius * earthDistance2;
  // dot - margin >= (1 + 1e-9) cosines + sines.
  const double umbraSide = dot - margin - sines;
  const bool umbra = bounded & earthLooksLarger & (umbraSide >= 0) &
                     (umbraSide * umbraSide >= cosines2 * (1 + 3e-9));
  return sunlit ? 1.0 : umbra ? 0.0 : kUnclearSunlit;
}

// The Earth's shadow about a Sun known to within its error, as the cones of its two edges
// about the line from the Sun through the Earth's centre, for satellites within
// kConeReach_km of that centre. With z a position's distance along that line (positive
// away from the Sun) and rho its distance from it, the penumbra lies within the cone
// rho <= Re / cos f + z tan f, sin f = (SunRadius + Re) / |sun|, and no nearer the Sun than
// the plane z = -Re tan f where that cone touches the Earth; the umbra is within the cone
// rho <= Re / cos g - z tan g, sin g = (SunRadius - Re) / |sun|, beyond the plane z = Re
// sin g where it touches the Earth. A satellite clear of the Earth and outside the first
// cone, or sunward of its plane, sees the whole Sun; one inside the Earth, or inside the
// second cone beyond its plane, none of it.
//
// Fraction asks that with the first cone widened and the second narrowed by a margin, for
// every Sun within the error: the error turns the line by at most error / (|sun| - error),
// which moves a point within reach by at most reach times that across and along it, and the
// cones' half-angles are taken for the nearest such Sun; kRounding_km more covers the
// rounding of both this test and SunlitFraction's (rho loses less than 1e-7 km to it near
// either cone, and SunlitFraction's two tests are decided to better than a metre wherever
// the margins leave the satellite that far from both cones and the Earth's surface). The
// bounds hold for Suns between kNearestSun_km and kFarthestSun_km from the Earth's centre
// (the theory's Sun stays within 1.471e8 and 1.521e8 km), known to 1e-4 of that.
struct ShadowConeSizes {
  static constexpr double kConeReach_km = 1e6;
  static constexpr double kNearestSun_km = 1.46e8;
  static constexpr double kFarthestSun_km = 1.53e8;
  static constexpr double kRounding_km = 0.05;

  explicit ShadowConeSizes(const NearSun& sun);
  // For a Sun known to within `error_km` of a point between `nearest_km` and `farthest_km`
  // from the Earth's centre, the cones' line known to within `turn_rad` of that point's
  // direction.
  ShadowConeSizes(double nearest_km, double farthest_km, double error_km, double turn_rad);

  bool usable;
  double margin_km;
  double sunwardLimit_km;  // the plane's z, widened
  double penumbraRadius_km, penumbraSlope;
  double umbraStart_km, umbraRadius_km, umbraSlope;
  double clearOfEarth_km;
};

inline ShadowConeSizes::ShadowConeSizes(const NearSun& sun)
    : ShadowConeSizes(sun.distance_km, sun.distance_km, sun.error_km, 0) {}

inline ShadowConeSizes::ShadowConeSizes(double nearest, double farthest, double e,
                                        double turnOfLine) {
  usable = (nearest >= kNearestSun_km) & (farthest <= kFarthestSun_km) & (e >= 0) &
           (e <= 1e-4 * nearest) & (turnOfLine >= 0) & (turnOfLine <= 1e-6);
  // At least 1 / (nearest - e), whatever the rounding of the division.
  const double inverseNearest = (1 + 1e-12) / (nearest - e);
  // The angle the error can turn the line by, asin(e / d) < e / (d - e), and more.
  const double turn = e * inverseNearest + turnOfLine;
  // sin, and tan = sin / sqrt(1 - sin^2) < sin (1 + sin^2), of each cone's half-angle for
  // the nearest Sun within the error: the widest penumbra and the narrowest umbra.
  const double sinF = (SunRadius + EarthRadius) * inverseNearest;
  const double tanF = sinF * (1 + sinF * sinF);
  const double sinG = (SunRadius - EarthRadius) * inverseNearest;
  const double tanG = sinG * (1 + sinG * sinG);
  margin_km = kRounding_km + kConeReach_km * turn * (1 + 3 * tanF);
  // A point of the penumbra inside the cone sees the Sun past the Earth's sphere: its
  // distance along the line is at least -rho tan(b), b the angle its rays to the Sun make
  // with the line, and rho there is below Re (1 + sin^2 f); with the cone's apex 1.4e6 km
  // from the Earth's centre, tan(b) < 1.023 sin f.
  sunwardLimit_km = -(1.05 * EarthRadius * sinF + margin_km);
  // 1 / cos f < 1 + sin^2 f.
  penumbraRadius_km = EarthRadius * (1 + sinF * sinF) + margin_km;
  penumbraSlope = tanF;
  umbraStart_km = 1.01 * EarthRadius * sinG + margin_km;
  umbraRadius_km = EarthRadius - margin_km;
  umbraSlope = tanG;
  clearOfEarth_km = EarthRadius + margin_km;
}

// The cones about one Sun.
class ShadowCones {
 public:
  // How fast the Sun's direction from the Earth's centre can turn, rad/s: the Earth's orbit
  // at perihelion turns it by 2.1e-7 rad/s, the rest of the theory (the Moon's pull on the
  // Earth, the nutation, the aberration) by less than 1e-10; with room to spare, which also
  // covers the cones' change in size as the Sun's distance changes.
  static constexpr double kSunTurnRate_rad_s = 4e-7;

  // The cones about `sun`; they decide nothing for a Sun outside the sizes' distances or
  // known less well.
  explicit ShadowCones(const NearSun& sun);
  // The cones of `sizes` about the line along `axis` (a unit vector to within 1e-12, from
  // the Sun through the Earth's centre).
  ShadowCones(const std::array<double, 3>& axis, const ShadowConeSizes& sizes)
      : sizes_(sizes), axis_(axis) {}

  const ShadowConeSizes& sizes() const { return sizes_; }
  const std::array<double, 3>& axis() const { return axis_; }
  // Turns the cones to the line along `axis`, as the constructor takes it.
  void Aim(const std::array<double, 3>& axis) { axis_ = axis; }

  // 1 or 0 when that is what SunlitFraction gives for every Sun within the error, to the
  // bit; kUnclearSunlit where the satellite may be near either cone, is beyond reach, or the
  // Sun is not one the cones are for.
  double Fraction(const std::array<double, 3>& satellite_km) const;

  // For a satellite in `state` that follows the force model of orbit_derivative.hpp, where
  // Fraction finds `fraction` (1 or 0): how long before or after it surely keeps that
  // share, seconds (0 when that is not shown). A lower bound D of its distance from the
  // edge of the widened cone's outside or the narrowed cone's inside (each the complement
  // of a convex set or a convex set: the distance is at least that to a half-space holding
  // the set, or the least of those to the sides of the set), against the fastest the
  // satellite can close on it: its SpeedBound while it stays clear of the ground, plus the
  // speed at which the exact Sun's cones turn at the points within r + 2 D of the Earth's
  // centre, the only ones the satellite can reach meanwhile; and no longer than it surely
  // stays above the Earth's sphere grown by the margin. D is kept below (reach - r) / 2 so
  // that all of those points stay within reach.
  double SettledSpan_s(const StateVector& state, double fraction) const;

 private:
  ShadowConeSizes sizes_;
  std::array<double, 3> axis_{};  // unit, from the Sun through the Earth's centre
};

inline ShadowCones::ShadowCones(const NearSun& sun) : sizes_(sun) {
  const double inverse = 1 / sun.distance_km;
  axis_ = {-sun.position_km[0] * inverse, -sun.position_km[1] * inverse,
           -sun.position_km[2] * inverse};
}

inline double ShadowCones::Fraction(const std::array<double, 3>& satellite_km) const {
  // The same expression as SunlitFraction's, so the same answer inside the Earth.
  const double r2 = satellite_km[0] * satellite_km[0] + satellite_km[1] * satellite_km[1] +
                    satellite_km[2] * satellite_km[2];
  if (r2 <= EarthRadius * EarthRadius) return 0;
  const ShadowConeSizes& c = sizes_;
  const double z =
      satellite_km[0] * axis_[0] + satellite_km[1] * axis_[1] + satellite_km[2] * axis_[2];
  const double rho2 = r2 - z * z;
  constexpr double kReach2 = ShadowConeSizes::kConeReach_km * ShadowConeSizes::kConeReach_km;
  const bool within = c.usable & (r2 <= kReach2);
  const double penumbra = c.penumbraRadius_km + z * c.penumbraSlope;
  const bool sunlit = within & (r2 >= c.clearOfEarth_km * c.clearOfEarth_km) &
                      ((z <= c.sunwardLimit_km) | (rho2 >= penumbra * penumbra));
  const double umbra = c.umbraRadius_km - z * c.umbraSlope;
  const bool dark = within & (z >= c.umbraStart_km) & (umbra >= 0) & (rho2 <= umbra * umbra);
  return sunlit ? 1.0 : dark ? 0.0 : kUnclearSunlit;
}

}  // namespace orbigon::orbit
