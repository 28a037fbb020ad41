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

constexpr double kSecondOfTime = kFullTurn / 86400;
constexpr double kJd1800 = 2378496.5;
constexpr double kJd2200 = 2524593.5;

// J. Meeus, Astronomical Algorithms, examples 12.a (1987 April 10, 0 h UT: 13 h 10 m
// 46.3668 s) and 12.b (19 h 21 m UT: 128.7378734 deg), and ERFA's validation case
// eraGmst82(2400000.5, 53736.0) = 1.754174981860675096. The products of the whole Julian date
// round to about 2e-9 rad.
TEST(MeanSiderealTime, PublishedValues) {
  EXPECT_NEAR(MeanSiderealTime(2446895.5), (13 * 3600 + 10 * 60 + 46.3668) * kSecondOfTime,
              0.0001 * kSecondOfTime);
  EXPECT_NEAR(MeanSiderealTime(2446895.5 + (19 * 60 + 21) / 1440.0),
              128.7378734 * kRadiansPerDegree, 5e-9);
  EXPECT_NEAR(MeanSiderealTime(2453736.5), 1.754174981860675096, 5e-9);
}

// The same IAU 1982 expression as ERFA's eraGmst82 (UT1 = the given Julian date), written in
// degrees of the whole Julian date: from 1800 to 2200 they agree to 1e-8 rad (measured
// 5.8e-9), and five thousand years either side of J2000, where the T^2 and T^3 terms reach
// 0.017 rad and 5.6e-5 rad, to 2e-7 rad (measured 1.35e-7, the rate 360.98564736629 deg per
// day being rounded to 1e-11).
TEST(MeanSiderealTime, AgreesWithErfa) {
  for (double jd = kJd1800; jd < kJd2200; jd += 0.37) {
    ASSERT_LT(std::fabs(AngleDifference(MeanSiderealTime(jd), eraGmst82(jd, 0.0))), 1e-8) << jd;
  }
  for (double jd = 2451545.0 - 5000 * 365.25; jd < 2451545.0 + 5000 * 365.25; jd += 37.1) {
    ASSERT_LT(std::fabs(AngleDifference(MeanSiderealTime(jd), eraGmst82(jd, 0.0))), 2e-7) << jd;
  }
}

// Against ERFA's eraEqeq94 (the full IAU 1980 nutation and the eraObl80 obliquity), from 1800
// to 2200 within the 0.5" that the four-term nutation in longitude allows (measured 0.316").
TEST(EquationOfEquinoxes, AgreesWithErfaFrom1800To2200) {
  for (double jd = kJd1800; jd < kJd2200; jd += 1.1) {
    ASSERT_NEAR(EquationOfEquinoxes(jd), eraEqeq94(jd, 0.0), 0.5 * kRadiansPerArcsecond) << jd;
  }
}

// The one published apparent time: Meeus, example 12.a, 1987 April 10, 0 h UT, 13 h 10 m
// 46.1351 s with the full nutation (dpsi -3.788"); the four terms give dpsi -3.863", 0.075"
// less, which is 0.005 s of time.
TEST(GreenwichSiderealTime, PublishedValue) {
  EXPECT_NEAR(GreenwichSiderealTime(2446895.5), (13 * 3600 + 10 * 60 + 46.1351) * kSecondOfTime,
              0.01 * kSecondOfTime);
}

// Not published: the program's own results at 1987 April 10, 0 h UT and at J2000, to the bit,
// so that any change to the order of the arithmetic shows.
TEST(GreenwichSiderealTime, OwnResultsKeepTheirBits) {
  EXPECT_EQ(GreenwichSiderealTime(2446895.5), 3.4503799815099265);
  EXPECT_EQ(GreenwichSiderealTime(2451545.0), 4.8948987995200701);
}

// Mean time plus equation against eraGst94 from 1800 to 2200: within 1.6e-6 rad, the
// 0.347" of dpsi that the four terms leave out (measured 1.527e-6 rad, in 2197).
TEST(GreenwichSiderealTime, AgreesWithErfaFrom1800To2200) {
  for (double jd = kJd1800; jd < kJd2200; jd += 1.1) {
    ASSERT_LT(std::fabs(AngleDifference(GreenwichSiderealTime(jd), eraGst94(jd, 0.0))), 1.6e-6)
        << jd;
  }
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
