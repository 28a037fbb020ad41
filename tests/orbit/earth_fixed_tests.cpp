#include "orbit/earth_fixed.hpp"

#include <gtest/gtest.h>

#include "common/constants.hpp"

namespace orbigon::orbit {
namespace {

TEST(EarthFixedPosition, TurnsThePositionAboutThePolarAxis) {
  const StateVector state{EarthRadius, 0, 2 * EarthRadius, 0, 0, 0};
  const auto atZero = EarthFixedPosition(state, 0);
  EXPECT_DOUBLE_EQ(atZero[0], 1);
  EXPECT_DOUBLE_EQ(atZero[2], 2);
  // After the Earth turned 90 degrees east, the inertial x axis lies at 90 degrees west.
  const auto turned = EarthFixedPosition(state, kFullTurn / 4);
  EXPECT_NEAR(turned[0], 0, 1e-15);
  EXPECT_NEAR(turned[1], -1, 1e-15);
  EXPECT_DOUBLE_EQ(turned[2], 2);
}

}  // namespace
}  // namespace orbigon::orbit
