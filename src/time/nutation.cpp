#include "time/nutation.hpp"

#include <cmath>

#include "common/constants.hpp"
#include "time/julian_date.hpp"
#include "time/sidereal_time.hpp"

namespace orbigon::time {

Nutation FourTermNutation(double jd) {
  return FourTermNutationOfCenturies(JulianCenturiesFromJ2000(jd));
}

Nutation FourTermNutationOfCenturies(double t) {
  const double sun = ReduceAngle(36000.7698 * t * kRadiansPerDegree + 4.895063866544676);
  const double moon = ReduceAngle(481267.8813 * t * kRadiansPerDegree + 3.8103417364302);
  const double node = ReduceAngle((125.04452 - 1934.136261 * t) * kRadiansPerDegree);

  // The doubled arguments go to sin and cos as they are, without a further reduction.
  const double dpsi = (-17.2 * std::sin(node) - 1.32 * std::sin(2 * sun) -
                       0.23 * std::sin(2 * moon) + 0.21 * std::sin(2 * node)) *
                      kRadiansPerArcsecond;
  const double deps = (9.2 * std::cos(node) + 0.57 * std::cos(2 * sun) + 0.1 * std::cos(2 * moon) -
                       0.09 * std::cos(2 * node)) *
                      kRadiansPerArcsecond;
  return {dpsi, deps};
}

double MeanObliquity(double jd) {
  return MeanObliquityOfCenturies(JulianCenturiesFromJ2000(jd));
}

double MeanObliquityOfCenturies(double t) {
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
  return ReduceAngle((-4680.93 * u - 1.55 * u2 + 1999.25 * u3 - 51.38 * u4 - 249.67 * u5 -
                      39.05 * u6 + 7.12 * u7 + 27.87 * u8 + 5.79 * u9 + 2.45 * u10) *
                         kRadiansPerArcsecond +
                     0.4090928042223289);
}

}  // namespace orbigon::time
