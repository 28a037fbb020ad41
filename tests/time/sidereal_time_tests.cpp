#include "time/sidereal_time.hpp"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/constants.hpp"

namespace orbigon::time {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The difference of two angles, taken the short way round.
double AngleDifference(double a, double b) {
  return std::remainder(a - b, 2 * M_PI);
}

TEST(ReduceAngle, Table) {
  struct Case {
    double x;
    double reduced;
  };
  const std::vector<Case> cases = {
      {7.0, 0.7168146928204138},
      {-0.5, 5.783185307179586},
      {0.0, 0.0},
      {3.0, 3.0},
      {kFullTurn, 0.0},
      {-kFullTurn, 0.0},
      {-1e-17, 0.0},  // a tiny negative angle rounds up to a full turn, which is 0
      {-1e-300, 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(ReduceAngle(c.x), c.reduced) << c.x;
}

// Inputs from 1e-300 to 1e308 of both signs, among them angles for which removing
// trunc(x / 2 pi) turns lands outside [0, 2 pi) by rounding (the first two found by search):
// the result is within [0, 2 pi) and is the exact remainder to the spacing of x's doubles.
TEST(ReduceAngle, StaysInRangeAndMatchesExactRemainder) {
  std::vector<double> inputs = {9032219503970.9258,
                                -10237894308769.191,
                                -62090651048784336.0,
                                4.9681601847032237e+17,
                                1e20,
                                -1e20,
                                1e300,
                                -1e300,
                                std::numeric_limits<double>::max(),
                                -6.283185307179585};
  for (double x = 1e-300; x < 1e308; x *= 7.31) {
    inputs.push_back(x);
    inputs.push_back(-x);
  }
  for (const double x : inputs) {
    const double r = ReduceAngle(x);
    ASSERT_GE(r, 0.0) << x;
    ASSERT_LT(r, kFullTurn) << x;
    const double exact = std::fmod(x, kFullTurn);
    const double spacing = std::fabs(std::nextafter(x, 0.0) - x);
    EXPECT_LE(std::fabs(AngleDifference(r, exact)), 4 * spacing + 1e-15) << x;
  }
}

TEST(ReduceAngle, NonFiniteGivesNaN) {
  for (const double x : {kNaN, kInf, -kInf}) EXPECT_TRUE(std::isnan(ReduceAngle(x))) << x;
}

// J. Meeus, Astronomical Algorithms, example 12.a: 1987 April 10, 0 h UT, apparent sidereal
// time 13 h 10 m 46.1351 s (mean 13 h 10 m 46.3668 s, dpsi -3.788", eps 23 deg 26' 36.85").
// At J2000.0 the mean time is 280.46061837 deg and the four-term dpsi is -14.031".
TEST(GreenwichSiderealTime, PublishedValues) {
  constexpr double kSecondOfTime = kFullTurn / 86400;
  const double meeus = (13 * 3600 + 10 * 60 + 46.1351) * kSecondOfTime;
  EXPECT_NEAR(GreenwichSiderealTime(2446895.5), meeus, 0.02 * kSecondOfTime);
  EXPECT_NEAR(GreenwichSiderealTime(2446895.5), 3.45037998, 5e-9);
  EXPECT_NEAR(GreenwichSiderealTime(2451545.0), 4.89489880, 5e-9);
}

// Against ERFA's IAU 1982 mean sidereal time plus the 1994 equation of the equinoxes with
// the full IAU 1980 nutation (eraGst94, UT1 = TT = the given Julian date), every 0.37 days
// from 1800 to 2200. The mean sidereal times agree to 6e-9 rad; the difference is the
// nutation terms left out of the four-term series (largest 0.14" sin of the Sun's mean
// anomaly, 0.07" of the Moon's): dpsi differs by up to 0.347", which is 1.526e-6 rad of
// sidereal time (measured in 2197). Those terms are periodic, so over 50 years the mean
// difference stays within 1.11e-8 rad (measured); a fault in the secular part would not.
TEST(GreenwichSiderealTime, AgreesWithErfaFrom1800To2200) {
  constexpr double kJd1800 = 2378496.5;
  constexpr double kJd2200 = 2524593.5;
  constexpr double kBlock_d = (kJd2200 - kJd1800) / 8;
  double largest = 0;
  double largest_block_mean = 0;
  for (int block = 0; block < 8; ++block) {
    double sum = 0;
    int count = 0;
    for (double jd = kJd1800 + block * kBlock_d; jd < kJd1800 + (block + 1) * kBlock_d;
         jd += 0.37) {
      const double difference = AngleDifference(GreenwichSiderealTime(jd), eraGst94(jd, 0.0));
      largest = std::fmax(largest, std::fabs(difference));
      sum += difference;
      ++count;
    }
    largest_block_mean = std::fmax(largest_block_mean, std::fabs(sum / count));
  }
  EXPECT_LT(largest, 1.6e-6);
  EXPECT_LT(largest_block_mean, 1.3e-8);
}

// Five thousand years either side of J2000 the mean sidereal time's T^2 and T^3 terms reach
// 0.017 rad and 5.6e-5 rad and must still agree with ERFA's. The difference grows to 9.57e-6 rad
// (measured, every 37.1 days, largest near 7000): the four-term nutation has constant
// coefficients and arguments linear in T, while the IAU 1980 series has -0.01742" T on its
// largest term and 7.47" T^2 in the node's longitude.
TEST(GreenwichSiderealTime, AgreesWithErfaFromMinus3000To7000) {
  constexpr double kJdMinus3000 = 2451545.0 - 5000 * 365.25;
  constexpr double kJd7000 = 2451545.0 + 5000 * 365.25;
  double largest = 0;
  for (double jd = kJdMinus3000; jd < kJd7000; jd += 37.1) {
    largest = std::fmax(largest,
                        std::fabs(AngleDifference(GreenwichSiderealTime(jd), eraGst94(jd, 0.0))));
  }
  EXPECT_LT(largest, 1e-5);
}

TEST(GreenwichSiderealTime, InRangeFarFromJ2000) {
  for (double jd = -1e9; jd <= 1e9; jd += 987654.321) {
    const double theta = GreenwichSiderealTime(jd);
    ASSERT_GE(theta, 0.0) << jd;
    ASSERT_LT(theta, kFullTurn) << jd;
  }
  for (const double jd : {-1e15, 1e15, 1e20, -1e20}) {
    const double theta = GreenwichSiderealTime(jd);
    EXPECT_TRUE(theta >= 0.0 && theta < kFullTurn) << jd << " gave " << theta;
  }
}

TEST(GreenwichSiderealTime, NonFiniteGivesNaN) {
  for (const double jd : {kNaN, kInf, -kInf, 1e300}) {
    EXPECT_TRUE(std::isnan(GreenwichSiderealTime(jd))) << jd;
  }
}

}  // namespace
}  // namespace orbigon::time
