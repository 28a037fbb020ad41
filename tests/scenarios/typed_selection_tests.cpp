// A file named on the command line: the answers typed for the user, one scenario per rule
// of the defaults, the options that change them, the satellites named by --objects and the
// finished picture written by --picture.
#include <erfa.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "ephemeris_csv.hpp"
#include "png_pixels.hpp"
#include "scenario.hpp"

namespace orbigon::scenarios {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIss =
    "ISS (ZARYA)\n"
    "1 25544U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991\n"
    "2 25544  51.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482\n";
constexpr const char* kGeostationary =
    "XM-3\n"
    "1 28626U 05008A   06176.46683397 -.00000205  00000-0  10000-3 0  2190\n"
    "2 28626   0.0019 286.9433 0000335  13.7918  55.6504  1.00270176  4891\n";
// 0.9 revolutions a day: a period of 1600 minutes, longer than the longest default span.
constexpr const char* kSlow =
    "SLOW\n"
    "1 90001U 19001A   19343.50000000  .00000000  00000-0  00000-0 0  9990\n"
    "2 90001   0.0000   0.0000 0000000   0.0000   0.0000  0.90000000    00\n";
constexpr const char* kIssOmmJson =
    R"j([{"OBJECT_NAME":"ISS (ZARYA)","OBJECT_ID":"1998-067A","EPOCH":"2019-12-09T16:38:29.363424",)j"
    R"j("MEAN_MOTION":15.50103472,"ECCENTRICITY":0.0007417,"INCLINATION":51.6439,)j"
    R"j("RA_OF_ASC_NODE":211.2001,"ARG_OF_PERICENTER":17.6667,"MEAN_ANOMALY":85.6398,)j"
    R"j("EPHEMERIS_TYPE":0,"CLASSIFICATION_TYPE":"U","NORAD_CAT_ID":25544,"ELEMENT_SET_NO":999,)j"
    R"j("REV_AT_EPOCH":20248,"BSTAR":3.8792e-05,"MEAN_MOTION_DOT":1.764e-05,"MEAN_MOTION_DDOT":0}])j";
constexpr const char* kAtIssEpoch = " --epoch 2019-12-09T16:38:29Z";

// Every answer the run shows on a "? " row, by the first line of its question (the latest
// answer when a question was asked twice).
std::map<std::string, std::string> TypedAnswers(const RunResult& run) {
  std::map<std::string, std::string> answers;
  for (const Snapshot& snapshot : run.snapshots) {
    std::string question;
    for (const std::string& row : snapshot.rows) {
      if (row.rfind("? ", 0) == 0) {
        if (row.size() > 2 && !question.empty()) answers[question] = row.substr(2);
      } else if (!row.empty() && row[0] != '(' && row != "Redo from start") {
        question = row;
      }
    }
  }
  return answers;
}

const std::string kMap = "Would you like to display a world map (y = yes, n = no)";
const std::string kDate = "Please input the epoch calendar date";
const std::string kTime = "Please input the epoch Universal Time";
const std::string kInitial = "Please input the initial plot display time (minutes)";
const std::string kFinal = "Please input the final plot display time (minutes)";
const std::string kStep = "Please input the plot display step size (minutes)";
const std::string kZoom = "Please input the zoom factor (zoom > 0)";
const std::string kFile = "Please input the orbital elements data file name";
const std::string kSingle = "Would you like to single step the screen displays (y = yes, n = no)";
const std::string kLatitude = "Please input the viewpoint latitude (+ north, - south; degrees)";
const std::string kLongitude = "Please input the viewpoint east longitude (degrees)";

// Runs `orbigon NAME ARGUMENTS` headless with `keys` after the typed answers; the picture
// ends on a key from the script unless --picture ends it.
RunResult RunTyped(const std::string& name, const std::string& text, const std::string& arguments,
                   const std::string& keys = " n\n") {
  Scenario scenario;
  scenario.WithFile(name, text).WithArguments(name + " " + arguments);
  return scenario.Run(keys);  // its snapshots' text; their pictures go with the scenario
}

TEST(TypedSelection, TypesEveryAnswerOfTheDialogueFromTheDefaults) {
  const RunResult run = RunTyped("stations.tle", std::string(kIss) + kGeostationary, kAtIssEpoch);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  // The title screen, then the dialogue's twelve waits and the picture's: the same
  // snapshots as a key script typing the same answers, each on its question's "? " row.
  ASSERT_GE(run.snapshots.size(), 14u);
  EXPECT_EQ(run.snapshots[0].Row(25).find("< press any key to continue >"), 24u);
  const auto answers = TypedAnswers(run);
  EXPECT_EQ(answers.at(kMap), "Y");  // the data folder's map: this build's source tree
  EXPECT_EQ(answers.at(kDate), "12,9,2019");
  EXPECT_EQ(answers.at(kTime), "16,38,29");
  EXPECT_EQ(answers.at(kInitial), "0");
  // The geostationary set's 1436.1 minutes, rounded up; 1437 / 360 = 3.99 -> 4.
  EXPECT_EQ(answers.at(kFinal), "1437");
  EXPECT_EQ(answers.at(kStep), "4");
  // 1.05 x 42 165 km / 6378.14 km = 6.94 -> 7.
  EXPECT_EQ(answers.at(kZoom), "7");
  EXPECT_EQ(answers.at(kFile), "stations.tle");
  EXPECT_EQ(answers.at(kSingle), "N");
  EXPECT_TRUE(answers.contains(kLatitude));
  EXPECT_TRUE(answers.contains(kLongitude));
}

TEST(TypedSelection, SpanStepAndZoomFollowTheSatellitesOfTheFile) {
  struct Case {
    std::string name, text, finalTime, step, zoom;
  };
  const Case cases[] = {
      // 92.9 minutes -> 93, 93 / 360 = 0.258 -> 0.3; an apogee of 1.07 Earth radii -> 1.2.
      {"iss.tle", kIss, "93", "0.3", "1.2"},
      {"iss.json", kIssOmmJson, "93", "0.3", "1.2"},
      // A period of 1600 minutes is cut to a day; 1440 / 360 = 4.
      {"slow.tle", std::string(kIss) + kSlow, "1440", "4", "7.5"},
      // A classical file: 7000 km, e = 0.1: 97.2 minutes; apogee 7700 km -> 1.27 -> 1.3.
      {"one.dat",
       "ratio\n1.3333333333333333\nn\n1\ncolour\n14\na\n7000\ne\n0.1\ni\n51.6\nw\n0\nnode\n0\n"
       "nu\n0\n",
       "98", "0.3", "1.3"},
  };
  for (const Case& c : cases) {
    const RunResult run = RunTyped(c.name, c.text, kAtIssEpoch);
    EXPECT_EQ(run.exitStatus, 0) << c.name << ": " << run.standardError;
    const auto answers = TypedAnswers(run);
    EXPECT_EQ(answers.at(kFinal), c.finalTime) << c.name;
    EXPECT_EQ(answers.at(kStep), c.step) << c.name;
    EXPECT_EQ(answers.at(kZoom), c.zoom) << c.name;
  }
}

TEST(TypedSelection, ViewpointIsUnderTheFirstSatelliteAtTheEpoch) {
  // The ISS at its set's epoch, from the published SGP4 state (TEME) and ERFA's sidereal
  // time: geocentric latitude asin(z / r), east longitude right ascension - GAST.
  const double x = 3469.735064, y = -2690.663024, z = 5175.831925;
  const double latitude = std::asin(z / std::sqrt(x * x + y * y + z * z)) * 180 / M_PI;
  const double jd = 2458826.5 + 0.69339541;
  double longitude = (std::atan2(y, x) - eraGst94(jd, 0.0)) * 180 / M_PI;
  longitude = std::fmod(std::fmod(longitude, 360) + 360, 360);

  Scenario scenario;
  scenario.WithFile("iss.tle", kIss).WithArguments("iss.tle --epoch set");
  const RunResult run = scenario.Run(" n\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const auto answers = TypedAnswers(run);
  EXPECT_EQ(answers.at(kTime), "16,38,29.363424");  // the set's epoch to the microsecond
  EXPECT_EQ(answers.at(kLatitude), std::to_string(std::lround(latitude)));
  EXPECT_EQ(answers.at(kLongitude), std::to_string(std::lround(longitude)));

  // So the epoch marker is in the middle of the face shown: the picture's centre.
  const Pixels picture = ReadPng(run.snapshots.at(12).png);
  bool marked = false;
  for (int dy = -3; dy <= 3; ++dy) {
    for (int dx = -3; dx <= 3; ++dx) marked = marked || picture.At(320 + dx, 240 + dy) == 0xFFFF55;
  }
  EXPECT_TRUE(marked);
}

TEST(TypedSelection, EpochNowIsTheClockInUtcToTheSecond) {
  const auto before = std::chrono::system_clock::now();
  const RunResult run = RunTyped("iss.tle", kIss, "--span 1 --step 1");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const auto answers = TypedAnswers(run);
  std::tm typed{};
  std::istringstream date(answers.at(kDate) + "," + answers.at(kTime));
  char comma = 0;
  date >> typed.tm_mon >> comma >> typed.tm_mday >> comma >> typed.tm_year >> comma >>
      typed.tm_hour >> comma >> typed.tm_min >> comma >> typed.tm_sec;
  ASSERT_FALSE(date.fail()) << answers.at(kDate) << " " << answers.at(kTime);
  typed.tm_mon -= 1;
  typed.tm_year -= 1900;
  const double lag_s = std::difftime(timegm(&typed), std::chrono::system_clock::to_time_t(before));
  EXPECT_GE(lag_s, -1);
  EXPECT_LE(lag_s, 60);
  EXPECT_EQ(answers.at(kTime).find('.'), std::string::npos);  // whole seconds
}

TEST(TypedSelection, OptionsReplaceTheDefaults) {
  const RunResult run =
      RunTyped("iss.tle", kIss,
               "--epoch 2026-12-25T15:50:07.5Z --span 45 --zoom 2.5 --view -30,200 --map no");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const auto answers = TypedAnswers(run);
  EXPECT_EQ(answers.at(kMap), "N");
  EXPECT_EQ(answers.at(kDate), "12,25,2026");
  EXPECT_EQ(answers.at(kTime), "15,50,07.5");
  EXPECT_EQ(answers.at(kFinal), "45");
  EXPECT_EQ(answers.at(kStep), "0.2");  // a 360th of the span given: 0.125 -> 0.2
  EXPECT_EQ(answers.at(kZoom), "2.5");
  EXPECT_EQ(answers.at(kLatitude), "-30");
  EXPECT_EQ(answers.at(kLongitude), "200");
}

TEST(TypedSelection, ARefusedAnswerIsShownAndItsQuestionLeftToTheKeyScript) {
  // -5 is refused by the final-time question; the script's 45 answers it, and the typed
  // answers go on with a step made from that.
  const RunResult run =
      RunTyped("iss.tle", kIss, std::string(kAtIssEpoch) + " --span -5", "45\n n\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  bool refusedShown = false;
  for (const Snapshot& snapshot : run.snapshots) {
    refusedShown = refusedShown || (snapshot.Row(11) == "? -5" && snapshot.Row(9) == kFinal);
  }
  EXPECT_TRUE(refusedShown);
  const auto answers = TypedAnswers(run);
  EXPECT_EQ(answers.at(kFinal), "45");
  EXPECT_EQ(answers.at(kStep), "0.2");
  EXPECT_EQ(answers.at(kZoom), "1.2");

  // Without a script the question waits for a key that never comes.
  const RunResult waiting = RunTyped("iss.tle", kIss, "--span -5", "");
  EXPECT_EQ(waiting.exitStatus, 3);
}

TEST(TypedSelection, AnotherSelectionIsTheUsersDialogue) {
  const RunResult run = RunTyped("iss.tle", kIss, kAtIssEpoch, " y\n ");
  EXPECT_EQ(run.exitStatus, 3);  // the script ends at the second selection's first question
  EXPECT_EQ(run.snapshots.back().Row(5), kMap);
  EXPECT_EQ(run.snapshots.back().Row(6), "?");
}

TEST(TypedSelection, GivesThePictureOfTheSameAnswersTypedByHand) {
  const auto picture = [](const std::string& arguments, const std::string& keys) {
    Scenario scenario;
    scenario.WithFile("iss.tle", kIss).WithArguments("--picture sky.png " + arguments);
    const RunResult run = scenario.Run(keys);
    EXPECT_EQ(run.exitStatus, 0) << arguments << ": " << run.standardError;
    std::ifstream in(scenario.directory() / "sky.png", std::ios::binary);
    return std::make_pair(run.snapshots.size(),
                          std::string(std::istreambuf_iterator<char>(in), {}));
  };
  const auto typed = picture(std::string("iss.tle --map yes") + kAtIssEpoch, "");
  // The defaults as the snapshots show them, typed by hand; the picture of a file on the
  // command line has its tracks as lines and its last positions ringed.
  const auto byHand =
      picture("--lines --now", " y\n12,9,2019\n16,38,29\n0\n93\n0.3\n1.2\niss.tle\nn\n50\n354\n");
  EXPECT_EQ(typed.first, byHand.first);
  ASSERT_FALSE(typed.second.empty());
  EXPECT_TRUE(typed.second == byHand.second);
}

TEST(TypedSelection, PictureIsWrittenAtTheFinalWaitAndEndsTheRun) {
  Scenario scenario;
  scenario.WithFile("iss.tle", kIss)
      .WithArguments(std::string("iss.tle --picture out/sky.png") + kAtIssEpoch);
  fs::create_directories(scenario.directory() / "out");
  const RunResult run = scenario.Run("");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.standardError, "");
  // The final wait's snapshot is written as usual, and the picture is that screen.
  ASSERT_EQ(run.snapshots.size(), 14u);
  const auto bytes = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const Pixels picture = ReadPng(scenario.directory() / "out/sky.png");
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 480);
  EXPECT_EQ(bytes(scenario.directory() / "out/sky.png"), bytes(run.snapshots[12].png));
  for (const auto& entry : fs::directory_iterator(scenario.directory() / "out")) {
    EXPECT_EQ(entry.path().filename(), "sky.png");  // no temporary left behind
  }

  Scenario unwritable;
  unwritable.WithFile("iss.tle", kIss).WithArguments("iss.tle --picture missing/sky.png");
  const RunResult failed = unwritable.Run("");
  EXPECT_EQ(failed.exitStatus, 1);
  EXPECT_NE(failed.standardError.find("orbigon: cannot write missing/sky.png: "), std::string::npos)
      << failed.standardError;

  // A run that ends before its picture is finished has not written it.
  Scenario stopped;
  stopped.WithDataFile("ONESAT.DAT").WithArguments("--picture sky.png");
  SelectionAnswers answers;
  answers.singleStep = "y";
  const RunResult early = stopped.Run(answers.Keys() + " xn\n");
  EXPECT_EQ(early.exitStatus, 1);
  EXPECT_NE(early.standardError.find("no picture was finished, so sky.png was not written"),
            std::string::npos)
      << early.standardError;
}

TEST(TypedSelection, ObjectsPickTheSetsInTheirColoursOrder) {
  Scenario scenario;
  scenario.WithDataFile("SAMPLES.TLE")
      .WithArguments("samples.tle --objects xm-3,25544,molniya --ephemeris eph.csv" +
                     std::string(kAtIssEpoch) + " --span 10 --step 10");
  const RunResult run = scenario.Run(" n\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const auto rows = ReadEphemeris(run.directory / "eph.csv");
  std::map<int, std::string> names;
  for (const EphemerisRow& row : rows) names[row.satellite] = row.name;
  EXPECT_EQ(names,
            (std::map<int, std::string>{{1, "XM-3"}, {2, "ISS (ZARYA)"}, {3, "MOLNIYA 1-36"}}));
  // The defaults are made from the sets chosen: the Molniya orbit's apogee, 7.46 -> 7.5.
  EXPECT_EQ(TypedAnswers(run).at(kZoom), "7.5");
  EXPECT_EQ(run.standardError.find("left out"), std::string::npos);
}

TEST(TypedSelection, ObjectsThatNameNoSetOrSeveralEndTheRunNamingTheEntry) {
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"samples.tle --objects iss,hubble", 1,
       "orbigon: --objects: SAMPLES.TLE: no element set matches 'hubble'"},
      // Standard error names the file as it is on disk, not by the upper-cased name.
      {"sats/stations.tle --objects hubble", 1,
       "orbigon: --objects: sats/stations.tle: no element set matches 'hubble'"},
      {"samples.tle --objects ya", 1,
       "orbigon: --objects: SAMPLES.TLE: 'ya' matches 2 element sets: ISS (ZARYA), MOLNIYA 1-36"},
      {"onesat.dat --objects 25544", 1,
       "orbigon: --objects needs element sets (TLE or OMM); ONESAT.DAT holds classical elements"},
      {"onesat.dat --epoch set", 1,
       "orbigon: --epoch set needs element sets (TLE or OMM); ONESAT.DAT holds classical elements"},
      {"--span 90", 64, "orbigon: option '--span' needs a FILE to select from"},
      {"sats/Missing.tle", 1, "orbigon: File not found: no file Missing.tle in "},
      {"Nowhere/stations.tle", 1, "orbigon: Path not found: no folder Nowhere in "},
      {"samples.tle --epoch 2026-12-25T15:50+01:00", 64,
       "orbigon: option '--epoch' takes UTC (Z or no zone), not '2026-12-25T15:50+01:00'"},
  };
  for (const Case& c : cases) {
    Scenario scenario;
    scenario.WithDataFile("SAMPLES.TLE")
        .WithDataFile("ONESAT.DAT")
        .WithFile("sats/stations.tle", kIss);
    scenario.WithArguments(c.arguments);
    const RunResult run = scenario.Run("");
    EXPECT_EQ(run.exitStatus, c.status) << c.arguments;
    // The first line; a missing file's ends with the folder it was looked for in.
    const std::string line = run.standardError.substr(0, run.standardError.find('\n'));
    EXPECT_EQ(c.message.back() == ' ' ? line.substr(0, c.message.size()) : line, c.message)
        << c.arguments;
  }
}

TEST(TypedSelection, EphemerisToStandardOutputAndEveryMessageToStandardError) {
  const auto run = [](const std::string& ephemeris) {
    Scenario scenario;
    scenario.WithDataFile("SAMPLES.TLE")
        .WithArguments("samples.tle --sun --span 30 --step 10" + std::string(kAtIssEpoch) +
                       " --ephemeris " + ephemeris);
    const RunResult result = scenario.Run(" n\n");
    std::ifstream in(scenario.directory() / "eph.csv", std::ios::binary);
    return std::make_pair(result, std::string(std::istreambuf_iterator<char>(in), {}));
  };
  const auto [toFile, file] = run("eph.csv");
  const auto [toStandardOutput, written] = run("- > eph.csv");
  ASSERT_EQ(toStandardOutput.exitStatus, 0) << toStandardOutput.standardError;
  EXPECT_EQ(written.substr(0, 8), "time_s,j");
  EXPECT_EQ(written, file);
  EXPECT_NE(toStandardOutput.standardError.find("expect errors of kilometres"), std::string::npos);
  EXPECT_EQ(toStandardOutput.standardError, toFile.standardError);
  EXPECT_EQ(toStandardOutput.standardError.find("time_s"), std::string::npos);
}

}  // namespace
}  // namespace orbigon::scenarios
