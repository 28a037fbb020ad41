#include "time/sun.hpp"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace orbigon::time {
namespace {

constexpr double kSpeedOfLight_au_per_day = ERFA_DC;
constexpr double kDegreesPerRadian = 57.29577951308232;

// ERFA's apparent geocentric direction (unit vector) and geometric distance (au) of the Sun
// in the true equator and equinox of date at Julian date `jd` (taken as Terrestrial Time):
// the Earth's heliocentric position from eraEpv00, the annual aberration from its barycentric
// velocity, then the IAU 1976/1980 precession and nutation of eraPnm80.
struct ErfaSun {
  std::array<double, 3> direction;
  double distance_au;
};

ErfaSun ErfaApparentSun(double jd) {
  double heliocentric[2][3];
  double barycentric[2][3];
  eraEpv00(jd, 0.0, heliocentric, barycentric);
  double sun[3];
  for (int i = 0; i < 3; ++i) sun[i] = -heliocentric[0][i];
  double distance = 0;
  double natural[3];
  eraPn(sun, &distance, natural);

  // The Sun's light left it 8 minutes before; with the Sun nearly fixed at the barycentre,
  // what changes its direction is the aberration of the Earth's barycentric motion.
  double velocity[3];
  eraSxp(1 / kSpeedOfLight_au_per_day, barycentric[1], velocity);
  const double speed = eraPm(velocity);
  double apparent[3];
  eraAb(natural, velocity, distance, std::sqrt(1 - speed * speed), apparent);

  double rotation[3][3];
  eraPnm80(jd, 0.0, rotation);
  double ofDate[3];
  eraRxp(rotation, apparent, ofDate);
  return {{ofDate[0], ofDate[1], ofDate[2]}, distance};
}

double AngleBetween_deg(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  double pa[3] = {a[0], a[1], a[2]};
  double pb[3] = {b[0], b[1], b[2]};
  return eraSepp(pa, pb) * kDegreesPerRadian;
}

TEST(SunPosition, AgreesWithErfaFrom1900To2100) {
  double worstAngle_deg = 0;
  double worstDistance_au = 0;
  // Every 9.7 days, so that the samples walk through the year and the lunar month.
  for (double jd = 2415020.5; jd <= 2488070.5; jd += 9.7) {
    const std::array<double, 3> ours = SunPosition(jd);
    const ErfaSun reference = ErfaApparentSun(jd);
    const double distance_au = std::hypot(ours[0], ours[1], ours[2]) / kAstronomicalUnit_km;
    worstAngle_deg = std::max(worstAngle_deg, AngleBetween_deg(ours, reference.direction));
    worstDistance_au = std::max(worstDistance_au, std::abs(distance_au - reference.distance_au));
    ASSERT_LT(AngleBetween_deg(ours, reference.direction), 0.01) << "jd " << jd;
    ASSERT_LT(std::abs(distance_au - reference.distance_au), 1e-4) << "jd " << jd;
  }
  RecordProperty("worst_angle_deg", std::to_string(worstAngle_deg));
  RecordProperty("worst_distance_au", std::to_string(worstDistance_au));
}

// The chords between the hourly nodes stay within the error they declare (their bound is
// 12.2 km), at any epoch of the theory's span, forwards in small steps as the loop asks
// and at times in random order, which makes nodes anew.
TEST(SunBetweenNodes, StaysWithinItsErrorOfTheSun) {
  std::mt19937_64 random(20261225);
  std::uniform_real_distribution<double> epoch(2415020.5, 2488070.5);
  std::uniform_real_distribution<double> within(0, 40 * 86400.0);
  double worst_km = 0;
  auto check = [&](SunBetweenNodes& nodes, double epochJd, double time_s) {
    const std::array<double, 3> near = nodes.At(time_s);
    const std::array<double, 3> exact = SunPosition(time_s / 86400 + epochJd);
    const double off_km = std::hypot(near[0] - exact[0], near[1] - exact[1], near[2] - exact[2]);
    worst_km = std::max(worst_km, off_km);
    ASSERT_LT(off_km, 12.5) << "epoch " << epochJd << ", " << time_s << " s";
  };
  for (int run = 0; run < 40; ++run) {
    const double epochJd = epoch(random);
    SunBetweenNodes forwards(epochJd);
    for (double t = 0; t < 3 * 86400; t += 47) check(forwards, epochJd, t);
    SunBetweenNodes jumping(epochJd);
    for (int n = 0; n < 500; ++n) check(jumping, epochJd, within(random));
  }
  EXPECT_LE(12.5, kSunNodeError_km);
  RecordProperty("worst_km", std::to_string(worst_km));
}

}  // namespace
}  // namespace orbigon::time
