/*
 * Checks how a viewpoint becomes a view: the matrix, the display window and the dialogue that asks
 * for latitude and longitude. SetUpView is driven through a scripted host, whose answers are
 * queued before the call and which keeps a copy of the text screen at each wait for input. The
 * tests compare those copies with the expected questions, then look at the caption and the pixels
 * left on the graphics screen. A window that cannot be used ends the program by an exception while
 * the text screen is still up. MakeViewMatrix, WindowFault and DisplayWindowCorners are also
 * tested directly, without a host.
 */
#include "display/view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fake_host.hpp"
#include "frame_probe.hpp"
#include "platform/program_end.hpp"

namespace orbigon::display {
namespace {

using testing::FakeHost;
using testing::ScreenRows;
using testing::ScreenShows;

constexpr double kDeg = 0.017453292519943295;
// A single byte, so it fills one column of the text grid; a UTF-8 degree sign would be two bytes
// and would not match the rows.
const std::string kDegree(1, '\xF8');

TEST(MakeViewMatrix, EqualsTheClosedFormAndCarriesTheViewpointOntoAxisOne) {
  const std::pair<double, double> viewpoints[] = {
      {0, 0}, {90, 0}, {-90, 0}, {-33.5, 250}, {51.48, 359.99}, {12, 180}, {60, 45}, {0, 360}};
  for (const auto& [latitude, longitude] : viewpoints) {
    SCOPED_TRACE(std::to_string(latitude) + ", " + std::to_string(longitude));
    const double phi = latitude * kDeg;
    const double lambda = longitude * kDeg;
    // The rows are the unit vectors up, east and north at the viewpoint in Earth-fixed
    // coordinates. At latitude 90, longitude 0 the first row is (0, 0, 1), the pole, and the third
    // is (-1, 0, 0).
    const double closed[3][3] = {
        {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)},
        {-std::sin(lambda), std::cos(lambda), 0.0},
        {-std::sin(phi) * std::cos(lambda), -std::sin(phi) * std::sin(lambda), std::cos(phi)}};
    const ViewMatrix m = MakeViewMatrix(latitude, longitude);
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(m(i, j), closed[i - 1][j - 1], 1e-15);
    }

    // The viewpoint, the local east and the local north in Earth-fixed coordinates go to
    // view axes 1, 2 and 3.
    const RealVector up(std::array<double, 3>{std::cos(phi) * std::cos(lambda),
                                              std::cos(phi) * std::sin(lambda), std::sin(phi)});
    const RealVector east(std::array<double, 3>{-std::sin(lambda), std::cos(lambda), 0.0});
    const RealVector north(std::array<double, 3>{-std::sin(phi) * std::cos(lambda),
                                                 -std::sin(phi) * std::sin(lambda), std::cos(phi)});
    // The three vectors are perpendicular and of length 1, so multiplying one by the matrix gives
    // 1 on its own axis and 0 on the other two.
    const RealVector* axes[] = {&up, &east, &north};
    for (int axis = 1; axis <= 3; ++axis) {
      RealVector w;
      MatrixTimesVector(m, *axes[axis - 1], w, 3, 3);
      for (int k = 1; k <= 3; ++k) EXPECT_NEAR(w(k), k == axis ? 1.0 : 0.0, 1e-15);
    }
  }
}

// Compared exactly, since sin 0 and cos 0 carry no rounding. At this viewpoint view coordinates
// equal Earth-fixed ones: depth is x, and the picture is (y, z).
TEST(MakeViewMatrix, EquatorAndPrimeMeridianGiveTheIdentity) {
  const ViewMatrix m = MakeViewMatrix(0, 0);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m(i, j), i == j ? 1.0 : 0.0);
  }
}

TEST(WindowFault, RefusesCornersThatMakeNoWindow) {
  struct Case {
    double zoom, aspectRatio;
    std::optional<std::string_view> fault;
  };
  const std::string_view zoomFault = "Zoom factor out of range for the display window";
  const std::string_view aspectFault = "Aspect ratio out of range for the display window";
  // Half the height is the zoom and half the width is zoom times aspect ratio, both in single
  // precision. The corners alone do not tell which to blame: 3e38 with 4/3 and 1 with an infinite
  // ratio both give an infinite width, but the first is a zoom fault and the second an aspect
  // fault. That is why WindowFault also takes the ratio.
  const Case cases[] = {
      {1.0, 4.0 / 3.0, std::nullopt},
      {0.25, 1.0, std::nullopt},
      {1e30, 4.0 / 3.0, std::nullopt},
      {-2.0, 1.0, std::nullopt},        // negative: the platform orders the corners
      {1.0, -4.0 / 3.0, std::nullopt},  // the same window as 4/3
      {1e-50, 4.0 / 3.0, zoomFault},    // the height rounds to 0 in single precision
      {1e39, 1.0, zoomFault},           // beyond single precision
      {3e38, 4.0 / 3.0, zoomFault},     // the height fits, the width overflows
      {1.0, 0.0, aspectFault},
      {1.0, 1e-50, aspectFault},
      {1.0, std::numeric_limits<double>::infinity(), aspectFault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.zoom) + " x " + std::to_string(c.aspectRatio));
    EXPECT_EQ(WindowFault(DisplayWindowCorners(c.zoom, c.aspectRatio), c.aspectRatio), c.fault);
  }
  const WindowCorners corners = DisplayWindowCorners(2.0, 4.0 / 3.0);
  // Half the width is 2 * 4/3 = 8/3, rounded to float just as the corner is, so the comparison can
  // be exact.
  EXPECT_EQ(corners.left, static_cast<float>(-8.0 / 3.0));
  EXPECT_EQ(corners.right, static_cast<float>(8.0 / 3.0));
  EXPECT_EQ(corners.bottom, -2.0f);
  EXPECT_EQ(corners.top, 2.0f);
}

// Runs the whole set-up on a machine fed by a scripted host. A test has to queue its answers with
// TypeLine before calling Run, latitude first and then longitude, with a further answer for each
// one that will be refused.
class SetUpViewTest : public ::testing::Test {
 protected:
  View Run(double zoom = 1.0, double aspectRatio = 4.0 / 3.0) {
    return SetUpView(machine, templates, colours, zoom, aspectRatio);
  }

  FakeHost host;
  // Takes `host`, so it must come after it in the declaration order.
  platform::Machine machine{host};
  GlobeTemplates templates = BuildTemplates();
  GlobeColours colours;
};

TEST_F(SetUpViewTest, AsksBothQuestionsThenShowsTheCaptionOnTheGraphicsScreen) {
  host.TypeLine("-33.5");
  host.TypeLine("250");
  const View view = Run();

  EXPECT_EQ(view.viewLatitude, -33.5);
  EXPECT_EQ(view.viewLongitude, 250.0);
  const ViewMatrix expected = MakeViewMatrix(-33.5, 250.0);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(view.matrix(i, j), expected(i, j));
  }

  // One copy of the screen per wait, so two copies mean that both answers were accepted at once.
  // Indexes count from 0: element 4 is the fifth row of the screen.
  ASSERT_EQ(host.waitScreens.size(), 2u);
  const auto& latitudeWait = host.waitScreens[0];
  EXPECT_EQ(latitudeWait[4], "Please input the viewpoint latitude (+ north, - south; degrees)");
  EXPECT_EQ(latitudeWait[5], "(-90 <= latitude <= 90)");
  EXPECT_EQ(latitudeWait[6], "?");
  const auto& longitudeWait = host.waitScreens[1];
  EXPECT_EQ(longitudeWait[4], latitudeWait[4]);  // the latitude question stays in view
  EXPECT_EQ(longitudeWait[6], "? -33.5");
  EXPECT_EQ(longitudeWait[9], "Please input the viewpoint east longitude (degrees)");
  EXPECT_EQ(longitudeWait[10], "(0 <= east longitude <= 360)");
  EXPECT_EQ(longitudeWait[11], "?");

  ASSERT_EQ(machine.mode(), platform::ScreenMode::Graphics);
  const auto rows = ScreenRows(machine);
  // The heading starts in column 65 and the two lines below in column 61. East longitude 250 is
  // shown as 360 - 250 = 110 degrees west.
  EXPECT_EQ(rows[0], std::string(64, ' ') + "Viewpoint");
  EXPECT_EQ(rows[1], std::string(60, ' ') + "Latitude   33.50" + kDegree + " S");
  EXPECT_EQ(rows[2], std::string(60, ' ') + "Longitude 110.00" + kDegree + " W");
  // The rest of the grid must be blank, so none of the question text may carry over to the
  // graphics screen.
  for (std::size_t r = 3; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << "row " << r + 1;
}

// Rows 2 and 3 of the caption from column 61: the magnitude and the hemisphere, the
// longitude as 0 to 180 degrees east or west.
TEST_F(SetUpViewTest, CaptionShowsMagnitudeAndHemisphere) {
  struct Case {
    const char* latitude;
    const char* longitude;
    std::string latitudeText, longitudeText;
  };
  // Both numbers end in column 76, whatever their length. The letter follows the value before
  // rounding: 0.004 prints as 0.00 but still gets N, while an exact 0 gets no letter. Longitudes
  // up to 180 are east; above that 360 minus the value is west, so 180.01 gives 179.99 W and 360
  // gives 0.00 W.
  const Case cases[] = {
      {"-33.5", "250", "Latitude   33.50" + kDegree + " S", "Longitude 110.00" + kDegree + " W"},
      {"0", "180", "Latitude    0.00" + kDegree, "Longitude 180.00" + kDegree + " E"},
      {"90", "180.01", "Latitude   90.00" + kDegree + " N", "Longitude 179.99" + kDegree + " W"},
      {"-90", "360", "Latitude   90.00" + kDegree + " S", "Longitude   0.00" + kDegree + " W"},
      {"0.004", "0", "Latitude    0.00" + kDegree + " N", "Longitude   0.00" + kDegree},
      {"0", "45.126", "Latitude    0.00" + kDegree, "Longitude  45.13" + kDegree + " E"},
  };
  for (const Case& c : cases) {
    FakeHost h;
    platform::Machine m{h};
    h.TypeLine(c.latitude);
    h.TypeLine(c.longitude);
    SetUpView(m, templates, colours, 1.0, 4.0 / 3.0);
    const auto rows = ScreenRows(m);
    EXPECT_EQ(rows[1], std::string(60, ' ') + c.latitudeText) << c.latitude;
    EXPECT_EQ(rows[2], std::string(60, ' ') + c.longitudeText) << c.longitude;
  }
}

TEST_F(SetUpViewTest, RefusedLatitudesClearTheScreenAndAskAgain) {
  for (const char* answer : {"90.001", "-90.001", "1e3"}) host.TypeLine(answer);
  host.TypeLine("-90");
  host.TypeLine("0");
  EXPECT_EQ(Run().viewLatitude, -90.0);

  // Three refused latitudes, the accepted one and the longitude make five waits; the first four
  // belong to the latitude.
  ASSERT_EQ(host.waitScreens.size(), 5u);
  for (std::size_t wait = 0; wait < 4; ++wait) {
    // Every latitude wait looks like the first: nothing of a refused answer remains.
    EXPECT_EQ(host.waitScreens[wait], host.waitScreens[0]) << "wait " << wait + 1;
  }
  EXPECT_EQ(host.waitScreens[0][6], "?");
}

TEST_F(SetUpViewTest, RefusedLongitudesAreAskedAgainInPlace) {
  host.TypeLine("45");
  for (const char* answer : {"-0.001", "360.001", "-360"}) host.TypeLine(answer);
  host.TypeLine("360");
  const View view = Run();
  EXPECT_EQ(view.viewLatitude, 45.0);
  EXPECT_EQ(view.viewLongitude, 360.0);

  // One latitude wait comes first, then four for the longitude, so the loop starts at index 1.
  ASSERT_EQ(host.waitScreens.size(), 5u);
  for (std::size_t wait = 1; wait < 5; ++wait) {
    const auto& screen = host.waitScreens[wait];
    SCOPED_TRACE("wait " + std::to_string(wait + 1));
    EXPECT_EQ(screen[6], "? 45");  // never cleared
    EXPECT_EQ(screen[9], "Please input the viewpoint east longitude (degrees)");
    EXPECT_EQ(screen[10], "(0 <= east longitude <= 360)");
    // Just the prompt character is compared, because the earlier answers are not required to be
    // gone from this row.
    EXPECT_EQ(screen[11].substr(0, 1), "?");
  }
}

TEST_F(SetUpViewTest, AcceptsTheEndsOfBothRanges) {
  struct Case {
    const char* latitude;
    const char* longitude;
  };
  // The limits themselves are valid, and exactly two waits show that neither question was
  // repeated.
  for (const Case c : {Case{"90", "0"}, Case{"-90", "360"}, Case{"0", "180"}}) {
    FakeHost h;
    platform::Machine m{h};
    h.TypeLine(c.latitude);
    h.TypeLine(c.longitude);
    const View view = SetUpView(m, templates, colours, 1.0, 4.0 / 3.0);
    EXPECT_EQ(view.viewLatitude, std::stod(c.latitude));
    EXPECT_EQ(view.viewLongitude, std::stod(c.longitude));
    EXPECT_EQ(h.waitScreens.size(), 2u) << c.latitude << ", " << c.longitude;
  }
}

TEST_F(SetUpViewTest, ADegenerateWindowEndsTheProgramBeforeTheGraphicsScreen) {
  host.TypeLine("10");
  host.TypeLine("20");
  // Caught by hand instead of with EXPECT_THROW so that the exit status can be checked. If
  // SetUpView returns, FAIL leaves the test at once and the checks below do not run.
  try {
    Run(1e-50, 4.0 / 3.0);
    FAIL() << "SetUpView returned";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.status, platform::kExitFatal);
  }
  EXPECT_EQ(machine.mode(), platform::ScreenMode::Text);
  EXPECT_TRUE(ScreenShows(machine, "Zoom factor out of range for the display window"));
}

TEST_F(SetUpViewTest, WindowFollowsZoomAndAspectRatio) {
  // At zoom 2 and aspect 4/3 the window is (-8/3, -2)-(8/3, 2): the equator, drawn in the
  // outline colour at view axis 3 = 0, spans a quarter of the screen's width each side.
  host.TypeLine("0");
  host.TypeLine("0");
  Run(2.0, 4.0 / 3.0);
  const testing::Window window{-8.0 / 3.0, -2.0, 8.0 / 3.0, 2.0};
  // x = 1 lies (1 + 8/3) / (16/3) = 0.6875 of the way across, at column 439.3, about 120 columns
  // right of the centre.
  EXPECT_NEAR(testing::PixelColumn(window, 1.0), 639.0 * 0.6875, 1e-9);
  for (double x : {-0.98, -0.6, -0.25, 0.1, 0.45, 0.97}) {
    EXPECT_TRUE(testing::ColourNear(machine, window, x, 0.0, colours.outlineColour)) << x;
  }
  // Nothing of the globe is drawn beyond its radius.
  for (double x : {-1.05, 1.05, 2.0}) {
    EXPECT_FALSE(testing::ColourNear(machine, window, x, 0.0, colours.outlineColour)) << x;
  }
}

}  // namespace
}  // namespace orbigon::display
