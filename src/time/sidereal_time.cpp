#include "time/sidereal_time.hpp"

#include <cmath>

#include "common/constants.hpp"

namespace orbigon::time {

double ReduceAngle(double x) {
  double r = x - std::trunc(x / kFullTurn) * kFullTurn;
  if (r < 0) r = r + kFullTurn;
  // A tiny negative remainder becomes exactly one turn above; keep the result below a turn.
  if (r == kFullTurn) r = 0;
  if (r >= 0 && r < kFullTurn) return r;

  // From about 1e12 rad on, the rounding of the turns times 2 pi can exceed what is left to
  // reduce, and the subtraction above can miss the interval. fmod is exact.
  r = std::fmod(x, kFullTurn);
  if (r < 0) r = r + kFullTurn;
  if (r == kFullTurn) r = 0;
  return r;
}

double GreenwichSiderealTime(double jd) {
  // Julian centuries from 2000 January 1, 12 h, and units of 10,000 Julian years.
  const double t = (jd - 2451545.0) / 36525;
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double u = t / 100;
  const double u2 = u * u;
  const double u3 = u2 * u;
  const double u4 = u3 * u;
  const double u5 = u4 * u;
  const double u6 = u5 * u;
  const double u7 = u6 * u;
  const double u8 = u7 * u;
  const double u9 = u8 * u;
  const double u10 = u9 * u;

  // Mean longitudes of the Sun (280.4665 deg at J2000) and the Moon (218.3165 deg), and the
  // longitude of the Moon's ascending node.
  const double sun = ReduceAngle(36000.7698 * t * kRadiansPerDegree + 4.895063866544676);
  const double moon = ReduceAngle(481267.8813 * t * kRadiansPerDegree + 3.8103417364302);
  const double node = ReduceAngle((125.04452 - 1934.136261 * t) * kRadiansPerDegree);

  // Nutation in longitude and in obliquity, four terms each (arcseconds).
  const double dpsi = (-17.2 * std::sin(node) - 1.32 * std::sin(2 * sun) -
                       0.23 * std::sin(2 * moon) + 0.21 * std::sin(2 * node)) *
                      kRadiansPerArcsecond;
  const double deps = (9.2 * std::cos(node) + 0.57 * std::cos(2 * sun) + 0.1 * std::cos(2 * moon) -
                       0.09 * std::cos(2 * node)) *
                      kRadiansPerArcsecond;

  // Mean obliquity of the ecliptic, 23 deg 26' 21.448" at J2000, and the true obliquity.
  const double eps0 =
      ReduceAngle((-4680.93 * u - 1.55 * u2 + 1999.25 * u3 - 51.38 * u4 - 249.67 * u5 - 39.05 * u6 +
                   7.12 * u7 + 27.87 * u8 + 5.79 * u9 + 2.45 * u10) *
                      kRadiansPerArcsecond +
                  0.4090928042223289);
  const double eps = eps0 + deps;

  // Mean sidereal time in degrees: 280.46061837 + 360.98564736629 (jd - 2451545) + ..., with
  // the constant terms folded into -884972278.411973.
  const double theta0 =
      ReduceAngle(((360.98564736629 * jd - 884972278.411973) + (0.000387933 * t2 - t3 / 38710000)) *
                  kRadiansPerDegree);

  // Apparent = mean + equation of the equinoxes.
  return ReduceAngle(theta0 + dpsi * std::cos(eps));
}

}  // namespace orbigon::time
