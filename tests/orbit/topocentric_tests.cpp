// The horizon frame and look angles: the directions against ERFA's eraHd2ae (hour angle and
// declination to azimuth and elevation), the rates against differences of the positions,
// and a geostationary satellite that stands still in the Earth-fixed frame.
#include "orbit/topocentric.hpp"

#include <erfa.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "common/constants.hpp"
#include "orbit/earth_fixed.hpp"

namespace orbigon::orbit {
namespace {

constexpr double kDeg = kRadiansPerDegree;
using Vector = std::array<double, 3>;

Vector Plus(const Vector& a, const Vector& b, double scale = 1) {
  return {a[0] + scale * b[0], a[1] + scale * b[1], a[2] + scale * b[2]};
}

// For observers from pole to pole and targets in every quarter of the sky: the target's
// direction from the observer as an hour angle (west of the observer's meridian) and a
// declination about the Earth's axis, turned by ERFA into azimuth and elevation for the
// observer's geodetic latitude.
TEST(Look, DirectionsAgreeWithErfa) {
  const GeodeticPosition places[] = {{90 * kDeg, 0, 0},
                                     {-90 * kDeg, 0, 0.2},
                                     {0, 0, 0},
                                     {0, -120 * kDeg, 1.5},
                                     {52.2 * kDeg, 4.9 * kDeg, 0},
                                     {-33.9 * kDeg, 151.2 * kDeg, 0.05},
                                     {78.2 * kDeg, 15.6 * kDeg, 0.5}};
  const Vector offsets[] = {{500, 300, 900},   {-2000, 100, -50}, {10, -10, 30000},
                            {-700, -800, 400}, {3000, 4000, 0},   {0, 0, -600}};
  for (const GeodeticPosition& place : places) {
    const HorizonFrame frame = MakeHorizonFrame(place);
    for (const Vector& offset : offsets) {
      SCOPED_TRACE(testing::Message() << place.latitude_rad / kDeg << " " << offset[0] << " "
                                      << offset[1] << " " << offset[2]);
      const Vector target = Plus(frame.origin_km, offset);
      const LookAngles look = Look(frame, target, {0, 0, 0});
      const double hourAngle = place.longitude_rad - std::atan2(offset[1], offset[0]);
      const double declination = std::atan2(offset[2], std::hypot(offset[0], offset[1]));
      double azimuth, elevation;
      eraHd2ae(hourAngle, declination, place.latitude_rad, &azimuth, &elevation);
      EXPECT_NEAR(look.elevation_rad, elevation, 1e-12);
      EXPECT_NEAR(Elevation(frame, target), elevation, 1e-12);
      // At the poles every direction is south or north; ERFA measures from the meridian of
      // longitude 0 there as we do.
      if (std::cos(elevation) > 1e-9) {
        EXPECT_NEAR(std::remainder(look.azimuth_rad - azimuth, kFullTurn), 0, 1e-11);
      }
      EXPECT_GE(look.azimuth_rad, 0);
      EXPECT_LT(look.azimuth_rad, kFullTurn);
      EXPECT_NEAR(look.range_km, std::hypot(offset[0], offset[1], offset[2]), 1e-9);
    }
  }
}

TEST(Look, RatesAreTheDerivativesOfRangeAndElevation) {
  const HorizonFrame frame = MakeHorizonFrame({45 * kDeg, 7 * kDeg, 0.3});
  const Vector position = Plus(frame.origin_km, {-600, 900, 700});
  const Vector velocity = {5.1, -3.2, 4.4};
  const double h = 1e-3;
  const Vector before = Plus(position, velocity, -h), after = Plus(position, velocity, h);
  const LookAngles look = Look(frame, position, velocity);
  EXPECT_NEAR(
      look.rangeRate_km_s,
      (Look(frame, after, velocity).range_km - Look(frame, before, velocity).range_km) / (2 * h),
      1e-8);
  EXPECT_NEAR(ElevationRate(frame, position, velocity),
              (Elevation(frame, after) - Elevation(frame, before)) / (2 * h), 1e-10);
}

TEST(TurnToEarthFixed, AGeostationaryOrbitStandsStill) {
  // A circular equatorial orbit at the rate of the Earth's turn.
  const double rate = EarthRotationRate;
  const double radius = std::cbrt(EarthGravParameter / (rate * rate));
  const double speed = rate * radius;
  for (double angle : {0.0, 1.0, 4.0}) {
    const StateVector state{radius * std::cos(angle), radius * std::sin(angle), 0,
                            -speed * std::sin(angle), speed * std::cos(angle),  0};
    const EarthFixedState fixed = TurnToEarthFixed(state, EarthTurnBy(angle - 0.25), rate);
    EXPECT_NEAR(fixed.position_km[0], radius * std::cos(0.25), 1e-8);
    EXPECT_NEAR(fixed.position_km[1], radius * std::sin(0.25), 1e-8);
    for (double v : fixed.velocity_km_s) EXPECT_NEAR(v, 0, 1e-12);
    // The positions agree with the Earth-radii form of the turn.
    const auto radii = EarthFixedPosition(state, angle - 0.25);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(radii[i] * EarthRadius, fixed.position_km[i], 1e-9);
  }
}

}  // namespace
}  // namespace orbigon::orbit
