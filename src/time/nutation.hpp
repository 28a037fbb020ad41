// The nutation and the mean obliquity of the ecliptic that the equation of the equinoxes needs.
#pragma once

namespace orbigon::time {

// Nutation in longitude (dpsi) and in obliquity (deps), radians.
struct Nutation {
  double longitude_rad;
  double obliquity_rad;
};

// The nutation at Julian date `jd` from the four largest terms of the IAU 1980 series, in the
// mean longitudes of the Sun (280.4665 deg at J2000) and of the Moon (218.3165 deg) and the
// longitude of the Moon's ascending node (J. Meeus, Astronomical Algorithms, chapter 22):
//   dpsi = -17.2" sin(node) - 1.32" sin(2 sun) - 0.23" sin(2 moon) + 0.21" sin(2 node),
//   deps =   9.2" cos(node) + 0.57" cos(2 sun) + 0.1"  cos(2 moon) - 0.09" cos(2 node).
// Good to about 0.5" in dpsi and 0.1" in deps; the full series is ERFA's eraNut80.
Nutation FourTermNutation(double jd);

// The same, of `t` Julian centuries from J2000 (JulianCenturiesFromJ2000 of the date).
Nutation FourTermNutationOfCenturies(double t);

// Mean obliquity of the ecliptic at Julian date `jd`, radians in [0, 2 pi): Laskar's
// polynomial of the tenth degree in units of 10,000 Julian years from J2000 (Meeus, eq. 22.3),
// 23 deg 26' 21.448" at J2000. ERFA's eraObl80 is the IAU 1976 cubic it refines.
double MeanObliquity(double jd);

// The same, of `t` Julian centuries from J2000 (JulianCenturiesFromJ2000 of the date).
double MeanObliquityOfCenturies(double t);

}  // namespace orbigon::time
