#include "app/gp_satellites.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "orbit/earth_fixed.hpp"
#include "orbit/files/tle_reader.hpp"
#include "time/sidereal_time.hpp"

namespace orbigon::app {
namespace {

constexpr double kArcsecond = 3.141592653589793 / (180 * 3600);

// The ISS set of 2019 December 9 at its own epoch, JD 2458827.19339541.
GpSatellite IssAtItsEpoch() {
  const orbit::GpElementsRead read = orbit::ReadTle(
      "ISS (ZARYA)\n"
      "1 25544U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991\n"
      "2 25544  51.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482\n");
  EXPECT_TRUE(read.ok()) << read.error;
  return {read.sets.at(0).name, read.sets.at(0).catalogNumber,
          orbit::InitializeSgp4(read.sets.at(0)), 0};
}

TEST(GpState, IssHandoffIsSgp4TurnedByTheEquationOfTheEquinoxes) {
  constexpr double jd = 2458827.19339541;
  EXPECT_NEAR(time::EquationOfEquinoxes(jd) / kArcsecond, -16.3232, 5e-5);

  GpSatellite iss = IssAtItsEpoch();
  const orbit::TemeState teme = orbit::PropagateSgp4(iss.model, 0);
  ASSERT_EQ(teme.error, orbit::Sgp4Error::None);
  const double expectedTeme[6] = {3469.947984, -2690.388430, 5175.831925,
                                  5.810229142, 4.802261185,  -1.388280333};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(teme.position_km[static_cast<std::size_t>(i)], expectedTeme[i], 1e-6);
    EXPECT_NEAR(teme.velocity_km_s[static_cast<std::size_t>(i)], expectedTeme[i + 3], 1e-9);
  }

  const Sgp4State handed = GpState(iss, jd, 0);
  ASSERT_EQ(handed.error, orbit::Sgp4Error::None);
  const double expected[6] = {3469.735064, -2690.663024, 5175.831925,
                              5.810609162, 4.801801364,  -1.388280333};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(handed.state[static_cast<std::size_t>(i)], expected[i], 2e-6) << i;
    EXPECT_NEAR(handed.state[static_cast<std::size_t>(i + 3)], expected[i + 3], 2e-9) << i;
  }

  // The sign: the handed-over state turned by the program's apparent sidereal time is where
  // the TEME state turned by the mean sidereal time is, on the Earth.
  const orbit::StateVector temeState{
      teme.position_km[0], teme.position_km[1], teme.position_km[2], 0, 0, 0};
  const auto viaApparent = orbit::EarthFixedPosition(handed.state, time::GreenwichSiderealTime(jd));
  const auto viaMean = orbit::EarthFixedPosition(temeState, time::MeanSiderealTime(jd));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(viaApparent[static_cast<std::size_t>(i)] * EarthRadius,
                viaMean[static_cast<std::size_t>(i)] * EarthRadius, 1e-8);
  }
}

TEST(GpState, TimeCountsFromTheDialoguesEpoch) {
  // A dialogue epoch 90 minutes after the set's: t = 600 s is SGP4 at 100 minutes.
  GpSatellite iss = IssAtItsEpoch();
  iss.epochFromSet_min = 90;
  const double jd = 2458827.19339541 + 90.0 / 1440;
  const Sgp4State state = GpState(iss, jd, 600);
  const orbit::TemeState teme = orbit::PropagateSgp4(iss.model, 100);
  const double e = time::EquationOfEquinoxes(jd + 600.0 / 86400);
  EXPECT_NEAR(state.state[0], teme.position_km[0] * std::cos(e) - teme.position_km[1] * std::sin(e),
              1e-9);
  EXPECT_NEAR(state.state[4],
              teme.velocity_km_s[0] * std::sin(e) + teme.velocity_km_s[1] * std::cos(e), 1e-12);
  EXPECT_EQ(state.state[2], teme.position_km[2]);
}

}  // namespace
}  // namespace orbigon::app
