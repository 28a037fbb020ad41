// The Earth's rotation angle: Greenwich apparent sidereal time and its parts, in the shape of
// ERFA's eraGst94 (mean sidereal time plus the equation of the equinoxes).
#pragma once

namespace orbigon::time {

// The direction of angle `x` (radians) as an angle in [0, 2 pi): x less a whole number of
// turns, the number truncated toward zero, then a negative remainder moved up by one turn.
// A remainder that rounds to exactly one turn gives 0. For an angle so large that this
// subtraction cannot land in [0, 2 pi) the exact remainder is taken instead. NaN for a
// non-finite x.
double ReduceAngle(double x);

// Greenwich mean sidereal time, radians in [0, 2 pi), at Julian date `jd` of Universal Time:
// the IAU 1982 expression written in degrees of the Julian date (J. Meeus, Astronomical
// Algorithms, eq. 12.4), 280.46061837 deg + 360.98564736629 deg (jd - 2451545) + 0.000387933
// deg T^2 - T^3 / 38710000 deg. ERFA's eraGmst82 writes the same expression in seconds of UT1.
double MeanSiderealTime(double jd);

// What the equation of the equinoxes and the Sun's apparent place share at one instant:
// the four-term nutation in longitude dpsi and the true obliquity eps0 + deps (the mean
// obliquity and the nutation in obliquity of time/nutation.hpp), with its cosine and sine.
struct EquinoxTerms {
  double centuries;  // Julian centuries from J2000
  double nutationInLongitude_rad;
  double obliquity_rad;
  double cosObliquity;
  double sinObliquity;
};

EquinoxTerms EquinoxTermsAt(double jd);

// The equation of the equinoxes at Julian date `jd`, radians: dpsi cos(eps0 + deps) with the
// four-term nutation and the mean obliquity of time/nutation.hpp. ERFA's eraEqeq94 is the
// same with the full IAU 1980 nutation and two small further terms.
double EquationOfEquinoxes(double jd);

// The same of the terms of its instant.
inline double EquationOfEquinoxes(const EquinoxTerms& terms) {
  return terms.nutationInLongitude_rad * terms.cosObliquity;
}

// Greenwich apparent sidereal time, radians in [0, 2 pi), at Julian date `jd` of Universal
// Time: ReduceAngle(MeanSiderealTime(jd) + EquationOfEquinoxes(jd)).
double GreenwichSiderealTime(double jd);

// The same, with `terms` those of `jd` (EquinoxTermsAt(jd)), shared with the other users of
// the instant's nutation.
double GreenwichSiderealTime(double jd, const EquinoxTerms& terms);

}  // namespace orbigon::time
