// Passes over observers against python3-skyfield, an independent tracker library: element
// sets followed by SGP4 at every step, observers at a pole, the equator, a high latitude
// under a polar orbit, and two under a geostationary satellite (never up, always up). The
// display steps are ten minutes, longer than some of the passes, or one minute, longer than
// a pass just over the horizon. And the passes of the J2 integration do not depend on the
// display step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "png_pixels.hpp"
#include "scenario.hpp"
#include "time/julian_date.hpp"

namespace orbigon::scenarios {
namespace {

constexpr const char* kIss[] = {
    "ISS (ZARYA)", "1 25544U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991",
    "2 25544  51.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482"};
constexpr const char* kCbers[] = {
    "CBERS 2", "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836",
    "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550"};
constexpr const char* kXm3[] = {
    "XM-3", "1 28626U 05008A   06176.46683397 -.00000205  00000-0  10000-3 0  2190",
    "2 28626   0.0019 286.9433 0000335  13.7918  55.6504  1.00270176  4891"};

struct OurPass {
  double rise_jd, culmination_jd, set_jd;
  double riseAzimuth, culminationElevation, culminationAzimuth, setAzimuth;
  std::string cut;
  double visibleStart_jd, visibleEnd_jd;  // NaN when not visible
};

// "YYYY-MM-DDTHH:MM:SS.s" as a Julian date.
double JdOf(const std::string& text) {
  int year, month, day, hours, minutes;
  double seconds;
  EXPECT_EQ(std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lf", &year, &month, &day, &hours, &minutes,
                        &seconds),
            6)
      << text;
  return *time::CalendarToJulian(month, day, year) + (hours + minutes / 60.0 + seconds / 3600) / 24;
}

std::vector<OurPass> ReadPasses(const std::filesystem::path& path, std::string* header) {
  std::ifstream in(path);
  std::vector<OurPass> passes;
  std::string line;
  std::getline(in, *header);
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
    if (f.size() == 11) f.push_back("");  // a pass that is not cut
    EXPECT_EQ(f.size(), 12u) << line;
    if (f.size() != 12) continue;
    const double none = std::nan("");
    passes.push_back({JdOf(f[2]), JdOf(f[4]), JdOf(f[7]), std::stod(f[3]), std::stod(f[5]),
                      std::stod(f[6]), std::stod(f[8]), f[11], f[9].empty() ? none : JdOf(f[9]),
                      f[10].empty() ? none : JdOf(f[10])});
  }
  return passes;
}

struct SkyfieldRun {
  double startElevation = 0, endElevation = 0;
  // rise, culmination, set (Julian dates, NaN when cut), the four angles, the start and
  // end of the visible stretch (NaN when none).
  std::vector<std::array<double, 9>> passes;
};

SkyfieldRun Skyfield(const char* const tle[3], double latitude, double longitude, double height_m,
                     double horizon, double start_jd, double end_jd) {
  const std::string input = std::filesystem::temp_directory_path() /
                            ("orbigon-skyfield-" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream out(input);
    char line[512];
    std::snprintf(line, sizeof line, "%s|%s;%.10g;%.10g;%.10g;%.10g;%.10f;%.10f\n", tle[1], tle[2],
                  latitude, longitude, height_m, horizon, start_jd, end_jd);
    out << line;
  }
  const std::string command = std::string(PYTHON_SKYFIELD_INTERPRETER) + " " + ORBIGON_SOURCE_DIR +
                              "/tests/scenarios/skyfield_passes.py < " + input;
  FILE* pipe = popen(command.c_str(), "r");
  SkyfieldRun run;
  std::string text;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  if (pipe) {
    EXPECT_EQ(pclose(pipe), 0);
  }
  std::filesystem::remove(input);
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  std::sscanf(line.c_str(), "%lf %lf", &run.startElevation, &run.endElevation);
  while (std::getline(lines, line) && line != "end") {
    std::istringstream fields(line);
    std::array<double, 9> p{};
    for (double& value : p) {
      std::string field;
      fields >> field;
      value = field == "-" ? std::nan("") : std::stod(field);
    }
    run.passes.push_back(p);
  }
  return run;
}

double AngleDifference(double a, double b) {
  return std::fabs(std::remainder(a - b, 360.0));
}

struct PassCase {
  const char* what;
  const char* const* tle;
  const char* date;  // month,day,year
  const char* time;  // hours,minutes,seconds
  double span_min;
  double latitude, longitude, height_m, horizon;
  int expectedAtLeast;  // passes
  const char* step;     // minutes
  // One of the passes is shorter than a display step.
  bool aPassWithinAStep;
};

TEST(Passes, AgreeWithSkyfield) {
  // The ISS set's epoch is 2019 December 9, 16:38:29 UT; the 2006 sets' epochs late in June.
  const PassCase kCases[] = {
      {"mid-latitude, a day of the ISS", kIss, "12,9,2019", "16,38,29", 1440, 52.0, 5.0, 10, 0, 6,
       "10", false},
      {"the equator, above a 10 degree horizon", kIss, "12,9,2019", "12,0,0", 1440, 0.0, -60.0, 0,
       10, 2, "10", false},
      {"the north pole under the ISS: never in view", kIss, "12,9,2019", "12,0,0", 1440, 90.0, 0.0,
       0, 0, 0, "10", false},
      {"the south pole under a polar orbit", kCbers, "6,26,2006", "12,0,0", 720, -90.0, 0.0, 2800,
       0, 4, "10", false},
      {"Svalbard under a polar orbit", kCbers, "6,26,2006", "12,0,0", 1440, 78.2, 15.6, 500, 0, 8,
       "10", false},
      {"Tokyo, a geostationary satellite over America: never up", kXm3, "6,25,2006", "12,0,0", 1440,
       35.7, 139.7, 40, 0, 0, "10", false},
      {"Washington under it: always up", kXm3, "6,25,2006", "12,0,0", 1440, 38.9, -77.0, 50, 0, 1,
       "10", false},
      // Display steps of a minute, where most of them are proven below the horizon without a
      // look, or taken above it from their ends.
      {"mid-latitude, a day of the ISS in one-minute steps", kIss, "12,9,2019", "16,38,29", 1440,
       52.0, 5.0, 10, 0, 6, "1", false},
      {"a horizon just under a grazing pass's top: about 20 s in view, in one-minute steps", kIss,
       "12,9,2019", "16,38,29", 1440, 52.0, 5.0, 10, 0.23, 7, "1", true},
      {"Washington in one-minute steps", kXm3, "6,25,2006", "12,0,0", 1440, 38.9, -77.0, 50, 0, 1,
       "1", false},
  };
  double worstTime_s = 0, worstElevation = 0, worstAzimuth = 0, worstVisible_s = 0;
  int visiblePasses = 0;
  for (const PassCase& c : kCases) {
    SCOPED_TRACE(c.what);
    SelectionAnswers selection;
    selection.date = c.date;
    selection.time = c.time;
    char span[32];
    std::snprintf(span, sizeof span, "%.10g", c.span_min);
    selection.final = span;
    selection.step = c.step;
    selection.file = "sat.tle";
    Scenario scenario;
    scenario.WithFile("SAT.TLE", std::string(c.tle[0]) + "\n" + c.tle[1] + "\n" + c.tle[2] + "\n");
    char observer[160];
    std::snprintf(observer, sizeof observer,
                  "--propagator sgp4 --observer %.10g,%.10g,%.10g --min-elevation %.10g "
                  "--passes passes.csv",
                  c.latitude, c.longitude, c.height_m, c.horizon);
    scenario.WithArguments(observer);
    const RunResult run = scenario.Run(selection.Keys() + " n\n");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    std::string header;
    const std::vector<OurPass> ours = ReadPasses(run.directory / "passes.csv", &header);
    EXPECT_EQ(header,
              "satellite,name,rise_utc,rise_azimuth_deg,culmination_utc,"
              "culmination_elevation_deg,culmination_azimuth_deg,set_utc,set_azimuth_deg,"
              "visible_start_utc,visible_end_utc,cut");
    // One line of standard error per pass.
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = run.standardError.find("): rises ", at)) != std::string::npos;
         ++at) {
      ++lines;
    }
    EXPECT_EQ(lines, ours.size());

    int month, day, year, hours, minutes, seconds;
    std::sscanf(c.date, "%d,%d,%d", &month, &day, &year);
    std::sscanf(c.time, "%d,%d,%d", &hours, &minutes, &seconds);
    const double start = *time::CalendarToJulian(month, day, year) +
                         (hours + minutes / 60.0 + seconds / 3600.0) / 24;
    const SkyfieldRun sky = Skyfield(c.tle, c.latitude, c.longitude, c.height_m, c.horizon, start,
                                     start + c.span_min / 1440);
    EXPECT_GE(static_cast<int>(ours.size()), c.expectedAtLeast);
    if (c.aPassWithinAStep) {
      const double step_s = std::stod(c.step) * 60;
      EXPECT_TRUE(std::any_of(ours.begin(), ours.end(), [step_s](const OurPass& p) {
        return (p.set_jd - p.rise_jd) * 86400 < step_s;
      }));
    }

    if (sky.startElevation > c.horizon && sky.endElevation > c.horizon && sky.passes.empty()) {
      // Up all the time: one pass, cut at both ends.
      ASSERT_EQ(ours.size(), 1u);
      EXPECT_EQ(ours[0].cut, "both");
      continue;
    }
    ASSERT_EQ(ours.size(), sky.passes.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
      SCOPED_TRACE(i);
      const OurPass& o = ours[i];
      const auto& s = sky.passes[i];
      EXPECT_EQ(o.cut == "start" || o.cut == "both", std::isnan(s[0]));
      EXPECT_EQ(o.cut == "end" || o.cut == "both", std::isnan(s[2]));
      const double times[3][2] = {{o.rise_jd, s[0]}, {o.culmination_jd, s[1]}, {o.set_jd, s[2]}};
      for (int k : {0, 2}) {
        if (std::isnan(times[k][1])) continue;
        const double difference = std::fabs(times[k][0] - times[k][1]) * 86400;
        EXPECT_LT(difference, 1.0) << k;
        worstTime_s = std::max(worstTime_s, difference);
      }
      if (!std::isnan(s[1])) {
        EXPECT_NEAR(o.culminationElevation, s[4], 0.02);
        worstElevation = std::max(worstElevation, std::fabs(o.culminationElevation - s[4]));
        // The azimuth of the highest point moves fastest for a pass nearly overhead.
        if (o.culminationElevation < 85) {
          EXPECT_LT(AngleDifference(o.culminationAzimuth, s[5]), 0.1);
          worstAzimuth = std::max(worstAzimuth, AngleDifference(o.culminationAzimuth, s[5]));
        }
      }
      // Seen by eye: the same stretch, against ERFA's Sun in skyfield's frames.
      EXPECT_EQ(std::isnan(o.visibleStart_jd), std::isnan(s[7]));
      if (!std::isnan(o.visibleStart_jd) && !std::isnan(s[7])) {
        ++visiblePasses;
        for (const auto& [mine, theirs] :
             {std::pair{o.visibleStart_jd, s[7]}, std::pair{o.visibleEnd_jd, s[8]}}) {
          const double difference = std::fabs(mine - theirs) * 86400;
          EXPECT_LT(difference, 5.0);
          worstVisible_s = std::max(worstVisible_s, difference);
        }
      }
      if (!std::isnan(s[0])) {
        EXPECT_LT(AngleDifference(o.riseAzimuth, s[3]), 0.1);
        worstAzimuth = std::max(worstAzimuth, AngleDifference(o.riseAzimuth, s[3]));
      }
      if (!std::isnan(s[2])) {
        EXPECT_LT(AngleDifference(o.setAzimuth, s[6]), 0.1);
        worstAzimuth = std::max(worstAzimuth, AngleDifference(o.setAzimuth, s[6]));
      }
    }
  }
  EXPECT_GE(visiblePasses, 2);
  std::printf(
      "against skyfield: rise/set within %.3f s, highest elevation within %.4f deg, "
      "azimuths within %.4f deg, %d visible stretches within %.2f s\n",
      worstTime_s, worstElevation, worstAzimuth, visiblePasses, worstVisible_s);
}

// The J2 integration's passes: found between display steps of an hour as with steps of a
// minute (the steps' states joined by arcs, further states integrated between long steps).
TEST(Passes, TheIntegratedOrbitsPassesDoNotDependOnTheDisplayStep) {
  std::vector<std::vector<OurPass>> runs;
  for (const char* step : {"1", "60"}) {
    SelectionAnswers selection;
    selection.date = "12,9,2019";
    selection.time = "16,38,29";
    selection.final = "1440";
    selection.step = step;
    selection.file = "sat.tle";
    Scenario scenario;
    scenario.WithFile("SAT.TLE", std::string(kIss[0]) + "\n" + kIss[1] + "\n" + kIss[2] + "\n");
    scenario.WithArguments("--observer 52,5 --passes passes.csv");
    const RunResult run = scenario.Run(selection.Keys() + " n\n");
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    std::string header;
    runs.push_back(ReadPasses(run.directory / "passes.csv", &header));
  }
  ASSERT_GE(runs[0].size(), 5u);
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (std::size_t i = 0; i < runs[0].size(); ++i) {
    EXPECT_NEAR(runs[0][i].rise_jd * 86400, runs[1][i].rise_jd * 86400, 0.15);
    EXPECT_NEAR(runs[0][i].set_jd * 86400, runs[1][i].set_jd * 86400, 0.15);
    EXPECT_NEAR(runs[0][i].culminationElevation, runs[1][i].culminationElevation, 0.002);
  }
}

// The observer's cross: seen from latitude 0, longitude 0, an observer there is a white
// cross of 5 x 5 pixels at the globe's centre, over the prime meridian and the equator;
// one on the far side is not drawn.
TEST(Passes, TheObserverIsAWhiteCrossOnTheVisibleFace) {
  const auto picture = [](const std::string& arguments) {
    Scenario scenario;
    scenario.WithDataFile("ONESAT.DAT").WithArguments(arguments);
    SelectionAnswers answers;
    answers.viewpoint = "0\n0\n";
    const RunResult run = scenario.Run(answers.Keys() + " n\n");
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    return run.snapshots.size() < 3 ? Pixels{}
                                    : ReadPng(run.snapshots[run.snapshots.size() - 3].png);
  };
  const Pixels plain = picture("");
  const Pixels front = picture("--observer 0,0");
  const Pixels back = picture("--observer 0,180");
  ASSERT_EQ(plain.width, 640);
  ASSERT_EQ(front.width, 640);
  EXPECT_EQ(back.rgb, plain.rgb);
  std::vector<std::pair<int, int>> changed;
  for (int y = 0; y < plain.height; ++y) {
    for (int x = 0; x < plain.width; ++x) {
      if (front.At(x, y) != plain.At(x, y)) {
        EXPECT_EQ(front.At(x, y), 0xFFFFFFu) << x << "," << y;
        changed.emplace_back(x, y);
      }
    }
  }
  ASSERT_EQ(changed.size(), 9u);
  // Row-major order: the top arm, the middle row of five, the bottom arm.
  const int cx = changed[4].first, cy = changed[4].second;
  EXPECT_NEAR(cx, 320, 1);
  EXPECT_NEAR(cy, 240, 1);
  const std::vector<std::pair<int, int>> cross = {{cx, cy - 2}, {cx, cy - 1}, {cx - 2, cy},
                                                  {cx - 1, cy}, {cx, cy},     {cx + 1, cy},
                                                  {cx + 2, cy}, {cx, cy + 1}, {cx, cy + 2}};
  EXPECT_EQ(changed, cross);
  // The picture drawn again at the end (as --sun has it): the cross is on it too.
  const Pixels redrawn = picture("--observer 0,0 --sun");
  for (const auto& [x, y] : cross) EXPECT_EQ(redrawn.At(x, y), 0xFFFFFFu) << x << "," << y;
}

}  // namespace
}  // namespace orbigon::scenarios
