// The finished picture turned by hand through the key script's drags and wheel notches:
// the viewpoint caption of every turn, and every turned picture against the finished
// picture of a new selection seen from where the caption says, at the zoom the notches
// give.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "png_pixels.hpp"
#include "scenario.hpp"

namespace orbigon::scenarios {
namespace {

constexpr const char* kStations =
    "ISS (ZARYA)\n"
    "1 25544U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991\n"
    "2 25544  51.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482\n"
    "ISS (NAUKA)\n"
    "1 49044U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9992\n"
    "2 49044  51.6439 211.2001 0007417  17.6667  85.6498 15.50103472202484\n"
    "POLAR\n"
    "1 90001U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991\n"
    "2 90001  97.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482\n";

// The first wait inside the display: the finished picture (no single step).
constexpr std::size_t kFinishedPicture = 12;

// The leftmost lit pixel of row 240: the limb's, 319.5 (1 - 1 / (a z)) for a = 4/3.
int LeftmostLit(const Pixels& p) {
  for (int x = 0; x < 640; ++x) {
    if (p.At(x, 240) != 0) return x;
  }
  return -1;
}

TEST(Turning, DragsAndWheelNotchesMoveTheViewpointAsTheCaptionShows) {
  struct Turn {
    const char* keys;
    const char* latitude;   // row 2 from column 61
    const char* longitude;  // row 3 from column 61
    double zoom;            // 0: not measured
  };
  const std::vector<Turn> turns{
      {"{Drag 64,0}", "Latitude   35.00\xC2\xB0 N", "Longitude  48.00\xC2\xB0 W", 1.5},
      {"{Drag 0,48}", "Latitude   44.00\xC2\xB0 N", "Longitude  48.00\xC2\xB0 W", 1.5},
      {"{drag -640,0}", "Latitude   44.00\xC2\xB0 N", "Longitude 132.00\xC2\xB0 E", 1.5},
      {"{Drag 0,480}", "Latitude   90.00\xC2\xB0 N", "Longitude 132.00\xC2\xB0 E", 1.5},
      {"{Drag 0,-960}", "Latitude   90.00\xC2\xB0 S", "Longitude 132.00\xC2\xB0 E", 1.5},
      // 0.28125 and 0.1875 degrees, to a tenth.
      {"{Drag 1,1}", "Latitude   89.80\xC2\xB0 S", "Longitude 131.70\xC2\xB0 E", 1.5},
      // 131.7 - 562.5 = -430.8, modulo 360: 289.2.
      {"{Drag 2000,0}", "Latitude   89.80\xC2\xB0 S", "Longitude  70.80\xC2\xB0 W", 1.5},
      {"{Wheel 1}", "Latitude   89.80\xC2\xB0 S", "Longitude  70.80\xC2\xB0 W", 1.2},
      // 1.2 x 1.25^3 = 2.34375: 2.34.
      {"{WHEEL -3}", "Latitude   89.80\xC2\xB0 S", "Longitude  70.80\xC2\xB0 W", 2.34},
      {"{Wheel 40}", "Latitude   89.80\xC2\xB0 S", "Longitude  70.80\xC2\xB0 W", 0},
      // 1e-97 leaves no window in single precision: the zoom stays 3.11e-4.
      {"{Wheel 1000}", "Latitude   89.80\xC2\xB0 S", "Longitude  70.80\xC2\xB0 W", 0},
      {"{Wheel -40}", "Latitude   89.80\xC2\xB0 S", "Longitude  70.80\xC2\xB0 W", 2.34},
  };
  SelectionAnswers answers;
  answers.file = "empty.dat";
  answers.zoom = "1.5";
  answers.viewpoint = "35\n330\n";
  std::string keys = answers.Keys();
  for (const Turn& turn : turns) keys += turn.keys;
  Scenario scenario;
  scenario.WithFile("EMPTY.DAT", kNoSatellites);
  const RunResult run = scenario.Run(keys + " n\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  // The finished picture, one wait after each turn, the closing question and the end.
  ASSERT_EQ(run.snapshots.size(), kFinishedPicture + 1 + turns.size() + 2);
  for (std::size_t n = 0; n < turns.size(); ++n) {
    SCOPED_TRACE(turns[n].keys);
    const Snapshot& shown = run.snapshots[kFinishedPicture + 1 + n];
    EXPECT_EQ(shown.At(2, 61), turns[n].latitude);
    EXPECT_EQ(shown.At(3, 61), turns[n].longitude);
    if (turns[n].zoom == 0) continue;
    const double limb = 319.5 * (1 - 1 / (4.0 / 3.0 * turns[n].zoom));
    EXPECT_NEAR(LeftmostLit(ReadPng(shown.png)), limb, 1.0);
  }
}

TEST(Turning, GesturesAreIgnoredAtEveryOtherWait) {
  // In the dialogue, at the viewpoint questions and at single-step waits, a drag or the
  // wheel is no key: the same selection runs as without them.
  SelectionAnswers answers;
  answers.file = "empty.dat";
  answers.worldMap = "n{Drag 10,10}";
  answers.final = "20";
  answers.singleStep = "{Wheel 2}y";
  answers.viewpoint = "35\n{Drag 5,0}330\n";
  Scenario scenario;
  scenario.WithFile("EMPTY.DAT", kNoSatellites);
  const RunResult run = scenario.Run(answers.Keys() + "{Drag 64,0}\n{Wheel 1}\n n\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  // The waits after the epoch markers and the two steps, the closing question, the end.
  ASSERT_EQ(run.snapshots.size(), kFinishedPicture + 5);
  EXPECT_EQ(run.snapshots[kFinishedPicture + 1].At(3, 61), "Longitude  30.00\xC2\xB0 W");
}

// The viewpoint a snapshot's caption shows, as answers to the viewpoint questions.
std::string CaptionViewpoint(const Snapshot& shown) {
  const std::string latitude = shown.At(2, 71), longitude = shown.At(3, 70);
  const double lat = std::stod(latitude.substr(0, 6));
  const double lon = std::stod(longitude.substr(0, 7));
  const bool south = shown.At(2, 61).find(" S") != std::string::npos;
  const bool west = shown.At(3, 61).find(" W") != std::string::npos;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f\n%.2f\n", south ? -lat : lat, west ? 360 - lon : lon);
  return text;
}

struct Case {
  const char* name;
  const char* file;
  const char* fileText;  // nullptr: the file from data/
  const char* arguments;
  SelectionAnswers answers;
  const char* turns;
  std::vector<const char*> zooms;  // after each turn, as a new selection types it
};

std::vector<Case> Cases() {
  SelectionAnswers stations;
  stations.date = "12,9,2019";
  stations.time = "17,0,0";
  stations.final = "180";
  stations.step = "2";
  stations.zoom = "1.5";
  stations.file = "stations.tle";
  stations.viewpoint = "35\n330\n";
  SelectionAnswers mapped = stations;
  mapped.worldMap = "y";
  // The five satellites from two hours on, over a globe larger than the screen: the
  // captions before the display window leave their mark ("September 30, 2026" is a column
  // wider than "October 1, 2026").
  SelectionAnswers five;
  five.worldMap = "y";
  five.date = "9,30,2026";
  five.time = "23,0,0";
  five.initial = "120";
  five.final = "1440";
  five.step = "4";
  five.zoom = "0.7";
  five.file = "fivesat.dat";
  five.viewpoint = "35\n330\n";
  return {
      {"element sets",
       "STATIONS.TLE",
       kStations,
       "",
       stations,
       "{Drag 100,-30}{Drag -7,3}",
       {"1.5", "1.5"}},
      {"map, sun, lines, now",
       "STATIONS.TLE",
       kStations,
       "--sun --lines --now",
       mapped,
       "{Drag -200,120}{Wheel 1}{Wheel -2}",
       {"1.5", "1.2", "1.88"}},
      {"classical, map",
       "FIVESAT.DAT",
       nullptr,
       "--lines",
       five,
       "{Wheel -1}{Drag 33,-17}",
       {"0.875", "0.875"}},
  };
}

// Each turned picture equals, pixel for pixel, the finished picture of a new selection
// with the same answers, the viewpoint its caption shows and the zoom of the notches.
TEST(Turning, EveryTurnedPictureIsTheNewSelectionsPicture) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    auto prepared = [&](Scenario& scenario) {
      if (c.fileText != nullptr) {
        scenario.WithFile(c.file, c.fileText);
      } else {
        scenario.WithDataFile(c.file);
      }
      scenario.WithWorldMap().WithArguments(c.arguments);
    };
    Scenario turned;
    prepared(turned);
    const RunResult run = turned.Run(c.answers.Keys() + c.turns);
    ASSERT_EQ(run.exitStatus, 3) << run.standardError;
    ASSERT_EQ(run.snapshots.size(), kFinishedPicture + 1 + c.zooms.size() + 1);
    for (std::size_t n = 0; n < c.zooms.size(); ++n) {
      const Snapshot& shown = run.snapshots[kFinishedPicture + 1 + n];
      SelectionAnswers again = c.answers;
      again.viewpoint = CaptionViewpoint(shown);
      again.zoom = c.zooms[n];
      SCOPED_TRACE("turn " + std::to_string(n + 1) + ", zoom " + again.zoom + ", viewpoint " +
                   again.viewpoint);
      Scenario fresh;
      prepared(fresh);
      const RunResult expected = fresh.Run(again.Keys());
      ASSERT_EQ(expected.exitStatus, 3) << expected.standardError;
      ASSERT_EQ(expected.snapshots.size(), kFinishedPicture + 2);
      EXPECT_EQ(shown.rows, expected.snapshots[kFinishedPicture].rows);
      EXPECT_EQ(PixelsDiffering(shown.png, expected.snapshots[kFinishedPicture].png), 0);
    }
  }
}

}  // namespace
}  // namespace orbigon::scenarios
