// The Earth's rotation angle: Greenwich apparent sidereal time.
#pragma once

namespace orbigon::time {

// The direction of angle `x` (radians) as an angle in [0, 2 pi): x less a whole number of
// turns, the number truncated toward zero, then a negative remainder moved up by one turn.
// A remainder that rounds to exactly one turn gives 0. For an angle so large that this
// subtraction cannot land in [0, 2 pi) the exact remainder is taken instead. NaN for a
// non-finite x.
double ReduceAngle(double x);

// Greenwich apparent sidereal time, in radians in [0, 2 pi), at Julian date `jd` of
// Universal Time: the IAU 1982 mean sidereal time in degrees of the Julian date (J. Meeus,
// Astronomical Algorithms, eq. 12.4) plus the equation of the equinoxes, dpsi cos(eps), with
// the nutation dpsi and deps from the four largest terms of the series in the Sun's and
// Moon's mean longitudes and the Moon's node (Meeus, chapter 22), good to about 0.5", and
// the mean obliquity from Laskar's polynomial (Meeus, eq. 22.3).
double GreenwichSiderealTime(double jd);

}  // namespace orbigon::time
