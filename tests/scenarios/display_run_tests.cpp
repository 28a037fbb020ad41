// The display run and loop of whole selections: step timing, captions, single-step keys,
// epoch markers, and the ephemeris file against the time and orbit functions.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/constants.hpp"
#include "ephemeris_csv.hpp"
#include "orbit/earth_fixed.hpp"
#include "orbit/rkf78.hpp"
#include "orbit/shadow.hpp"
#include "scenario.hpp"
#include "time/julian_date.hpp"
#include "time/sidereal_time.hpp"
#include "time/sun.hpp"

namespace orbigon::scenarios {
namespace {

using Selection = SelectionAnswers;

RunResult RunWithEphemeris(const Selection& selection, const std::string& afterViewpoint,
                           std::vector<EphemerisRow>* rows) {
  Scenario scenario;
  scenario.WithDataFile("ONESAT.DAT").WithDataFile("FIVESAT.DAT");
  scenario.WithFile("EMPTY.DAT", kNoSatellites);
  scenario.WithArguments("--ephemeris eph.csv");
  RunResult run = scenario.Run(selection.Keys() + afterViewpoint);
  *rows = ReadEphemeris(run.directory / "eph.csv");
  return run;
}

std::vector<double> LoopTimes(const std::vector<EphemerisRow>& rows, int satellite) {
  std::vector<double> times;
  bool epochSeen = false;
  for (const EphemerisRow& row : rows) {
    if (row.satellite != satellite) continue;
    if (!epochSeen) {
      epochSeen = true;  // the first row of a satellite is its epoch state
      continue;
    }
    times.push_back(row.time_s / 60);
  }
  return times;
}

TEST(DisplayLoop, StepsEndAtMultiplesOfTheStepAndTheLastIsCutToTheFinalTime) {
  struct Case {
    const char* final;
    const char* step;
    std::vector<double> minutes;
  };
  const Case cases[] = {
      {"60", "10", {10, 20, 30, 40, 50, 60}},
      {"100", "30", {30, 60, 90, 100}},
      {"1", "7", {1}},
  };
  for (const Case& c : cases) {
    Selection selection;
    selection.final = c.final;
    selection.step = c.step;
    std::vector<EphemerisRow> rows;
    const RunResult run = RunWithEphemeris(selection, " n\n", &rows);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(LoopTimes(rows, 1), c.minutes) << c.final << " by " << c.step;
  }
  // Step k ends at k times the step, not at a sum of steps, and a sliver of a step before
  // the final time is none of its own: 0.1 minutes by 0.01 shows ten instants, the last
  // the final time itself, none twice.
  Selection selection;
  selection.final = "0.1";
  selection.step = "0.01";
  std::vector<EphemerisRow> rows;
  const RunResult run = RunWithEphemeris(selection, " n\n", &rows);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  std::vector<double> expected;
  for (int k = 1; k < 10; ++k) expected.push_back(k * (60 * 0.01));
  expected.push_back(60 * 0.1);
  std::vector<double> seconds;
  for (const double minutes : LoopTimes(rows, 1)) seconds.push_back(minutes * 60);
  ASSERT_EQ(seconds.size(), expected.size());
  for (std::size_t i = 0; i < seconds.size(); ++i) {
    EXPECT_NEAR(seconds[i], expected[i], 1e-12) << "step " << i + 1;
  }
  EXPECT_EQ(rows.back().time_s, 60 * 0.1);
}

// However long or short the display step, the orbit follows the clock: one step of three
// years (about 640,000 steps of the integrator) is drawn, and 10,000 steps of 1e-10 minutes
// (6e-9 s each) carry the satellite 0.46 m.
TEST(DisplayLoop, OrbitFollowsTheClockWhateverTheStep) {
  struct Case {
    const char* final;
    const char* step;
    std::size_t steps;
    double moved_km;  // at least
  };
  const Case cases[] = {
      {"1577880", "1577880", 1, 1.0},
      {"0.000001", "0.0000000001", 10000, 4e-4},
  };
  for (const Case& c : cases) {
    Selection selection;
    selection.final = c.final;
    selection.step = c.step;
    std::vector<EphemerisRow> rows;
    const RunResult run = RunWithEphemeris(selection, " n\n", &rows);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "") << c.step;
    EXPECT_GE(LoopTimes(rows, 1).size(), c.steps) << c.step;
    ASSERT_GE(rows.size(), 2u) << c.step;
    const double* epoch = rows.front().values;
    const double* last = rows.back().values;
    EXPECT_EQ(rows.back().time_s, std::stod(c.final) * 60) << c.step;
    EXPECT_GT(std::hypot(last[0] - epoch[0], last[1] - epoch[1], last[2] - epoch[2]), c.moved_km)
        << c.step;
  }
}

TEST(DisplayLoop, NothingIsDrawnBeforeTheInitialTimeAndNoEpochMarker) {
  Selection selection;
  selection.initial = "10";
  selection.final = "15";
  selection.step = "3";
  std::vector<EphemerisRow> rows;
  const RunResult run = RunWithEphemeris(selection, " n\n", &rows);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  ASSERT_EQ(LoopTimes(rows, 1), (std::vector<double>{3, 6, 9, 12, 15}));
  for (const EphemerisRow& row : rows) {
    if (row.time_s < 600) {
      EXPECT_FALSE(row.drawn) << row.time_s;
    }
  }
  // Seen from above the satellite, the two steps in the window are drawn.
  EXPECT_TRUE(rows[4].drawn);
  EXPECT_TRUE(rows[5].drawn);
  // The caption has run on with the steps before the window: 23:50 + 15 minutes.
  const Snapshot& picture = run.snapshots[run.snapshots.size() - 3];
  EXPECT_EQ(picture.Row(2).substr(0, 13), "June 16, 1995");
  EXPECT_EQ(picture.Row(3).substr(0, 16), "00 h  05 m  00 s");
}

TEST(DisplayRun, EpochMarkerAndCaptionOnlyWhenTheSpanStartsAtTheEpoch) {
  for (const char* initial : {"0", "0.01"}) {
    Selection selection;
    selection.initial = initial;
    selection.singleStep = "y";
    std::vector<EphemerisRow> rows;
    // With single step, a key after the epoch markers (only when they are drawn), then X.
    const std::string keys = std::string(initial) == "0" ? "Xx" : "x";
    const RunResult run = RunWithEphemeris(selection, keys + "n\n", &rows);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].time_s, 0);
    EXPECT_EQ(rows[0].drawn, std::string(initial) == "0") << initial;
    // The first wait inside the display: the epoch caption, or the first step's.
    const Snapshot& first = run.snapshots[12];
    ASSERT_EQ(first.rows.size(), 30u);
    if (std::string(initial) == "0") {
      EXPECT_EQ(first.Row(1), "     Epoch" + std::string(54, ' ') + "Viewpoint");
      EXPECT_EQ(first.At(2, 1).substr(0, 13), "June 15, 1995");
      EXPECT_EQ(first.At(3, 1).substr(0, 16), "23 h  50 m  00 s");
      // "X" at the epoch wait ends nothing: the first step still comes.
      EXPECT_EQ(run.snapshots[13].At(2, 1).substr(0, 13), "June 16, 1995");
      EXPECT_EQ(run.snapshots[13].At(3, 1).substr(0, 16), "00 h  00 m  00 s");
    } else {
      EXPECT_EQ(first.At(3, 1).substr(0, 16), "00 h  00 m  00 s");
    }
  }
}

TEST(DisplayLoop, CaptionShowsTheStepEndWithNothingOfTheLastOneStanding) {
  struct Case {
    const char* date;      // at 23:50 UT, then one step of 20 minutes
    const char* epochRow;  // row 2 under the epoch markers
    const char* stepRow;   // row 2 after the step: the width of the last caption blanked
    const char* clock = "00 h  10 m  00 s";  // row 3 after the step
  };
  const Case cases[] = {
      {"6,15,1995", "June 15, 1995", "June 16, 1995"},
      {"9,30,1995", "September 30, 1995", "October 1, 1995"},
      {"12,31,12344", "December 31, 12344", "January 1, 12345"},
      {"12,25.5,19955", "December 25.5, 19955", "December 26, 19955", "12 h  10 m  00 s"},
  };
  for (const Case& c : cases) {
    Selection selection;
    selection.date = c.date;
    selection.final = "20";
    selection.step = "20";
    selection.singleStep = "y";
    std::vector<EphemerisRow> rows;
    const RunResult run = RunWithEphemeris(selection, "  n\n", &rows);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    ASSERT_GE(run.snapshots.size(), 14u);
    const std::string epochRow = c.epochRow;
    const std::string stepRow = c.stepRow;
    EXPECT_EQ(run.snapshots[12].At(2, 1).substr(0, 24),
              epochRow + std::string(24 - epochRow.size(), ' '));
    EXPECT_EQ(run.snapshots[13].At(2, 1).substr(0, 24),
              stepRow + std::string(24 - stepRow.size(), ' '))
        << c.date;
    EXPECT_EQ(run.snapshots[13].At(3, 1).substr(0, 16), c.clock);
  }
}

TEST(DisplayLoop, SingleStepAdvancesOnAnyKeyAndEndsOnX) {
  Selection selection;
  selection.singleStep = "y";
  std::vector<EphemerisRow> rows;
  // Epoch wait, then Enter, a letter and an arrow advance; a lower-case x ends the loop.
  const RunResult run = RunWithEphemeris(selection, " \na{Up}xn\n", &rows);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(LoopTimes(rows, 1), (std::vector<double>{10, 20, 30, 40}));
  // No key wait after the loop in single-step mode: the closing question comes next.
  const Snapshot& closing = run.snapshots[run.snapshots.size() - 2];
  EXPECT_EQ(closing.Row(5), "Another selection ( y = yes, n = no )");
}

TEST(DisplayLoop, WithoutSatellitesRunsItsStepsAndWaitsButShowsNoCaption) {
  Selection selection;
  selection.file = "empty.dat";
  selection.final = "30";
  selection.singleStep = "y";
  std::vector<EphemerisRow> rows;
  // The epoch wait and the three step waits, then the closing question.
  const RunResult run = RunWithEphemeris(selection, "    n\n", &rows);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_TRUE(rows.empty());
  ASSERT_EQ(run.snapshots.size(), 18u);
  for (int wait = 12; wait <= 15; ++wait) {
    const Snapshot& picture = run.snapshots[static_cast<std::size_t>(wait)];
    EXPECT_EQ(picture.Row(1), std::string(64, ' ') + "Viewpoint") << wait;
    EXPECT_EQ(picture.At(2, 1).substr(0, 20), std::string(20, ' ')) << wait;
  }
}

TEST(Ephemeris, RowsAreThoseOfTheTimeAndOrbitFunctions) {
  Selection selection;
  selection.file = "fivesat.dat";
  selection.final = "90";
  selection.step = "7";
  std::string header;
  Scenario scenario;
  scenario.WithDataFile("FIVESAT.DAT").WithArguments("--ephemeris eph.csv");
  const RunResult run = scenario.Run(selection.Keys() + " n\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const auto rows = ReadEphemeris(run.directory / "eph.csv", &header);
  EXPECT_EQ(header,
            "time_s,jd,utc,satellite,x_km,y_km,z_km,vx_km_s,vy_km_s,vz_km_s,e1,e2,e3,"
            "latitude_deg,longitude_deg,altitude_km,drawn,name,sunlit,geodetic_latitude_deg,"
            "geodetic_height_km");
  // 5 epoch rows, then 13 steps (7, 14, ..., 84, 90 minutes) of 5 rows.
  ASSERT_EQ(rows.size(), 5u + 13u * 5u);

  // The epoch: 1995 June 15, 23:50 UT; the elements as the sample file gives them.
  const double epochJd = (50.0 / 60 + 23) / 24 + *time::CalendarToJulian(6, 15, 1995);
  const double sidereal = time::GreenwichSiderealTime(epochJd);
  for (int k = 1; k <= 5; ++k) {
    const EphemerisRow& epoch = rows[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(epoch.jd, epochJd);
    EXPECT_EQ(epoch.utc, "1995-06-15T23:50:00.000");
    orbit::StateVector state{epoch.values[0], epoch.values[1], epoch.values[2],
                             epoch.values[3], epoch.values[4], epoch.values[5]};
    // Each later row: the integrator from the previous row's time to its own, and the
    // Earth turned by the sidereal time plus the rotation since the epoch, exactly.
    double previous_s = 0;
    for (std::size_t i = 5 + static_cast<std::size_t>(k - 1); i < rows.size(); i += 5) {
      const EphemerisRow& row = rows[i];
      ASSERT_EQ(row.satellite, k);
      double t = previous_s;
      ASSERT_EQ(orbit::IntegrateRkf78(t, row.time_s, 30, 1e-10, state),
                orbit::IntegrationOutcome::Reached);
      EXPECT_EQ(row.jd, row.time_s / 86400 + epochJd);
      for (int c = 0; c < 6; ++c) EXPECT_EQ(row.values[c], state[static_cast<std::size_t>(c)]);
      const auto fixed = orbit::EarthFixedPosition(
          state, time::ReduceAngle(sidereal + EarthRotationRate * row.time_s));
      for (int c = 0; c < 3; ++c) EXPECT_EQ(row.values[6 + c], fixed[static_cast<std::size_t>(c)]);
      const double radius =
          std::sqrt(state[0] * state[0] + state[1] * state[1] + state[2] * state[2]);
      EXPECT_NEAR(row.values[11], radius - EarthRadius, 1e-9);
      EXPECT_NEAR(row.values[10], std::atan2(fixed[1], fixed[0]) / kRadiansPerDegree, 1e-9);
      // The WGS84 geodetic latitude and height, against ERFA (whose closed form is itself
      // good to a few tenths of a millimetre at these heights).
      double fixed_m[3] = {fixed[0] * EarthRadius * 1000, fixed[1] * EarthRadius * 1000,
                           fixed[2] * EarthRadius * 1000};
      double longitude, latitude, height_m;
      ASSERT_EQ(eraGc2gd(1, fixed_m, &longitude, &latitude, &height_m), 0);
      EXPECT_NEAR(row.geodeticLatitude_deg, latitude / kRadiansPerDegree, 1e-8);
      EXPECT_NEAR(row.geodeticHeight_km, height_m / 1000, 1e-6);
      previous_s = row.time_s;
      EXPECT_EQ(row.sunlit,
                orbit::SunlitFraction({state[0], state[1], state[2]}, time::SunPosition(row.jd)));
    }
    EXPECT_EQ(previous_s, 5400.0);
  }
  EXPECT_EQ(rows.back().utc, "1995-06-16T01:20:00.000");
}

}  // namespace
}  // namespace orbigon::scenarios
