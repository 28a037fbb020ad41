#include "app/shadow_tally.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orbigon::app {
namespace {

TEST(ShadowTally, CountsRunsOfShadowedStepsAsEclipses) {
  // 60 s steps: in shadow from the first step (an eclipse under way when the display
  // starts still counts), then a partial step, sunlight, and a longer eclipse of three
  // steps, the penumbra included.
  ShadowTally tally;
  for (double sunlit : {0.0, 0.4, 1.0, 1.0, 0.9, 0.0, 0.2, 1.0}) tally.Add(60, sunlit);
  EXPECT_EQ(tally.eclipses(), 2);
  EXPECT_EQ(tally.longest_s(), 180);
  EXPECT_DOUBLE_EQ(tally.shadowShare(), 5.0 / 8);
  EXPECT_EQ(ShadowSummary(3, tally),
            "satellite 3: 2 eclipses, the longest 3.0 min, 62.5 % of the time in shadow");
}

TEST(ShadowTally, NoTimeNoShadow) {
  const ShadowTally tally;
  EXPECT_EQ(ShadowSummary(1, tally),
            "satellite 1: 0 eclipses, the longest 0.0 min, 0.0 % of the time in shadow");
  ShadowTally one;
  one.Add(30, 0.5);
  EXPECT_EQ(ShadowSummary(2, one),
            "satellite 2: 1 eclipse, the longest 0.5 min, 100.0 % of the time in shadow");
}

}  // namespace
}  // namespace orbigon::app
