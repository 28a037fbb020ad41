#include "orbit/elements_to_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/constants.hpp"
#include "orbit_test_support.hpp"

namespace orbigon::orbit {
namespace {

using testing::kDeg;
using testing::PerifocalState;

TEST(ElementsToState, CircularEquatorialOrbitStartsOnTheXAxisMovingProgradeInY) {
  const std::optional<StateVector> s = ElementsToState({7000.0, 0.0, 0.0, 0.0, 0.0, 0.0});
  ASSERT_TRUE(s);
  const StateVector expected{7000.0, 0.0, 0.0, 0.0, std::sqrt(398600.5 / 7000.0), 0.0};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ((*s)[i], expected[i]) << "component " << i + 1;
  EXPECT_NEAR((*s)[4], 7.546, 5e-4);
}

TEST(ElementsToState, CircularOrbitDependsOnPerigeeAndAnomalyOnlyThroughTheirSum) {
  const ElementSet base{8000.0, 0.0, 40.0 * kDeg, 0.0, 25.0 * kDeg, 70.0 * kDeg};
  const StateVector reference = testing::StateOf(base);
  for (const auto& [omega, nu] : {std::pair{30.0, 40.0}, {70.0, 0.0}, {-20.0, 90.0}}) {
    ElementSet shifted = base;
    shifted.argumentOfPerigee = omega * kDeg;
    shifted.trueAnomaly = nu * kDeg;
    const StateVector s = testing::StateOf(shifted);
    for (int i = 0; i < 6; ++i) {
      EXPECT_NEAR(s[i], reference[i], 1e-12 * (i < 3 ? 8000.0 : 8.0))
          << "omega " << omega << " nu " << nu << " component " << i + 1;
    }
  }
}

TEST(ElementsToState, PolarOrbitAtNinetyDegreesArgumentOfLatitudeLiesOnThePositiveZAxis) {
  const double a = 8000.0, e = 0.1;
  const ElementSet elements{a, e, 90.0 * kDeg, 60.0 * kDeg, 0.0, 30.0 * kDeg};
  const StateVector s = testing::StateOf(elements);
  const double r = (1.0 - e * e) * a / (1.0 + e * std::cos(30.0 * kDeg));
  EXPECT_NEAR(s[0], 0.0, 1e-9);
  EXPECT_NEAR(s[1], 0.0, 1e-9);
  EXPECT_NEAR(s[2], r, 1e-9);
}

// The model's formula against the textbook perifocal rotation, over elliptic, circular,
// retrograde and hyperbolic orbits and angles outside one turn.
TEST(ElementsToState, AgreesWithThePerifocalRotation) {
  const ElementSet cases[] = {
      {6796.0, 0.0005, 51.64 * kDeg, 90.0 * kDeg, 120.0 * kDeg, 0.0},
      {26554.0, 0.72, 63.4 * kDeg, 270.0 * kDeg, 60.0 * kDeg, 180.0 * kDeg},
      {7078.14, 0.001, 98.19 * kDeg, 33.0 * kDeg, 200.0 * kDeg, 300.0 * kDeg},
      {42164.17, 0.0, 0.0, 0.0, 0.0, 75.0 * kDeg},
      {12000.0, 0.3, 150.0 * kDeg, -45.0 * kDeg, 400.0 * kDeg, -100.0 * kDeg},
      {-10000.0, 1.5, 30.0 * kDeg, 10.0 * kDeg, 80.0 * kDeg, 60.0 * kDeg},  // hyperbolic
  };
  for (const ElementSet& elements : cases) {
    const StateVector s = testing::StateOf(elements);
    const StateVector reference = PerifocalState(elements);
    const double r = testing::Norm3(reference[0], reference[1], reference[2]);
    const double v = testing::Norm3(reference[3], reference[4], reference[5]);
    for (int i = 0; i < 6; ++i) {
      EXPECT_NEAR(s[i], reference[i], 1e-13 * (i < 3 ? r : v))
          << "a " << elements.semimajorAxis << " component " << i + 1;
    }
  }
}

TEST(ElementsToState, HyperbolicOrbitHasTheEnergyOfItsSemimajorAxis) {
  const ElementSet elements{-10000.0, 1.5, 30.0 * kDeg, 10.0 * kDeg, 80.0 * kDeg, 60.0 * kDeg};
  const StateVector s = testing::StateOf(elements);
  const double r = testing::Norm3(s[0], s[1], s[2]);
  const double v2 = s[3] * s[3] + s[4] * s[4] + s[5] * s[5];
  // vis-viva: v^2/2 - mu/r = -mu/(2a), positive for a < 0.
  EXPECT_NEAR(0.5 * v2 - EarthGravParameter / r, -EarthGravParameter / (2.0 * -10000.0), 1e-12);
}

TEST(ElementsToState, RefusesElementsThatGiveNoOrbit) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // e = 1.25 and this nu make 1 + e cos(nu) exactly 0 with p > 0 (a < 0).
  const double nuAtAsymptote = 2.498091544796509;
  ASSERT_EQ(1.0 + 1.25 * std::cos(nuAtAsymptote), 0.0);
  struct Case {
    const char* why;
    ElementSet elements;
  };
  const Case cases[] = {
      {"parabolic e = 1", {7000.0, 1.0, 0.5, 0.0, 0.0, 0.0}},
      {"e > 1 with a > 0", {7000.0, 1.2, 0.5, 0.0, 0.0, 0.0}},
      {"a < 0 with e < 1", {-7000.0, 0.5, 0.5, 0.0, 0.0, 0.0}},
      {"a = 0", {0.0, 0.1, 0.5, 0.0, 0.0, 0.0}},
      {"1 + e cos(nu) = 0", {-10000.0, 1.25, 0.5, 0.0, 0.0, nuAtAsymptote}},
      // r would come out negative: a point of the other branch of the hyperbola.
      {"beyond the asymptote", {-7000.0, 1.5, 0.5, 0.0, 0.0, 180.0 * kDeg}},
      {"NaN semimajor axis", {nan, 0.1, 0.5, 0.0, 0.0, 0.0}},
      {"infinite semimajor axis", {inf, 0.1, 0.5, 0.0, 0.0, 0.0}},
      {"NaN inclination", {7000.0, 0.1, nan, 0.0, 0.0, 0.0}},
      {"infinite true anomaly", {7000.0, 0.1, 0.5, 0.0, 0.0, inf}},
  };
  for (const Case& c : cases) EXPECT_FALSE(ElementsToState(c.elements)) << c.why;
}

}  // namespace
}  // namespace orbigon::orbit
