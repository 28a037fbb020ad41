// Whole selections with element-set files: the SGP4 handoff at the epoch, the J2
// integration or SGP4 after it, the name column, and what the program says about sets
// it leaves out, sets far from the epoch and sets it cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ephemeris_csv.hpp"
#include "orbit/earth_fixed.hpp"
#include "orbit/files/tle_reader.hpp"
#include "orbit/rkf78.hpp"
#include "orbit/sgp4/sgp4.hpp"
#include "png_pixels.hpp"
#include "scenario.hpp"
#include "time/sidereal_time.hpp"

namespace orbigon::scenarios {
namespace {

using Selection = SelectionAnswers;

constexpr const char* kIssTle =
    "ISS (ZARYA)\n"
    "1 25544U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991\n"
    "2 25544  51.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482\n";
// The verification set's sub-orbital case: under the surface between 50 and 55 minutes
// after its epoch (2005 November 29, 00:28:58 UT).
constexpr const char* kMinotaurTle =
    "MINOTAUR R/B\n"
    "1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534\n"
    "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708\n";

// A selection at the ISS set's own epoch, 2019 December 9, 16:38:29.363424 UT.
Selection AtIssEpoch(const std::string& file) {
  Selection selection;
  selection.date = "12,9,2019";
  selection.time = "16,38,29.363424";
  selection.final = "30";
  selection.step = "10";
  selection.file = file;
  return selection;
}

struct EphemerisRun {
  RunResult run;
  std::vector<EphemerisRow> rows;
};

EphemerisRun RunFile(const Selection& selection, const std::string& name, const std::string& text,
                     const std::string& arguments = "") {
  Scenario scenario;
  scenario.WithFile(name, text).WithDataFile("SAMPLES.JSON").WithDataFile("SAMPLES.CSV");
  scenario.WithDataFile("ONESAT.DAT").WithArguments("--ephemeris eph.csv " + arguments);
  EphemerisRun result{scenario.Run(selection.Keys() + " n\n"), {}};
  result.rows = ReadEphemeris(result.run.directory / "eph.csv");
  return result;
}

orbit::StateVector StateOf(const EphemerisRow& row) {
  return {row.values[0], row.values[1], row.values[2], row.values[3], row.values[4], row.values[5]};
}

// SGP4 of `set` at Julian date `jd`, turned into the true-equinox frame, written out here.
orbit::StateVector Sgp4InProgramFrame(const orbit::MeanElements& set, double jd) {
  const orbit::Sgp4Model model = orbit::InitializeSgp4(set);
  const double minutes = ((jd - set.epochJd) - set.epochJdFraction) * 1440;
  const orbit::TemeState teme = orbit::PropagateSgp4(model, minutes);
  EXPECT_EQ(teme.error, orbit::Sgp4Error::None);
  const double e = time::EquationOfEquinoxes(jd);
  const auto& r = teme.position_km;
  const auto& v = teme.velocity_km_s;
  return {r[0] * std::cos(e) - r[1] * std::sin(e), r[0] * std::sin(e) + r[1] * std::cos(e), r[2],
          v[0] * std::cos(e) - v[1] * std::sin(e), v[0] * std::sin(e) + v[1] * std::cos(e), v[2]};
}

TEST(GpElements, IssEpochStateIsTheHandoffAndTheJ2IntegrationCarriesIt) {
  const EphemerisRun result = RunFile(AtIssEpoch("iss.tle"), "ISS.TLE", kIssTle);
  ASSERT_EQ(result.run.exitStatus, 0) << result.run.standardError;
  EXPECT_EQ(result.run.standardError, "");
  ASSERT_EQ(result.rows.size(), 4u);  // the epoch and 10, 20, 30 minutes
  const EphemerisRow& epoch = result.rows[0];
  EXPECT_EQ(epoch.name, "ISS (ZARYA)");
  // The published handoff; the dialogue's epoch as a Julian date is the set's to 40 us,
  // which moves the satellite by up to 0.3 m.
  const double expected[6] = {3469.735064, -2690.663024, 5175.831925,
                              5.810609162, 4.801801364,  -1.388280333};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(epoch.values[i], expected[i], 3e-4) << i;
    EXPECT_NEAR(epoch.values[i + 3], expected[i + 3], 3e-7) << i;
  }
  const orbit::MeanElements iss = orbit::ReadTle(kIssTle).sets.at(0);
  const orbit::StateVector handoff = Sgp4InProgramFrame(iss, epoch.jd);
  orbit::StateVector state = StateOf(epoch);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(state[i], handoff[i], 1e-9) << i;
  for (std::size_t step = 1; step < result.rows.size(); ++step) {
    const double end = static_cast<double>(step) * 600;
    double t = end - 600;
    ASSERT_EQ(orbit::IntegrateRkf78(t, end, 30, 1e-10, state), orbit::IntegrationOutcome::Reached);
    const orbit::StateVector row = StateOf(result.rows[step]);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(row[i], state[i]) << step << " " << i;
    EXPECT_EQ(result.rows[step].name, "ISS (ZARYA)");
  }
}

TEST(GpElements, Sgp4AtEveryStepOnRequest) {
  const EphemerisRun result =
      RunFile(AtIssEpoch("iss.tle"), "ISS.TLE", kIssTle, "--propagator sgp4");
  ASSERT_EQ(result.run.exitStatus, 0) << result.run.standardError;
  ASSERT_EQ(result.rows.size(), 4u);
  const orbit::MeanElements iss = orbit::ReadTle(kIssTle).sets.at(0);
  const double epochJd = result.rows[0].jd;
  for (const EphemerisRow& row : result.rows) {
    // The set's epoch offset is taken from the dialogue's epoch, then the step's seconds.
    const orbit::Sgp4Model model = orbit::InitializeSgp4(iss);
    const double minutes = ((epochJd - iss.epochJd) - iss.epochJdFraction) * 1440 + row.time_s / 60;
    const orbit::TemeState teme = orbit::PropagateSgp4(model, minutes);
    const double e = time::EquationOfEquinoxes(row.jd);
    EXPECT_NEAR(row.values[0],
                teme.position_km[0] * std::cos(e) - teme.position_km[1] * std::sin(e), 1e-9);
    EXPECT_NEAR(row.values[1],
                teme.position_km[0] * std::sin(e) + teme.position_km[1] * std::cos(e), 1e-9);
    EXPECT_EQ(row.values[2], teme.position_km[2]);
    EXPECT_EQ(row.values[5], teme.velocity_km_s[2]);
    // The Earth-fixed position is the TEME state turned by the mean sidereal time of the
    // instant itself (not the epoch's angle turned at a constant rate).
    const auto fixed = orbit::EarthFixedPosition(teme.position_km, time::MeanSiderealTime(row.jd));
    for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(row.values[6 + c], fixed[c], 1e-12) << c;
  }
}

TEST(GpElements, EveryLayoutGivesTheSameSelection) {
  Selection selection = AtIssEpoch("samples.json");
  selection.final = "10";
  const EphemerisRun json = RunFile(selection, "ISS.TLE", kIssTle);
  selection.file = "samples.csv";
  const EphemerisRun csv = RunFile(selection, "ISS.TLE", kIssTle);
  ASSERT_EQ(json.run.exitStatus, 0) << json.run.standardError;
  ASSERT_EQ(csv.run.exitStatus, 0) << csv.run.standardError;
  ASSERT_EQ(json.rows.size(), 10u);
  ASSERT_EQ(csv.rows.size(), 10u);
  for (std::size_t i = 0; i < json.rows.size(); ++i) {
    EXPECT_EQ(json.rows[i].name, csv.rows[i].name);
    for (int c = 0; c < 12; ++c) EXPECT_EQ(json.rows[i].values[c], csv.rows[i].values[c]);
  }
  const std::vector<std::string> names = {"ISS (ZARYA)", "CBERS 2", "NAVSTAR 53 (USA 175)",
                                          "MOLNIYA 1-36", "XM-3"};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(json.rows[k].name, names[k]);
  // The four sets of 2006 are more than 14 days from a 2019 epoch; the ISS set is not.
  EXPECT_EQ(json.run.standardError.find("Satellite 1 "), std::string::npos);
  EXPECT_NE(
      json.run.standardError.find("orbigon: Satellite 5 (XM-3): the epoch is 4915.2 days after "
                                  "that of its element set (more than 14)"),
      std::string::npos)
      << json.run.standardError;
}

// The finished picture of a day of `file`'s sets (the wait for the key after the loop),
// at zoom 8, with room for the geostationary orbit.
Pixels DayPicture(const std::string& file, const std::string& text) {
  Selection selection = AtIssEpoch("file.tle");
  selection.final = "1440";
  selection.zoom = "8";
  Scenario scenario;
  scenario.WithFile(file, text);
  const RunResult run = scenario.Run(selection.Keys() + " n\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  return run.snapshots.size() > 12 ? ReadPng(run.snapshots[12].png) : Pixels{};
}

std::map<std::uint32_t, int> ColourCounts(const Pixels& picture) {
  std::map<std::uint32_t, int> count;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) ++count[picture.At(x, y)];
  }
  return count;
}

TEST(GpElements, SatellitesTakeThePaletteInFileOrder) {
  // Yellow, light green, light red, light cyan, light magenta: satellites 1 to 5.
  const std::uint32_t palette[] = {0xFFFF55u, 0x55FF55u, 0xFF5555u, 0x55FFFFu, 0xFF55FFu};
  std::string samples;
  {
    std::ifstream in(std::string(ORBIGON_SOURCE_DIR) + "/data/SAMPLES.TLE");
    std::ostringstream text;
    text << in.rdbuf();
    samples = text.str();
  }
  const Pixels picture = DayPicture("FILE.TLE", samples);
  auto count = ColourCounts(picture);
  for (std::uint32_t colour : palette) EXPECT_GT(count[colour], 0) << std::hex << colour;
  // The ISS alone is the first satellite: yellow, and nothing in the other four.
  auto alone = ColourCounts(DayPicture("FILE.TLE", kIssTle));
  EXPECT_GT(alone[palette[0]], 0);
  for (int k = 1; k < 5; ++k) EXPECT_EQ(alone[palette[k]], 0) << std::hex << palette[k];

  // A 4/3 window: the globe's limb (radius 30 pixels at zoom 8, about the centre) spans
  // as many pixels across as down.
  int left = picture.width, right = -1, top = picture.height, bottom = -1;
  for (int y = 200; y < 280; ++y) {
    for (int x = 280; x < 360; ++x) {
      if (picture.At(x, y) != 0xAAAAAAu) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  EXPECT_NEAR(right - left, 60, 2);
  EXPECT_NEAR(bottom - top, 60, 2);
}

TEST(GpElements, TheFirstFiveAreTakenAndTheRestNamed) {
  std::string seven;
  for (const char* name : {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN"}) {
    seven += std::string(name) + "\n" + std::string(kIssTle).substr(12);
  }
  Selection selection = AtIssEpoch("seven.tle");
  selection.final = "10";
  const EphemerisRun result = RunFile(selection, "SEVEN.TLE", seven);
  ASSERT_EQ(result.run.exitStatus, 0) << result.run.standardError;
  EXPECT_EQ(result.run.standardError,
            "orbigon: SEVEN.TLE holds 7 element sets; the first 5 are shown and 2 are left out: "
            "SIX, SEVEN\n");
  ASSERT_EQ(result.rows.size(), 10u);
  EXPECT_EQ(result.rows[4].name, "FIVE");

  // A catalogue larger than the part of a file that tells its layout is read whole.
  std::string catalogue;
  for (int i = 1; i <= 700; ++i)
    catalogue += "SET " + std::to_string(i) + "\n" + std::string(kIssTle).substr(12);
  ASSERT_GT(catalogue.size(), 65536u);
  selection.file = "catalog.tle";
  const EphemerisRun large = RunFile(selection, "CATALOG.TLE", catalogue);
  ASSERT_EQ(large.run.exitStatus, 0) << large.run.standardError;
  EXPECT_TRUE(large.run.standardError.starts_with(
      "orbigon: CATALOG.TLE holds 700 element sets; the first 5 are shown and 695 are left out: "
      "SET 6, SET 7, "));
  EXPECT_TRUE(large.run.standardError.ends_with(", SET 25 and 675 more\n"))
      << "twenty named at most";
}

TEST(GpElements, RefusalsEndTheProgramWithTheirReason) {
  struct Case {
    const char* what;
    Selection selection;
    std::string file;
    std::string arguments;
    std::string message;
  };
  Selection late = AtIssEpoch("minotaur.tle");
  late.date = "11,29,2005";
  late.time = "1,24,0";  // 55 minutes after the set's epoch: under the surface
  const Case cases[] = {
      {"a set that decayed before the epoch", late, kMinotaurTle, "",
       "Satellite 1 (MINOTAUR R/B): its element set cannot be propagated to the epoch"},
      {"a set of no orbit (mean motion 0)", AtIssEpoch("iss.tle"),
       std::string(kIssTle).replace(std::string(kIssTle).find("15.50103472"), 11, " 0.00000000"),
       "", "Satellite 1 (ISS (ZARYA)): its element set cannot be propagated to the epoch ("},
      {"a malformed set", AtIssEpoch("iss.tle"),
       std::string(kIssTle).replace(std::string(kIssTle).find("51.6439"), 7, "51.64x9"), "",
       "TLE file ISS.TLE: line 3: inclination (columns 9-16) is not valid: \" 51.64x9\""},
      {"a classical file with --propagator sgp4", AtIssEpoch("onesat.dat"), kIssTle,
       "--propagator sgp4",
       "--propagator sgp4 needs element sets (TLE or OMM); ONESAT.DAT holds classical elements"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = c.selection.file == "minotaur.tle" ? "MINOTAUR.TLE" : "ISS.TLE";
    const EphemerisRun result = RunFile(c.selection, name, c.file, c.arguments);
    EXPECT_EQ(result.run.exitStatus, 1);
    EXPECT_NE(result.run.standardError.find(c.message), std::string::npos)
        << result.run.standardError;
    EXPECT_TRUE(result.rows.empty());
  }
}

TEST(GpElements, NamesReachTheTerminalTheScreenAndTheCsvCleaned) {
  const std::string tleSet = std::string(kIssTle).substr(12);
  struct Case {
    const char* what;
    std::string file;
    std::string text;
    std::string err;  // the notice of a set far from the epoch
    std::string csvName;
  };
  const std::string replacement = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"a line feed that would forge a message of ours", "forged.json",
       "[{\"OBJECT_NAME\": \"X\\norbigon: fake message\", \"EPOCH\": \"2019-12-09T16:38:29\", "
       "\"MEAN_MOTION\": 15.5, \"ECCENTRICITY\": 0.0007, \"INCLINATION\": 51.6, "
       "\"RA_OF_ASC_NODE\": 211.2, \"ARG_OF_PERICENTER\": 17.7, \"MEAN_ANOMALY\": 85.6, "
       "\"NORAD_CAT_ID\": 25544, \"BSTAR\": 3.9e-05}]",
       "orbigon: Satellite 1 (X?orbigon: fake message): the epoch is ", "X?orbigon: fake message"},
      {"terminal escapes, NUL and bytes that are not UTF-8", "evil.tle",
       std::string("\x1B]0;owned\x07\x1B[2J A\0B\xFF\xC3\x28\n", 22) + tleSet,
       "orbigon: Satellite 1 (?]0;owned??[2J A?B" + replacement + replacement + "(): the epoch is ",
       "?]0;owned??[2J A?B" + replacement + replacement + "("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Selection selection = AtIssEpoch(c.file);
    selection.date = "6,9,2020";  // half a year after the set's epoch: a notice names it
    selection.final = "10";
    std::string upper = c.file;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const EphemerisRun result = RunFile(selection, upper, c.text);
    ASSERT_EQ(result.run.exitStatus, 0) << result.run.standardError;
    EXPECT_EQ(result.run.standardError.rfind(c.err, 0), 0u) << result.run.standardError;
    EXPECT_EQ(std::count(result.run.standardError.begin(), result.run.standardError.end(), '\n'),
              1);
    ASSERT_FALSE(result.rows.empty());
    EXPECT_EQ(result.rows[0].name, c.csvName);
  }
}

TEST(GpElements, AFileIsTakenForWhatItsContentShowsAndABrokenOneSaysWhatItIs) {
  const std::string oneSat =
      "Display aspect ratio\n1.3333333333333333\nNumber of satellites\n1\nColour\n14\n"
      "Semimajor axis (km)\n6796.0\nEccentricity\n0.0005\nInclination (deg)\n51.64\n"
      "Argument of perigee (deg)\n90.0\nRight ascension (deg)\n120.0\nTrue anomaly (deg)\n0.0\n";
  const std::string iss1 = std::string(kIssTle).substr(12, 70);
  struct Case {
    const char* what;
    std::string text;
    int status;
    std::string err;  // all of standard error
  };
  const Case cases[] = {
      {"an HTML error page", "<!DOCTYPE html>\n<html><head><title>404</title></head></html>\n", 1,
       "orbigon: STATIONS.TLE is not a TLE or OMM file (it begins \"<!DOCTYPE html>\"); read as "
       "a classical elements file: Aspect ratio must be greater than zero\n"},
      {"the catalogue server's answer to a query that found nothing", "No GP data found", 1,
       "orbigon: STATIONS.TLE is not a TLE or OMM file (it begins \"No GP data found\"); read as "
       "a classical elements file: Input past end of file\n"},
      {"a download cut in the middle of a line",
       kIssTle + std::string("ISS 2\n") + iss1.substr(0, 60), 1,
       "orbigon: TLE file STATIONS.TLE: line 5 has 60 columns, a TLE line has 69\n"},
      {"a broken OMM XML file", "<ndm><omm><EPOCH>1</omm></ndm>", 1,
       "orbigon: OMM XML file STATIONS.TLE: XML line 1: </OMM> does not close <EPOCH>\n"},
      {"a classical file whose first label begins like an XML element", "<ndm> " + oneSat, 0, ""},
      {"a classical file whose first label begins like a KVN message",
       "CCSDS_OMM_VERS = the version of " + oneSat, 0, ""},
      {"a classical file with carriage returns alone",
       [&] {
         std::string text = oneSat;
         for (char& c : text) c = c == '\n' ? '\r' : c;
         return text;
       }(),
       0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EphemerisRun result = RunFile(AtIssEpoch("stations.tle"), "STATIONS.TLE", c.text);
    EXPECT_EQ(result.run.exitStatus, c.status);
    EXPECT_EQ(result.run.standardError, c.err);
    EXPECT_EQ(result.rows.empty(), c.status != 0);
  }
}

TEST(GpElements, ASetLostUnderSgp4IsNoLongerDrawn) {
  Selection selection = AtIssEpoch("minotaur.tle");
  selection.date = "11,29,2005";
  selection.time = "0,28,58";
  selection.final = "120";
  const EphemerisRun result = RunFile(selection, "MINOTAUR.TLE", kMinotaurTle, "--propagator sgp4");
  ASSERT_EQ(result.run.exitStatus, 0) << result.run.standardError;
  EXPECT_NE(
      result.run.standardError.find("orbigon: satellite 1 cannot be propagated by SGP4 to t = "),
      std::string::npos)
      << result.run.standardError;
  EXPECT_GE(result.rows.size(), 2u);
  EXPECT_LT(result.rows.size(), 13u);
}

}  // namespace
}  // namespace orbigon::scenarios
