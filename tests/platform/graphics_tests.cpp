// The coordinate window, line and point drawing, colours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "fake_host.hpp"
#include "platform/machine.hpp"

namespace orbigon::platform {
namespace {

using testing::FakeHost;

class Graphics : public ::testing::Test {
 protected:
  void SetUp() override { machine.ShowGraphicsScreen(); }
  std::uint8_t Pixel(int x, int y) const {
    return raster.frame()[static_cast<std::size_t>(y) * kScreenWidth + x];
  }
  int LitPixels() const {
    int count = 0;
    for (std::uint8_t p : raster.frame()) count += p != 0;
    return count;
  }
  FakeHost host;
  Machine machine{host};
  Raster& raster = machine.raster();
  TextScreen& screen = machine.textScreen();
};

TEST_F(Graphics, ProgressBelongsToTheGraphicsScreenAndRefreshShowsIt) {
  machine.ShowTextScreen();
  EXPECT_FALSE(machine.progress());
  machine.ShowGraphicsScreen();
  EXPECT_EQ(machine.progress(), 0.0);
  const int changes = host.changes;
  machine.Refresh(0.25);
  EXPECT_EQ(host.changes, changes + 1);
  EXPECT_EQ(machine.progress(), 0.25);
  machine.Refresh(1.5);
  EXPECT_EQ(machine.progress(), 1.0);
  machine.Refresh(std::nan(""));
  EXPECT_EQ(machine.progress(), 0.0);
  machine.ShowTextScreen();
  EXPECT_FALSE(machine.progress());
}

TEST_F(Graphics, PointsTellTheHostTogetherAndAllBeforeAWait) {
  raster.SetWindow(-1, -1, 1, 1);
  const int told = host.changes;
  // Points in cells that show no glyph: counted, not told one by one.
  const auto drawPoints = [&](int n) {
    for (int i = 0; i < n; ++i) raster.SetPoint(0.5f, 0.5f, 1 + i % 15);
  };
  drawPoints(Raster::kPointsPerTelling - 1);
  EXPECT_EQ(host.changes, told);
  drawPoints(1);
  EXPECT_EQ(host.changes, told + 1);
  drawPoints(3);
  EXPECT_EQ(host.changes, told + 1);
  // A refresh point tells the host of them; a wait of those drawn after it.
  machine.Refresh(0.5);
  drawPoints(2);
  raster.SetPoint(5, 5, 4);  // off the screen: counted too
  host.Press("a");
  machine.WaitKey(KeyWait::NextStep);
  ASSERT_EQ(host.changesAtWaits.size(), 1u);
  EXPECT_EQ(host.changesAtWaits[0], told + 3);
  // Nothing drawn since: the next wait tells nothing more.
  host.Press("b");
  machine.WaitKey(KeyWait::NextStep);
  EXPECT_EQ(host.changesAtWaits.back(), told + 3);
  EXPECT_EQ(Pixel(479, 120), 2);  // (0.5, 0.5): the last colour set there
}

TEST_F(Graphics, WithoutAWindowCoordinatesArePixels) {
  raster.SetPoint(10, 20, 4);
  EXPECT_EQ(Pixel(10, 20), 4);
  raster.SetPoint(639, 479, 5);
  EXPECT_EQ(Pixel(639, 479), 5);
  raster.SetPoint(10.4f, 20.6f, 6);  // nearest pixel
  EXPECT_EQ(Pixel(10, 21), 6);
  EXPECT_EQ(LitPixels(), 3);
}

struct CornerCase {
  float x, y;
  int column, row;
};

TEST_F(Graphics, WindowMapsItsCornersOntoTheScreensCorners) {
  const CornerCase cases[] = {
      {-2.0f, -1.5f, 0, 479},   {2.0f, 1.5f, 639, 0},     {-2.0f, 1.5f, 0, 0},
      {2.0f, -1.5f, 639, 479},  {-1.0f, 0.75f, 160, 120},  // 159.75, 119.75
      {1.0f, -0.75f, 479, 359},                            // 479.25, 359.25
  };
  // Both corner orders give the same window.
  for (const bool swapped : {false, true}) {
    for (const CornerCase& c : cases) {
      SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (swapped ? " swapped" : ""));
      FakeHost fresh;
      Machine m{fresh};
      m.ShowGraphicsScreen();
      if (swapped) {
        m.raster().SetWindow(2, 1.5f, -2, -1.5f);
      } else {
        m.raster().SetWindow(-2, -1.5f, 2, 1.5f);
      }
      m.raster().SetPoint(c.x, c.y, 14);
      EXPECT_EQ(m.raster().frame()[static_cast<std::size_t>(c.row) * kScreenWidth + c.column], 14);
    }
  }
}

TEST_F(Graphics, WindowWithEqualOrNonFiniteEndsIsFatal) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float windows[][4] = {
      {0, 0, 0, 1}, {0, 1, 1, 1}, {nan, 0, 1, 1}, {0, 0, inf, 1}, {0, -inf, 1, 1},
  };
  for (const auto& w : windows) {
    FakeHost fresh;
    Machine m{fresh};
    m.ShowGraphicsScreen();
    EXPECT_TRUE(testing::EndsWithFatal(
        fresh, m, [&] { m.raster().SetWindow(w[0], w[1], w[2], w[3]); }, "Illegal function call"));
  }
}

TEST_F(Graphics, LineIncludesBothEndsAndStaysWithinHalfAPixel) {
  raster.Line(3, 2, 23, 9, 2);
  EXPECT_EQ(Pixel(3, 2), 2);
  EXPECT_EQ(Pixel(23, 9), 2);
  // An x-major line has one pixel per column, each nearest the true line.
  int count = 0;
  for (int x = 0; x < 40; ++x) {
    int inColumn = 0;
    for (int y = 0; y < 20; ++y) {
      if (Pixel(x, y) == 0) continue;
      ++inColumn;
      EXPECT_LE(std::abs(y - (2.0 + (x - 3) * 7.0 / 20.0)), 0.5) << x << "," << y;
    }
    EXPECT_EQ(inColumn, x >= 3 && x <= 23 ? 1 : 0) << "column " << x;
    count += inColumn;
  }
  EXPECT_EQ(count, 21);
}

TEST_F(Graphics, ALineOfOnePointSetsOnePixel) {
  raster.Line(50, 60, 50, 60, 3);
  EXPECT_EQ(Pixel(50, 60), 3);
  EXPECT_EQ(LitPixels(), 1);
}

TEST_F(Graphics, LinesAreClippedAtTheWindowsEdges) {
  raster.SetWindow(-2, -1.5f, 2, 1.5f);
  // Horizontal through the middle, both ends far outside: the whole row and no more.
  raster.Line(-10, 0.3f, 10, 0.3f, 7);
  const int row = static_cast<int>(std::floor((1.5 - 0.3f) * 479 / 3.0 + 0.5));
  for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(Pixel(x, row), 7) << x;
  EXPECT_EQ(LitPixels(), kScreenWidth);
  // Entirely outside: nothing.
  raster.Line(2.5f, -3, 3, 3, 9);
  raster.Line(-5, 1.6f, 5, 1.6f, 9);
  EXPECT_EQ(LitPixels(), kScreenWidth);
}

TEST_F(Graphics, ClippedDiagonalKeepsTheUnclippedPixels) {
  // From far above-left to far below-right through the pixel diagonal.
  raster.Line(-100, -100, 700, 700, 10);
  for (int k = 0; k < kScreenHeight; ++k) ASSERT_EQ(Pixel(k, k), 10) << k;
  EXPECT_EQ(LitPixels(), kScreenHeight);
}

TEST_F(Graphics, HugeCoordinatesNeitherOverflowNorHang) {
  const float big = std::numeric_limits<float>::max();
  raster.Line(-big, 0, big, 0, 1);
  for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(Pixel(x, 0), 1) << x;
  // A diagonal from one end of the float range to the other: double precision cannot
  // place it to the pixel, but it must cross the screen from its top-left corner.
  raster.Line(-big, -big, big, big, 2);
  EXPECT_EQ(Pixel(0, 0), 2);
  EXPECT_TRUE(Pixel(478, 479) == 2 || Pixel(479, 479) == 2);
  EXPECT_EQ(Pixel(240, 240), 2);
  raster.Line(big, big, big / 2, big, 3);  // far outside
  raster.SetPoint(big, -big, 3);
  raster.Line(std::numeric_limits<float>::quiet_NaN(), 0, 5, 5, 3);
  raster.SetPoint(std::numeric_limits<float>::infinity(), 5, 3);
  for (std::uint8_t p : raster.frame()) ASSERT_NE(p, 3);
  // The same through a tiny window, where ordinary numbers become huge pixel values.
  raster.SetWindow(0, 0, 1e-30f, 1e-30f);
  raster.Line(-1e30f, 2.5e-31f, 1e30f, 2.5e-31f, 4);  // row 359.25
  EXPECT_EQ(Pixel(0, 359), 4);
  EXPECT_EQ(Pixel(639, 359), 4);
}

TEST_F(Graphics, PointsOutsideTheWindowAreNotDrawn) {
  raster.SetWindow(-1, -1, 1, 1);
  raster.SetPoint(1.01f, 0, 5);
  raster.SetPoint(0, -1.01f, 5);
  raster.SetPoint(-1.01f, 0, 5);
  raster.SetPoint(0, 1.01f, 5);
  EXPECT_EQ(LitPixels(), 0);
}

// A point is set at the pixel its coordinates divided by the window's span round to, on
// pixel edges too, where a product with the span's reciprocal may round the other way: a
// window 49 times the screen's size puts x = 49 (k + 0.5) exactly on an edge, which times
// the double nearest 1/49 falls short of it for about half the columns (and 103 times for
// more). Each window is tried at the edges of every pixel column and row and just either
// side of them, and beyond the screen.
TEST_F(Graphics, PointsOnPixelEdgesAreSetWhereTheirQuotientRounds) {
  struct WindowCase {
    float x1, y1, x2, y2;
  };
  const WindowCase windows[] = {
      {0, 0, 639 * 49, 479 * 49},        // 49 units a pixel: edges exact
      {0, 0, 639 * 103, 479 * 103},      // and 103
      {-2.6666667f, -2, 2.6666667f, 2},  // a selection's window at zoom 2
      {-1e-6f, 3e-7f, 2e-6f, 9e-7f},     // tiny
      {-3e30f, -1e30f, 5e30f, 2e30f},    // huge
  };
  for (const WindowCase& w : windows) {
    raster.SetWindow(w.x1, w.y1, w.x2, w.y2);
    const double width = double{w.x2} - w.x1, height = double{w.y2} - w.y1;
    const float midY = static_cast<float>((double{w.y1} + w.y2) / 2);
    const float midX = static_cast<float>((double{w.x1} + w.x2) / 2);
    const auto check = [&](float x, float y) {
      const std::optional<Raster::Pixel> expected = raster.PixelOf(x, y);
      raster.SetPoint(x, y, 12);
      if (expected) {
        ASSERT_EQ(Pixel(expected->x, expected->y), 12)
            << x << ", " << y << " in window " << w.x1 << ", " << w.y1 << ", " << w.x2 << ", "
            << w.y2;
        raster.SetScreenPixel(expected->x, expected->y, 0);
      }
      ASSERT_EQ(LitPixels(), 0) << x << ", " << y;
    };
    for (int k = -3; k <= kScreenWidth + 2; ++k) {
      const auto edge = static_cast<float>(w.x1 + (k + 0.5) * width / (kScreenWidth - 1));
      for (const float x :
           {std::nextafter(edge, -HUGE_VALF), edge, std::nextafter(edge, HUGE_VALF)})
        check(x, midY);
    }
    for (int k = -3; k <= kScreenHeight + 2; ++k) {
      const auto edge = static_cast<float>(w.y2 - (k + 0.5) * height / (kScreenHeight - 1));
      for (const float y :
           {std::nextafter(edge, -HUGE_VALF), edge, std::nextafter(edge, HUGE_VALF)})
        check(midX, y);
    }
  }
}

TEST_F(Graphics, ColoursAboveFifteenAreDrawnAsFifteen) {
  struct ColourCase {
    int colour;
    std::uint8_t drawn;
  };
  const ColourCase cases[] = {{0, 0},    {1, 1},   {7, 7},   {8, 8},   {15, 15},  {16, 15},
                              {255, 15}, {256, 0}, {263, 7}, {-1, 15}, {-256, 0}, {0x7FFF, 15}};
  int x = 0;
  for (const ColourCase& c : cases) {
    raster.SetPoint(static_cast<float>(x), 100, 9);  // something to overwrite
    raster.SetPoint(static_cast<float>(x), 100, c.colour);
    raster.Line(static_cast<float>(x), 200, static_cast<float>(x), 210, c.colour);
    EXPECT_EQ(Pixel(x, 100), c.drawn) << "colour " << c.colour;
    EXPECT_EQ(Pixel(x, 205), c.drawn) << "colour " << c.colour;
    ++x;
  }
}

TEST_F(Graphics, ANewGraphicsScreenForgetsTheWindow) {
  raster.SetWindow(-1, -1, 1, 1);
  raster.SetPoint(0, 0, 5);
  machine.ShowGraphicsScreen();
  EXPECT_EQ(LitPixels(), 0);
  raster.SetPoint(10, 20, 6);
  EXPECT_EQ(Pixel(10, 20), 6);
}

}  // namespace
}  // namespace orbigon::platform
