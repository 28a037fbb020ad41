#include "time/sun.hpp"

#include <cmath>

#include "common/constants.hpp"
#include "time/julian_date.hpp"
#include "time/nutation.hpp"
#include "time/sidereal_time.hpp"

namespace orbigon::time {

std::array<double, 3> SunPosition(double jd) {
  return SunPosition(EquinoxTermsAt(jd));
}

std::array<double, 3> SunPosition(const EquinoxTerms& terms) {
  const double t = terms.centuries;
  const double t2 = t * t;

  // Geometric mean longitude referred to the mean equinox of date, mean anomaly and
  // eccentricity of the Earth's orbit (Meeus, eqs. 25.2 to 25.4).
  // The angles are left unreduced: they only enter sines and cosines, and stay below
  // 1e4 radians in the theory's span.
  const double meanLongitude = (280.46646 + 36000.76983 * t + 0.0003032 * t2) * kRadiansPerDegree;
  const double meanAnomaly = (357.52911 + 35999.05029 * t - 0.0001537 * t2) * kRadiansPerDegree;
  const double eccentricity = 0.016708634 - 0.000042037 * t - 0.0000001267 * t2;

  // Equation of the centre, with sin 2M and sin 3M from sin M and cos M.
  const double sinM = std::sin(meanAnomaly);
  const double cosM = std::cos(meanAnomaly);
  const double sin2M = 2 * sinM * cosM;
  const double sin3M = sinM * (3 - 4 * sinM * sinM);
  const double centre = ((1.914602 - 0.004817 * t - 0.000014 * t2) * sinM +
                         (0.019993 - 0.000101 * t) * sin2M + 0.000289 * sin3M) *
                        kRadiansPerDegree;
  const double trueLongitude = meanLongitude + centre;
  // The cosine of the true anomaly M + C, with the centre's sine and cosine from their
  // series (C stays below 2 degrees, so the terms left out are below 1e-11).
  const double c2 = centre * centre;
  const double sinC = centre * (1 - c2 / 6 * (1 - c2 / 20));
  const double cosC = 1 - c2 / 2 * (1 - c2 / 12 * (1 - c2 / 30));
  const double cosTrueAnomaly = cosM * cosC - sinM * sinC;

  // Radius vector, au (eq. 25.5).
  const double orbitDistance_au =
      1.000001018 * (1 - eccentricity * eccentricity) / (1 + eccentricity * cosTrueAnomaly);

  // The theory follows the Earth-Moon barycentre; the Earth's centre lies 4671 km from it,
  // away from the Moon. Seen from there the Sun moves by 6.44" sin D in longitude and
  // 3.12e-5 au cos D in distance, D the mean elongation of the Moon (Meeus, eq. 22.1).
  const double elongation = (297.85036 + 445267.111480 * t) * kRadiansPerDegree;
  const double distance_au = orbitDistance_au + 3.12e-5 * std::cos(elongation);
  const double geocentricLongitude =
      trueLongitude + 6.44 * kRadiansPerArcsecond * std::sin(elongation);

  // Apparent longitude: the true equinox of date and the annual aberration. The latitude of
  // the Sun stays below 1.2" and is taken as zero.
  const double longitude = geocentricLongitude + terms.nutationInLongitude_rad -
                           20.4898 * kRadiansPerArcsecond / distance_au;

  const double r_km = distance_au * kAstronomicalUnit_km;
  const double sinLongitude = std::sin(longitude);
  return {r_km * std::cos(longitude), r_km * sinLongitude * terms.cosObliquity,
          r_km * sinLongitude * terms.sinObliquity};
}

std::array<double, 3> SunBetweenNodes::Node(double node) const {
  return SunPosition(node * kSunNodeInterval_s / kSecondsPerDay + epochJd_);
}

void SunBetweenNodes::MakeNodes(double node) {
  before_ = made_ && node == node_ + 1 ? after_ : Node(node);
  after_ = Node(node + 1);
  node_ = node;
  made_ = true;
}

}  // namespace orbigon::time
