#include "time/sun.hpp"

#include <cmath>

#include "common/constants.hpp"
#include "time/sidereal_time.hpp"

namespace orbigon::time {
namespace {

// Stands in for the sidereal time's nutation and obliquity until they are exposed on their own.
struct Nutation {
  double longitude_rad;
  double obliquity_rad;
};

Nutation FourTermNutation(double jd) {
  const double t = (jd - 2451545.0) / 36525;
  const double sun = ReduceAngle(36000.7698 * t * kRadiansPerDegree + 4.895063866544676);
  const double moon = ReduceAngle(481267.8813 * t * kRadiansPerDegree + 3.8103417364302);
  const double node = ReduceAngle((125.04452 - 1934.136261 * t) * kRadiansPerDegree);
  return {(-17.2 * std::sin(node) - 1.32 * std::sin(2 * sun) - 0.23 * std::sin(2 * moon) +
           0.21 * std::sin(2 * node)) *
              kRadiansPerArcsecond,
          (9.2 * std::cos(node) + 0.57 * std::cos(2 * sun) + 0.1 * std::cos(2 * moon) -
           0.09 * std::cos(2 * node)) *
              kRadiansPerArcsecond};
}

double MeanObliquity(double jd) {
  const double u = (jd - 2451545.0) / 3652500;
  double sum = 0;
  double power = 1;
  for (double c : {-4680.93, -1.55, 1999.25, -51.38, -249.67, -39.05, 7.12, 27.87, 5.79, 2.45}) {
    power *= u;
    sum += c * power;
  }
  return ReduceAngle(sum * kRadiansPerArcsecond + 0.4090928042223289);
}

}  // namespace

std::array<double, 3> SunPosition(double jd) {
  const double t = (jd - 2451545.0) / 36525;
  const double t2 = t * t;

  // Geometric mean longitude referred to the mean equinox of date, mean anomaly and
  // eccentricity of the Earth's orbit (Meeus, eqs. 25.2 to 25.4).
  const double meanLongitude =
      ReduceAngle((280.46646 + 36000.76983 * t + 0.0003032 * t2) * kRadiansPerDegree);
  const double meanAnomaly =
      ReduceAngle((357.52911 + 35999.05029 * t - 0.0001537 * t2) * kRadiansPerDegree);
  const double eccentricity = 0.016708634 - 0.000042037 * t - 0.0000001267 * t2;

  // Equation of the centre, true longitude and true anomaly.
  const double centre = ((1.914602 - 0.004817 * t - 0.000014 * t2) * std::sin(meanAnomaly) +
                         (0.019993 - 0.000101 * t) * std::sin(2 * meanAnomaly) +
                         0.000289 * std::sin(3 * meanAnomaly)) *
                        kRadiansPerDegree;
  const double trueLongitude = meanLongitude + centre;
  const double trueAnomaly = meanAnomaly + centre;

  // Radius vector, au (eq. 25.5).
  const double orbitDistance_au = 1.000001018 * (1 - eccentricity * eccentricity) /
                                  (1 + eccentricity * std::cos(trueAnomaly));

  // The theory follows the Earth-Moon barycentre; the Earth's centre lies 4671 km from it,
  // away from the Moon. Seen from there the Sun moves by 6.44" sin D in longitude and
  // 3.12e-5 au cos D in distance, D the mean elongation of the Moon (Meeus, eq. 22.1).
  const double elongation =
      ReduceAngle((297.85036 + 445267.111480 * t) * kRadiansPerDegree);
  const double distance_au = orbitDistance_au + 3.12e-5 * std::cos(elongation);
  const double geocentricLongitude =
      trueLongitude + 6.44 * kRadiansPerArcsecond * std::sin(elongation);

  // Apparent longitude: the true equinox of date and the annual aberration. The latitude of
  // the Sun stays below 1.2" and is taken as zero.
  const Nutation nutation = FourTermNutation(jd);
  const double longitude =
      geocentricLongitude + nutation.longitude_rad - 20.4898 * kRadiansPerArcsecond / distance_au;
  const double obliquity = MeanObliquity(jd) + nutation.obliquity_rad;

  const double r_km = distance_au * kAstronomicalUnit_km;
  const double sinLongitude = std::sin(longitude);
  return {r_km * std::cos(longitude), r_km * sinLongitude * std::cos(obliquity),
          r_km * sinLongitude * std::sin(obliquity)};
}

}  // namespace orbigon::time
