#include "time/nutation.hpp"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>

#include "common/constants.hpp"

namespace orbigon::time {
namespace {

constexpr double kJd1800 = 2378496.5;
constexpr double kJd2200 = 2524593.5;

// Against ERFA's full IAU 1980 series (eraNut80, TT = the given Julian date) every 0.37 days
// from 1800 to 2200, within the accuracy Meeus gives for the four terms: 0.5" in dpsi and
// 0.1" in deps (measured: 0.347" and 0.090"). The terms left out are periodic, so over 50
// years the mean difference stays within 1.6e-8 rad in dpsi and 2e-9 rad in deps (measured
// 1.52e-8 and 1.95e-9); a wrong phase or rate of an argument would not.
TEST(FourTermNutation, AgreesWithErfaFrom1800To2200) {
  constexpr double kBlock_d = (kJd2200 - kJd1800) / 8;
  for (int block = 0; block < 8; ++block) {
    double longitudeSum = 0;
    double obliquitySum = 0;
    int count = 0;
    for (double jd = kJd1800 + block * kBlock_d; jd < kJd1800 + (block + 1) * kBlock_d;
         jd += 0.37) {
      double dpsi = 0;
      double deps = 0;
      eraNut80(jd, 0.0, &dpsi, &deps);
      const Nutation nutation = FourTermNutation(jd);
      ASSERT_NEAR(nutation.longitude_rad, dpsi, 0.5 * kRadiansPerArcsecond) << jd;
      ASSERT_NEAR(nutation.obliquity_rad, deps, 0.1 * kRadiansPerArcsecond) << jd;
      longitudeSum += nutation.longitude_rad - dpsi;
      obliquitySum += nutation.obliquity_rad - deps;
      ++count;
    }
    EXPECT_LT(std::fabs(longitudeSum / count), 1.6e-8) << "block " << block;
    EXPECT_LT(std::fabs(obliquitySum / count), 2e-9) << "block " << block;
  }
}

// Meeus, example 22.a: 1987 April 10, 0 h, mean obliquity 23 deg 26' 27.407".
TEST(MeanObliquity, PublishedValue) {
  EXPECT_NEAR(MeanObliquity(2446895.5), (23 * 3600 + 26 * 60 + 27.407) * kRadiansPerArcsecond,
              0.0005 * kRadiansPerArcsecond);
}

// Laskar's polynomial against the IAU 1976 cubic of eraObl80: the same 84381.448" at J2000,
// apart by at most 0.015" from 1800 to 2200 (measured 0.0146", in 2200), where the two
// polynomials part by their T and T^3 terms.
TEST(MeanObliquity, AgreesWithErfaFrom1800To2200) {
  EXPECT_NEAR(MeanObliquity(2451545.0), eraObl80(2451545.0, 0.0), 1e-16);
  for (double jd = kJd1800; jd < kJd2200; jd += 3.7) {
    ASSERT_NEAR(MeanObliquity(jd), eraObl80(jd, 0.0), 0.015 * kRadiansPerArcsecond) << jd;
  }
}

}  // namespace
}  // namespace orbigon::time
