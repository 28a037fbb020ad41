#include "time/sidereal_time.hpp"

#include <cmath>

#include "common/constants.hpp"
#include "time/julian_date.hpp"
#include "time/nutation.hpp"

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

double MeanSiderealTime(double jd) {
  const double t = JulianCenturiesFromJ2000(jd);
  const double t2 = t * t;
  const double t3 = t2 * t;
  // The constant terms are folded into -884972278.411973 = 280.46061837 - 360.98564736629 x
  // 2451545, so the large product of the Julian date is taken first.
  return ReduceAngle(
      ((360.98564736629 * jd - 884972278.411973) + (0.000387933 * t2 - t3 / 38710000)) *
      kRadiansPerDegree);
}

EquinoxTerms EquinoxTermsAt(double jd) {
  const double t = JulianCenturiesFromJ2000(jd);
  const Nutation nutation = FourTermNutationOfCenturies(t);
  const double obliquity = MeanObliquityOfCenturies(t) + nutation.obliquity_rad;
  return {t, nutation.longitude_rad, obliquity, std::cos(obliquity), std::sin(obliquity)};
}

double EquationOfEquinoxes(double jd) {
  return EquationOfEquinoxes(EquinoxTermsAt(jd));
}

double GreenwichSiderealTime(double jd) {
  return GreenwichSiderealTime(jd, EquinoxTermsAt(jd));
}

double GreenwichSiderealTime(double jd, const EquinoxTerms& terms) {
  return ReduceAngle(MeanSiderealTime(jd) + EquationOfEquinoxes(terms));
}

}  // namespace orbigon::time
