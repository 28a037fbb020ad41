// --sun through whole headless runs: the eclipses the program reports for orbits whose
// shadows are known, and the day-night line at its pixels.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "common/constants.hpp"
#include "png_pixels.hpp"
#include "scenario.hpp"
#include "time/julian_date.hpp"
#include "time/sidereal_time.hpp"

namespace orbigon::scenarios {
namespace {

constexpr double kDegreesPerRadian = 1 / kRadiansPerDegree;

// An elements file of one circular orbit of radius `radius_km`, inclination 0, starting at
// right ascension `rightAscension_deg`.
std::string EquatorialOrbit(double radius_km, double rightAscension_deg) {
  char text[400];
  std::snprintf(text, sizeof text,
                "aspect\n1.3333333333333333\ncount\n1\ncolour\n12\naxis\n%.6f\ne\n0\ni\n0\n"
                "perigee\n0\nnode\n0\nanomaly\n%.9f\n",
                radius_km, rightAscension_deg);
  return text;
}

// The Earth-fixed longitude (degrees) that the inertial right ascension 0 lies at, at the
// epoch of `date` and `clock`, from ERFA's sidereal time.
double GreenwichSiderealDegrees(double month, double day, double year, double hours) {
  const double jd = *time::CalendarToJulian(month, day, year) + hours / 24;
  return eraGst94(jd, 0.0) * kDegreesPerRadian;
}

struct Summary {
  int eclipses = -1;
  double longest_min = -1;
  double shadowShare_percent = -1;
};

Summary SummaryOf(const std::string& standardError, int satellite) {
  const std::regex line(
      "satellite " + std::to_string(satellite) +
      R"(: (\d+) eclipses?, the longest ([0-9.]+) min, ([0-9.]+) % of the time in shadow)");
  std::smatch m;
  Summary s;
  if (std::regex_search(standardError, m, line)) {
    s.eclipses = std::stoi(m[1]);
    s.longest_min = std::stod(m[2]);
    s.shadowShare_percent = std::stod(m[3]);
  }
  return s;
}

RunResult RunSun(const SelectionAnswers& answers, const std::string& elements,
                 const std::string& arguments = "--sun") {
  Scenario scenario;
  scenario.WithFile("ORBIT.DAT", elements).WithArguments(arguments);
  return scenario.Run(answers.Keys() + " n\n");
}

// A geostationary satellite over Greenwich for two days from noon of `date`, in minute steps.
Summary GeostationaryDays(const std::string& date, double month, double day, double year) {
  SelectionAnswers answers;
  answers.date = date;
  answers.time = "12,0,0";
  answers.final = "2880";
  answers.step = "1";
  answers.file = "orbit.dat";
  answers.viewpoint = "0\n0\n";
  const double node = GreenwichSiderealDegrees(month, day, year, 12);
  const RunResult run = RunSun(answers, EquatorialOrbit(42164.17, node));
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  return SummaryOf(run.standardError, 1);
}

TEST(SunScenario, GeostationaryEclipsesLastAboutSeventyMinutesAtTheMarchEquinox) {
  // The equinox of 2025 falls on March 20, 9 h UT; local midnights over Greenwich come
  // 12 and 36 hours after the epoch, well inside the run.
  const Summary s = GeostationaryDays("3,19,2025", 3, 19, 2025);
  EXPECT_EQ(s.eclipses, 2);
  EXPECT_GT(s.longest_min, 66);
  EXPECT_LT(s.longest_min, 74);
  // Two eclipses of about 70 minutes in 48 hours.
  EXPECT_NEAR(s.shadowShare_percent, 100 * 140.0 / 2880, 0.4);
}

TEST(SunScenario, GeostationarySatelliteSeesNoEclipseAtTheJuneSolstice) {
  const Summary s = GeostationaryDays("6,20,2025", 6, 20, 2025);
  EXPECT_EQ(s.eclipses, 0);
  EXPECT_EQ(s.shadowShare_percent, 0);
}

TEST(SunScenario, LowOrbitInTheSunsPlaneIsInShadowForTheAnalyticShare) {
  // At the March equinox the Sun lies in the equator, so an equatorial orbit's plane
  // contains it. Seen from radius r, the Earth covers an angle asin(R / r) about the
  // anti-solar direction, and a satellite sees part of the Sun hidden within that angle
  // plus the Sun's own apparent radius: a share (asin(R / r) + asin(R_sun / 1 au)) / pi of
  // every revolution.
  const double r_km = EarthRadius + 400;
  const double period_min = 2 * M_PI * std::sqrt(r_km * r_km * r_km / EarthGravParameter) / 60;
  SelectionAnswers answers;
  answers.date = "3,20,2025";
  answers.time = "9,0,0";
  answers.final = std::to_string(3 * period_min);
  answers.step = "0.05";
  answers.file = "orbit.dat";
  answers.viewpoint = "0\n0\n";
  // Start under the Sun (right ascension 0 at the equinox), in daylight.
  const RunResult run = RunSun(answers, EquatorialOrbit(r_km, 0));
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const Summary s = SummaryOf(run.standardError, 1);
  const double analytic =
      (std::asin(EarthRadius / r_km) + std::asin(SunRadius / 149597870.7)) / M_PI;
  EXPECT_EQ(s.eclipses, 3);
  EXPECT_NEAR(s.shadowShare_percent / 100, analytic, 0.01 * analytic);
}

TEST(SunScenario, WithoutTheOptionNothingIsReported) {
  SelectionAnswers answers;
  answers.file = "orbit.dat";
  const RunResult run = RunSun(answers, EquatorialOrbit(7000, 0), "");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.standardError.find("eclipse"), std::string::npos) << run.standardError;
}

TEST(SunPicture, DayNightLineAtTheMarchEquinoxLiesOnItsMeridian) {
  // At the equinox (2025 March 20, 9 h 1 min UT) the Sun stands over the equator, at the
  // longitude where the true equinox is: minus the apparent sidereal time. The day-night
  // line is then the meridian 90 degrees east of it. Seen from the equator 60 degrees east
  // of the subsolar point, that meridian lies 30 degrees right of the centre: an ellipse of
  // half-width R sin 30 and half-height R, and the subsolar point sits R sin 60 left of the
  // centre.
  const double subsolar_deg =
      std::remainder(-GreenwichSiderealDegrees(3, 20, 2025, 9 + 1 / 60.0), 360.0);
  const double viewLongitude = std::fmod(subsolar_deg + 60 + 720, 360);
  char viewpoint[40];
  std::snprintf(viewpoint, sizeof viewpoint, "0\n%.4f\n", viewLongitude);

  // The finished picture shows day and night at its final step, 60 minutes after the
  // epoch.
  SelectionAnswers answers;
  answers.date = "3,20,2025";
  answers.time = "8,1,0";
  answers.zoom = "1";
  answers.file = "empty.dat";
  answers.viewpoint = viewpoint;
  Scenario scenario;
  scenario.WithFile("EMPTY.DAT", kNoSatellites).WithArguments("--sun");
  const RunResult run = scenario.Run(answers.Keys() + " n\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  ASSERT_GE(run.snapshots.size(), 3u);
  const Pixels p = ReadPng(run.snapshots[run.snapshots.size() - 3].png);
  ASSERT_EQ(p.width, 640);

  constexpr std::uint32_t kYellow = 0xFFFF55;
  // The window maps the globe's radius onto 239.5 pixels (rows 0 to 479 span two radii).
  const double cx = 319.5, cy = 239.5, radius = 239.5;
  const double subsolarX = cx - radius * std::sin(60 * kRadiansPerDegree);
  int onLine = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (p.At(x, y) != kYellow) continue;
      // Every yellow pixel is on the line or on the subsolar mark (3 degrees about it).
      const double u = (x - cx) / (radius * 0.5);
      const double v = (cy - y) / radius;
      const double off = std::abs(std::hypot(u, v) - 1) * radius * 0.5;
      if (x >= cx - 1 && off < 1.5) {
        ++onLine;
      } else {
        EXPECT_LT(std::hypot(x - subsolarX, y - cy), radius * std::sin(3.5 * kRadiansPerDegree))
            << "stray yellow pixel at " << x << "," << y;
      }
    }
  }
  // One dot every 3 degrees on the visible half: 61, less the few that fall on one pixel.
  EXPECT_GE(onLine, 55);
  EXPECT_LE(onLine, 62);
  bool subsolarMarked = false;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      subsolarMarked |= p.At(static_cast<int>(std::lround(subsolarX)) + dx, 240 + dy) == kYellow;
    }
  }
  EXPECT_TRUE(subsolarMarked) << "subsolar point near column " << subsolarX;
}

// The finished picture shows day and night at the final step where the first step's line
// was drawn during the run: it must equal, pixel for pixel and row for row, the same
// picture drawn again in full, which a turn away and back draws. The lines move by hours
// between the first and the final step, under markers, captions, the map and the lines.
TEST(SunPicture, TheFinishedPictureEqualsThePictureDrawnAgainInFull) {
  struct Case {
    const char* name;
    const char* file;
    const char* arguments;
    SelectionAnswers answers;
  };
  SelectionAnswers five;
  five.worldMap = "y";
  five.date = "9,30,2026";
  five.time = "23,0,0";
  five.initial = "120";  // captions before the display window
  five.final = "1440";
  five.step = "4";
  five.zoom = "0.7";  // a globe larger than the screen: the line crosses the captions
  five.file = "fivesat.dat";
  five.viewpoint = "35\n0\n";
  SelectionAnswers one;  // the epoch markers and a line that moves by ten hours
  one.final = "600";
  one.step = "3";
  one.zoom = "1";
  one.viewpoint = "10\n40\n";
  const std::vector<Case> cases{
      {"five, map, lines, now", "FIVESAT.DAT", "--sun --lines --now", five},
      {"one, observer", "ONESAT.DAT", "--sun --observer 20,60", one},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario scenario;
    scenario.WithDataFile(c.file).WithWorldMap().WithArguments(c.arguments);
    // The finished picture's wait, the two turns' and the end of the key script.
    const RunResult run = scenario.Run(c.answers.Keys() + "{Drag 64,0}{Drag -64,0}");
    ASSERT_EQ(run.exitStatus, 3) << run.standardError;
    ASSERT_EQ(run.snapshots.size(), 16u);
    const Snapshot& finished = run.snapshots[12];
    const Snapshot& again = run.snapshots[14];
    EXPECT_EQ(finished.rows, again.rows);
    EXPECT_EQ(PixelsDiffering(finished.png, again.png), 0);
  }
}

}  // namespace
}  // namespace orbigon::scenarios
