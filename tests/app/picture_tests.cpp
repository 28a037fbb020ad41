// The Sun of the day-night line against ERFA's: with element sets followed by SGP4 the Earth
// under it turns by the sidereal time of each instant, as under the satellites, so that its
// subsolar point stays where ERFA puts it years after the epoch.
#include "app/picture.hpp"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "app/program.hpp"
#include "time/sidereal_time.hpp"

namespace orbigon::app {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// ERFA's subsolar longitude (degrees east) at Julian date `jd`, taken as both UT1 and TT:
// the right ascension of the apparent Sun in the true equator and equinox of date (the
// Earth's heliocentric position from eraEpv00, the annual aberration of its barycentric
// velocity by eraAb, the IAU 1976/1980 precession and nutation of eraPnm80) less the
// apparent sidereal time of eraGst94.
double ErfaSubsolarLongitude_deg(double jd) {
  double heliocentric[2][3], barycentric[2][3];
  eraEpv00(jd, 0.0, heliocentric, barycentric);
  double sun[3], natural[3], distance = 0;
  for (int i = 0; i < 3; ++i) sun[i] = -heliocentric[0][i];
  eraPn(sun, &distance, natural);
  double velocity[3], apparent[3];
  eraSxp(1 / ERFA_DC, barycentric[1], velocity);
  const double speed = eraPm(velocity);
  eraAb(natural, velocity, distance, std::sqrt(1 - speed * speed), apparent);
  double rotation[3][3], ofDate[3];
  eraPnm80(jd, 0.0, rotation);
  eraRxp(rotation, apparent, ofDate);
  return (std::atan2(ofDate[1], ofDate[0]) - eraGst94(jd, 0.0)) * kDegreesPerRadian;
}

TEST(EarthFixedSun, TurnsWithTheSiderealTimeOfEachInstantUnderSgp4) {
  // The selection's epoch 2016 January 1, 0 h UT; the instants a day, a year and ten years
  // on. Our Sun is within 0.01 degree of ERFA's; the epoch's angle turned at the constant
  // rate would be off by the precession, 0.0128 degree a year.
  EpochValues epoch;
  epoch.epochJd = 2457388.5;
  epoch.epochSiderealAngle = time::GreenwichSiderealTime(epoch.epochJd);
  for (const double days : {1.3, 365.6, 3652.8}) {
    const std::array<double, 3> sun = EarthFixedSun(epoch, true, days * 86400);
    const double ours_deg = std::atan2(sun[1], sun[0]) * kDegreesPerRadian;
    EXPECT_LT(std::fabs(std::remainder(ours_deg - ErfaSubsolarLongitude_deg(epoch.epochJd + days),
                                       360.0)),
              0.012)
        << days << " days";
  }
}

}  // namespace
}  // namespace orbigon::app
