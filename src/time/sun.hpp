// The Sun as seen from the Earth's centre.
#pragma once

#include <array>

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

}  // namespace orbigon::time
