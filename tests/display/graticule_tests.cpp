#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "display/globe.hpp"
#include "display/view.hpp"
#include "fake_host.hpp"
#include "frame_probe.hpp"

namespace orbigon::display {
namespace {

using testing::ColourNear;
using testing::FakeHost;
using testing::Window;

constexpr double kDeg = 0.017453292519943295;

TEST(BuildTemplates, HoldsTheMeridianAndTheParallelInFourDegreeSteps) {
  const GlobeTemplates t = BuildTemplates();
  for (int c = 1; c <= kMeridianPoints; ++c) {
    const double colatitude = 4.0 * (c - 1) * kDeg;
    EXPECT_NEAR(t.meridian(1, c), std::sin(colatitude), 1e-15) << c;
    EXPECT_EQ(t.meridian(2, c), 0.0) << c;
    EXPECT_NEAR(t.meridian(3, c), std::cos(colatitude), 1e-15) << c;
  }
  EXPECT_EQ(t.meridian(3, 1), 1.0);  // north pole first
  EXPECT_NEAR(t.meridian(3, kMeridianPoints), -1.0, 1e-15);
  for (int c = 1; c <= kParallelPoints; ++c) {
    const double a = 4.0 * (c - 1) * kDeg;
    EXPECT_NEAR(t.parallel(1, c), std::sin(a), 1e-15) << c;
    EXPECT_NEAR(t.parallel(2, c), std::cos(a), 1e-15) << c;
    EXPECT_EQ(t.parallel(3, c), 1.0) << c;
  }
  // Closed: the last column is the first again.
  EXPECT_NEAR(t.parallel(1, kParallelPoints), t.parallel(1, 1), 1e-15);
  EXPECT_NEAR(t.parallel(2, kParallelPoints), t.parallel(2, 1), 1e-15);
}

TEST(MeridianAndParallelPoints, LieOnTheirCirclesOfTheGlobe) {
  const GlobeTemplates t = BuildTemplates();
  for (double longitude : {0.0, 30.0, 150.0, 330.0}) {
    PointSet<kMeridianPoints> p;
    MeridianPoints(longitude * kDeg, t.meridian, p);
    for (int c = 1; c <= kMeridianPoints; ++c) {
      const double latitude = (90.0 - 4.0 * (c - 1)) * kDeg;
      EXPECT_NEAR(p(1, c), std::cos(latitude) * std::cos(longitude * kDeg), 1e-15);
      EXPECT_NEAR(p(2, c), std::cos(latitude) * std::sin(longitude * kDeg), 1e-15);
      EXPECT_NEAR(p(3, c), std::sin(latitude), 1e-15);
    }
  }
  for (double latitude : {-90.0, -30.0, 0.0, 60.0}) {
    PointSet<kParallelPoints> p;
    ParallelPoints(latitude * kDeg, t.parallel, p);
    for (int c = 1; c <= kParallelPoints; ++c) {
      const double longitude = (90.0 - 4.0 * (c - 1)) * kDeg;  // westward from 90 E
      EXPECT_NEAR(p(1, c), std::cos(latitude * kDeg) * std::cos(longitude), 1e-15);
      EXPECT_NEAR(p(2, c), std::cos(latitude * kDeg) * std::sin(longitude), 1e-15);
      EXPECT_NEAR(p(3, c), std::sin(latitude * kDeg), 1e-15);
    }
  }
}

// A machine on the graphics screen with the window of zoom 1, aspect 4/3.
class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine.ShowGraphicsScreen();
    machine.raster().SetWindow(static_cast<float>(window.x1), static_cast<float>(window.y1),
                               static_cast<float>(window.x2), static_cast<float>(window.y2));
  }

  FakeHost host;
  platform::Machine machine{host};
  Window window{-4.0 / 3.0, -1.0, 4.0 / 3.0, 1.0};
  GlobeColours colours;
  GlobeTemplates templates = BuildTemplates();
};

TEST_F(DrawingTest, FrontPolylineDrawsSegmentsByTheDepthOfTheirLaterEnd) {
  // Five points along y = 0.5; depths +, -, -, +, +.
  PointSet<5> p;
  const double depth[] = {1, -1, -1, 1, 1};
  const double x[] = {-0.8, -0.4, 0.0, 0.4, 0.8};
  for (int c = 1; c <= 5; ++c) {
    p(1, c) = depth[c - 1];
    p(2, c) = x[c - 1];
    p(3, c) = 0.5;
  }
  DrawFrontPolyline(machine, 1, 5, p, 12);
  EXPECT_FALSE(ColourNear(machine, window, -0.6, 0.5, 12, 0));  // front to behind
  EXPECT_FALSE(ColourNear(machine, window, -0.2, 0.5, 12, 0));  // behind to behind
  EXPECT_TRUE(ColourNear(machine, window, 0.2, 0.5, 12, 0));    // behind to front
  EXPECT_TRUE(ColourNear(machine, window, 0.6, 0.5, 12, 0));    // front to front

  // A polyline that starts later is never joined to the column before its first.
  FakeHost h;
  platform::Machine m{h};
  m.ShowGraphicsScreen();
  m.raster().SetWindow(-4.0f / 3.0f, -1.0f, 4.0f / 3.0f, 1.0f);
  DrawFrontPolyline(m, 4, 5, p, 12);
  EXPECT_FALSE(ColourNear(m, window, 0.2, 0.5, 12, 0));
  EXPECT_TRUE(ColourNear(m, window, 0.6, 0.5, 12, 0));
  // Out-of-range and empty ranges draw nothing outside the point set.
  DrawFrontPolyline(m, -3, 0, p, 13);
  DrawFrontPolyline(m, 5, 2, p, 13);
  DrawFrontPolyline(m, 6, 40, p, 13);
  EXPECT_EQ(testing::CountColour(m, 13), 0);
}

TEST_F(DrawingTest, FromTheOriginThePrimeMeridianAndEquatorCrossAtTheCentre) {
  DrawGraticule(machine, templates, MakeViewMatrix(0, 0), 0.0, colours);
  // Away from where the parallels (grid colour) cross it, the prime meridian is the vertical
  // through the centre and the equator the horizontal, both in the outline colour.
  for (double v : {-0.97, -0.7, -0.3, -0.15, 0.2, 0.4, 0.75, 0.95}) {
    EXPECT_TRUE(ColourNear(machine, window, 0.0, v, colours.outlineColour)) << "y " << v;
    EXPECT_TRUE(ColourNear(machine, window, v, 0.0, colours.outlineColour)) << "x " << v;
    EXPECT_FALSE(ColourNear(machine, window, 0.0, v, colours.gridColour, 0)) << "y " << v;
  }
  // Meridian 30 E at latitude asin 0.3; parallel 30 N at x = 0.2; both in the grid colour.
  EXPECT_TRUE(ColourNear(machine, window, 0.5 * std::sqrt(1 - 0.09), 0.3, colours.gridColour));
  EXPECT_TRUE(ColourNear(machine, window, 0.2, 0.5, colours.gridColour));
  // Meridian 60 W, parallel 60 S.
  EXPECT_TRUE(ColourNear(machine, window, -std::sqrt(3.0) / 2 * std::sqrt(1 - 0.25), 0.5,
                         colours.gridColour));
  EXPECT_TRUE(ColourNear(machine, window, -0.1, -std::sqrt(3.0) / 2, colours.gridColour));
  // Between the lines the globe is empty, and nothing is drawn outside it.
  EXPECT_EQ(testing::PixelAt(machine, static_cast<int>(testing::PixelColumn(window, 0.2)),
                             static_cast<int>(testing::PixelRow(window, 0.1))),
            0);
  for (int row = 0; row < platform::kScreenHeight; ++row) {
    for (int column = 0; column < platform::kScreenWidth; ++column) {
      const double x = (column / 639.0) * (8.0 / 3.0) - 4.0 / 3.0;
      const double y = 1.0 - (row / 479.0) * 2.0;
      if (std::hypot(x, y) > 1.01) {
        ASSERT_EQ(testing::PixelAt(machine, column, row), 0) << column << "," << row;
      }
    }
  }
}

TEST_F(DrawingTest, TheFarHalfOfTheGlobeIsNotDrawn) {
  // Seen from latitude 0, longitude 180, the prime meridian lies behind the globe: the
  // vertical through the centre is the 180th meridian in the grid colour.
  DrawGraticule(machine, templates, MakeViewMatrix(0, 180), 0.0, colours);
  for (double y : {-0.8, -0.2, 0.3, 0.7}) {
    EXPECT_TRUE(ColourNear(machine, window, 0.0, y, colours.gridColour)) << y;
    EXPECT_FALSE(ColourNear(machine, window, 0.0, y, colours.outlineColour, 3)) << y;
  }
}

TEST_F(DrawingTest, ParallelsBeyondNinetyDegreesOfTheViewpointLatitudeAreSkipped) {
  // The identity matrix shows the front halves of all seven parallels as horizontal lines
  // at y = sin latitude; the viewpoint latitude alone decides which are processed.
  struct Case {
    double viewLatitude;
    std::vector<int> drawn, skipped;
  };
  const Case cases[] = {
      {90.0, {0, 30, 60}, {-30, -60}},  {-90.0, {0, -30, -60}, {30, 60}},
      {0.0, {-60, -30, 0, 30, 60}, {}}, {30.0, {-60, -30, 0, 30, 60}, {}},
      {30.01, {-30, 0, 30, 60}, {-60}}, {-30.01, {-60, -30, 0, 30}, {60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("view latitude " + std::to_string(c.viewLatitude));
    FakeHost h;
    platform::Machine m{h};
    m.ShowGraphicsScreen();
    m.raster().SetWindow(-4.0f / 3.0f, -1.0f, 4.0f / 3.0f, 1.0f);
    ViewMatrix identity;
    SetIdentity(3, identity);
    DrawGraticule(m, templates, identity, c.viewLatitude, colours);
    // Sample at x = 0.15, clear of the meridians (0 and 30 E, at x <= 0.5 cos latitude).
    auto colourAt = [&](int latitude) {
      return latitude == 0 ? colours.outlineColour : colours.gridColour;
    };
    for (int latitude : c.drawn) {
      EXPECT_TRUE(ColourNear(m, window, 0.15, std::sin(latitude * kDeg), colourAt(latitude)))
          << latitude;
    }
    for (int latitude : c.skipped) {
      EXPECT_FALSE(ColourNear(m, window, 0.15, std::sin(latitude * kDeg), colourAt(latitude)))
          << latitude;
    }
  }
}

TEST(Limb, IsACompleteCircleOfRadiusOneOverZoom) {
  for (double zoom : {1.0, 2.0, 4.0}) {
    SCOPED_TRACE("zoom " + std::to_string(zoom));
    FakeHost host;
    platform::Machine machine{host};
    machine.ShowGraphicsScreen();
    const Window window{-4.0 / 3.0 * zoom, -zoom, 4.0 / 3.0 * zoom, zoom};
    const WindowCorners corners = DisplayWindowCorners(zoom, 4.0 / 3.0);
    machine.raster().SetWindow(corners.left, corners.bottom, corners.right, corners.top);
    const GlobeColours colours;
    DrawLimb(machine, colours);

    // Every lit pixel is on the circle of radius 240 / zoom pixels about the centre...
    const double radius_px = 239.5 / zoom;
    for (int row = 0; row < platform::kScreenHeight; ++row) {
      for (int column = 0; column < platform::kScreenWidth; ++column) {
        const int pixel = testing::PixelAt(machine, column, row);
        if (pixel == 0) continue;
        EXPECT_EQ(pixel, colours.outlineColour);
        EXPECT_NEAR(std::hypot(column - 319.5, row - 239.5), radius_px, 1.0)
            << column << "," << row;
      }
    }
    // ...and the circle has no gap, the first degree from the top included.
    for (double a = 0.0; a < 360.0; a += 0.25) {
      EXPECT_TRUE(ColourNear(machine, window, std::sin(a * kDeg), std::cos(a * kDeg),
                             colours.outlineColour))
          << a;
    }
  }
}

}  // namespace
}  // namespace orbigon::display
