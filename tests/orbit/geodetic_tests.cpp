// Geodetic places on WGS84 against a published example (D. A. Vallado, Fundamentals of
// Astrodynamics and Applications, example 3-3) and against ERFA's eraGd2gc / eraGc2gd.
#include "orbit/geodetic.hpp"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "common/constants.hpp"

namespace orbigon::orbit {
namespace {

constexpr double kDeg = kRadiansPerDegree;

TEST(Geodetic, PublishedExampleFromAnEarthFixedPosition) {
  // Vallado, example 3-3: r = (6524.834, 6862.875, 6448.296) km gives the geodetic latitude
  // 34.352496 deg, the longitude 46.4464 deg and the height 5085.22 km (within the last
  // printed digit).
  const GeodeticPosition place = EarthFixedToGeodetic({6524.834, 6862.875, 6448.296});
  EXPECT_NEAR(place.latitude_rad / kDeg, 34.352496, 1e-6);
  EXPECT_NEAR(place.longitude_rad / kDeg, 46.4464, 5e-5);
  EXPECT_NEAR(place.height_km, 5085.22, 5e-3);
}

TEST(Geodetic, TheEllipsoidsAxes) {
  // On the equator the equatorial radius, at the poles the polar radius of WGS84
  // (6356752.3142 m in NIMA TR8350.2).
  const auto equator = GeodeticToEarthFixed({0, 0, 0});
  EXPECT_DOUBLE_EQ(equator[0], 6378.137);
  EXPECT_EQ(equator[1], 0);
  EXPECT_EQ(equator[2], 0);
  for (double sign : {1.0, -1.0}) {
    const auto pole = GeodeticToEarthFixed({sign * 90 * kDeg, 0, 0});
    EXPECT_NEAR(pole[2], sign * 6356.7523142, 1e-7);
    EXPECT_NEAR(std::hypot(pole[0], pole[1]), 0, 1e-9);
    const GeodeticPosition back = EarthFixedToGeodetic({0, 0, sign * 6757.0});
    EXPECT_EQ(back.latitude_rad, sign * 90 * kDeg);
    EXPECT_NEAR(back.height_km, 6757.0 - 6356.7523142, 1e-7);
  }
}

// Both ways against ERFA over the poles, the equator and places between, from 100 km below
// the surface to beyond geostationary height; and the round trip.
TEST(Geodetic, BothWaysAgainstErfaAndRoundTrip) {
  struct Place {
    double latitude_deg, longitude_deg, height_km;
  };
  constexpr Place kPlaces[] = {
      {90, 0, 0},        {-90, 123, 400},      {89.9999, -45, 35786}, {0, 0, 0},
      {0, 90, 408},      {0, -179.5, 35786},   {0, 180, -100},        {45, 10, 0.5},
      {-33.9, 151.2, 0}, {51.48, -0.001, 420}, {64.8, -147.7, 800},   {-77.85, 166.67, 1200},
      {1e-9, 30, 20000}, {-45, -60, 400000},
  };
  for (const Place& p : kPlaces) {
    SCOPED_TRACE(testing::Message()
                 << p.latitude_deg << " " << p.longitude_deg << " " << p.height_km);
    const GeodeticPosition place{p.latitude_deg * kDeg, p.longitude_deg * kDeg, p.height_km};
    const auto fixed = GeodeticToEarthFixed(place);
    double erfaFixed_m[3];
    ASSERT_EQ(eraGd2gc(ERFA_WGS84, place.longitude_rad, place.latitude_rad, p.height_km * 1000,
                       erfaFixed_m),
              0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(fixed[i], erfaFixed_m[i] / 1000, 1e-9);

    double erfaLongitude, erfaLatitude, erfaHeight_m;
    ASSERT_EQ(eraGc2gd(ERFA_WGS84, erfaFixed_m, &erfaLongitude, &erfaLatitude, &erfaHeight_m), 0);
    const GeodeticPosition back = EarthFixedToGeodetic(fixed);
    // ERFA's closed form is itself good to about a millimetre far out.
    EXPECT_NEAR(back.latitude_rad, erfaLatitude, 1e-11);
    EXPECT_NEAR(back.height_km, erfaHeight_m / 1000, 1e-8);
    EXPECT_NEAR(back.latitude_rad, place.latitude_rad, 1e-12);
    EXPECT_NEAR(back.height_km, place.height_km, 1e-8);
    if (std::fabs(p.latitude_deg) < 90) {
      EXPECT_NEAR(std::remainder(back.longitude_rad - place.longitude_rad, kFullTurn), 0, 1e-12);
      EXPECT_NEAR(std::remainder(back.longitude_rad - erfaLongitude, kFullTurn), 0, 1e-12);
    }
  }
}

}  // namespace
}  // namespace orbigon::orbit
