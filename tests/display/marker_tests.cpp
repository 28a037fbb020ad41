/*
 * Checks when a position marker is set, down to the pixel. PlotMarker turns an Earth-fixed
 * position into view coordinates, weighs it against the previous one kept in a MarkerState and
 * returns whether the point counts as visible; the tests then read the raster back through the
 * frame probe. Since a result depends on the position before, one state is carried through a
 * sequence and a new one starts the next. Further tests pin the coordinate transform bit by bit
 * and the darkened colours.
 */
#include "display/marker.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "display/view.hpp"
#include "fake_host.hpp"
#include "frame_probe.hpp"

namespace orbigon::display {
namespace {

using testing::FakeHost;
using testing::Window;

constexpr double kDeg = 0.017453292519943295;

// One window unit is about 80 pixels both ways (639 / 8 columns, 479 / 6 rows), so the unit disc
// keeps its shape and positions well clear of it still fit on the screen.
class MarkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine.ShowGraphicsScreen();
    machine.raster().SetWindow(-4.0f, -3.0f, 4.0f, 3.0f);
  }
  // Rounds to the nearest pixel and reads that one alone, with no tolerance; a point off the
  // screen gives -1.
  int PixelAtWindowPoint(double x, double y) const {
    return testing::PixelAt(machine, static_cast<int>(std::lround(testing::PixelColumn(window, x))),
                            static_cast<int>(std::lround(testing::PixelRow(window, y))));
  }

  FakeHost host;
  // Built from `host`, so it must be declared after it: members are constructed in declaration
  // order.
  platform::Machine machine{host};
  // Must match the corners SetUp gives to SetWindow, since expected pixels are computed from it.
  Window window{-4.0, -3.0, 4.0, 3.0};
};

TEST_F(MarkerTest, APointIsSetWhenThisAndThePreviousPositionAreAlikeVisible) {
  // Seen from latitude 0, longitude 0: depth is Earth-fixed x, the picture is (y, z).
  struct Step {
    std::array<double, 3> position;
    bool shown;
  };
  struct Case {
    std::string name;
    std::vector<Step> steps;
  };
  // A point shows when this and the previous position both have depth >= 0, or both have y^2 + z^2
  // >= 1; one of each is not enough. From (2, 0.5, 0), in front within the disc, to (-1, 1.5, 0),
  // clear but behind, nothing is set; (-1, 1.6, 0) then has a clear predecessor and shows. The
  // zero state counts as in front and as inside the disc.
  const Case cases[] = {
      {"in front from the zero state", {{{2, 0, 0}, true}, {{0.5, 0.3, 0.2}, true}}},
      {"on the dividing plane counts as in front", {{{0, 0.5, 0}, true}}},
      {"behind within the disc", {{{-2, 0, 0}, false}, {{-2, 0.5, 0.5}, false}}},
      {"behind and clear of the disc needs a clear predecessor",
       {{{-1, 1.5, 0}, false}, {{-1, 1.6, 0}, true}, {{-1, 0, 1}, true}}},
      {"reappearing from behind the globe",
       {{{-2, 0.1, 0}, false},
        {{-2, 0.2, 0}, false},
        {{-2, 0.3, 0}, false},
        {{2, 0.4, 0}, false},
        {{2, 0.5, 0}, true}}},
      {"from the front within the disc to clear of it behind",
       {{{2, 0.5, 0}, true}, {{-1, 1.5, 0}, false}, {{-1, 1.6, 0}, true}}},
      {"clear of the disc in front then behind", {{{1, 2, 0}, true}, {{-1, 2, 0.5}, true}}},
      {"going behind the disc hides at once", {{{1, 0.2, 0}, true}, {{-1, 0.3, 0}, false}}},
      {"behind on the rim itself is clear of the disc",
       {{{-1, 1.5, 0}, false}, {{-1, 1, 0}, true}}},
      {"behind the nearest double inside the rim is hidden",
       {{{-1, 1.5, 0}, false}, {{-1, std::nextafter(1.0, 0.0), 0}, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost h;
    platform::Machine m{h};
    m.ShowGraphicsScreen();
    m.raster().SetWindow(-4.0f, -3.0f, 4.0f, 3.0f);
    // A new state for each case, or the last position of one case would decide the first step of
    // the next.
    MarkerState state;
    const ViewMatrix view = MakeViewMatrix(0, 0);
    for (std::size_t k = 0; k < c.steps.size(); ++k) {
      const Step& step = c.steps[k];
      // A colour of its own ties a pixel to its step, and it is never 0, the value expected where
      // the point stays hidden.
      const std::int16_t colour = static_cast<std::int16_t>(9 + k);
      EXPECT_EQ(PlotMarker(m, view, state, step.position, colour), step.shown) << "step " << k + 1;
      const int pixel = testing::PixelAt(
          m, static_cast<int>(std::lround(testing::PixelColumn(window, step.position[1]))),
          static_cast<int>(std::lround(testing::PixelRow(window, step.position[2]))));
      EXPECT_EQ(pixel, step.shown ? colour : 0) << "step " << k + 1;
    }
  }
}

TEST_F(MarkerTest, RecordsTheViewCoordinatesOfEveryPosition) {
  // Seen from 30 N, 45 E; the reference is the view matrix in closed form.
  const double phi = 30 * kDeg;
  const double lambda = 45 * kDeg;
  const ViewMatrix view = MakeViewMatrix(30, 45);
  MarkerState state;
  // The second position lies behind the globe, at depth about -2.03, so the record is shown to be
  // kept for negative depths too.
  for (const std::array<double, 3>& p :
       {std::array<double, 3>{1.2, -0.4, 0.9}, std::array<double, 3>{-3.0, 0.5, -1.0}}) {
    PlotMarker(machine, view, state, p, 14);
    const double depth = std::cos(phi) * std::cos(lambda) * p[0] +
                         std::cos(phi) * std::sin(lambda) * p[1] + std::sin(phi) * p[2];
    const double east = -std::sin(lambda) * p[0] + std::cos(lambda) * p[1];
    const double north = -std::sin(phi) * std::cos(lambda) * p[0] -
                         std::sin(phi) * std::sin(lambda) * p[1] + std::cos(phi) * p[2];
    EXPECT_NEAR(state.last.depth, depth, 1e-15);
    EXPECT_NEAR(state.last.east, east, 1e-15);
    EXPECT_NEAR(state.last.north, north, 1e-15);
    EXPECT_NEAR(state.last.radiusSquared, east * east + north * north, 1e-14);
  }
  // The first position was in front (depth > 0), so it was set where the view puts it.
  const double east = -std::sin(lambda) * 1.2 + std::cos(lambda) * -0.4;
  const double north = -std::sin(phi) * std::cos(lambda) * 1.2 -
                       std::sin(phi) * std::sin(lambda) * -0.4 + std::cos(phi) * 0.9;
  EXPECT_EQ(PixelAtWindowPoint(east, north), 14);
}

TEST(ToViewPoint, HasTheBitsOfTheMatrixProduct) {
  // Signed zeros and mixed signs among random viewpoints and positions: each coordinate is
  // the sum the matrix product forms, from 0 in the same order (0 + -0 is +0).
  std::mt19937_64 random(20261225);
  std::uniform_real_distribution<double> latitude(-90, 90), longitude(0, 360), coordinate(-7, 7);
  std::vector<std::array<double, 3>> positions = {{0.0, -0.0, -0.0}, {-0.0, -0.0, -0.0}};
  for (int n = 0; n < 200; ++n)
    positions.push_back({coordinate(random), coordinate(random), coordinate(random)});
  for (int n = 0; n < 50; ++n) {
    const ViewMatrix view =
        n == 0 ? MakeViewMatrix(0, 0) : MakeViewMatrix(latitude(random), longitude(random));
    for (const std::array<double, 3>& p : positions) {
      RealVector w;
      MatrixTimesVector(view, RealVector(p), w, 3, 3);
      const ViewPoint seen = ToViewPoint(view, RealVector(p));
      const double expected[] = {w(2), w(3), w(1), w(2) * w(2) + w(3) * w(3)};
      const double got[] = {seen.east, seen.north, seen.depth, seen.radiusSquared};
      for (int i = 0; i < 4; ++i) {
        // Compared as bits because +0.0 == -0.0 would let a wrong zero sign pass.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(expected[i]))
            << "coordinate " << i << " of (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
      }
    }
  }
}

TEST_F(MarkerTest, APointOutsideTheWindowIsClipped) {
  MarkerState state;
  // The result tells of visibility, not of a lit pixel: depth 1 is in front, yet y = 9 is beyond
  // the right edge at 4.
  EXPECT_TRUE(PlotMarker(machine, MakeViewMatrix(0, 0), state, {1, 9, 0}, 12));
  EXPECT_EQ(testing::CountLit(machine), 0);
}

TEST(EclipsedColour, BrightColoursDarkenAndNoneTurnsBlack) {
  // The low 8 bits are taken first and then capped at 15: 300 keeps 44, counts as 15 and gives 7,
  // while 265 keeps 9 and gives 1.
  const std::vector<std::pair<std::int16_t, std::int16_t>> cases = {
      {9, 1},
      {10, 2},
      {11, 3},
      {12, 4},
      {13, 5},
      {14, 6},
      {15, 7},
      {0, 8},
      {1, 8},
      {7, 8},
      {8, 8},
      // As the point operation draws them: above 15 as 15, else by the low 8 bits.
      {16, 7},
      {300, 7},
      {256, 8},
      {265, 1},
      {-1, 7},
  };
  for (const auto& [colour, eclipsed] : cases)
    EXPECT_EQ(EclipsedColour(colour), eclipsed) << colour;
}

}  // namespace
}  // namespace orbigon::display
