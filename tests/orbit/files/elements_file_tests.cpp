#include "orbit/files/elements_file.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <variant>

#include "common/constants.hpp"
#include "orbit/orbit_test_support.hpp"
#include "platform/host.hpp"
#include "platform/item_scanner.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"
#include "support/temporary_directory.hpp"

namespace orbigon::orbit {
namespace {

namespace fs = std::filesystem;
using testing::kDeg;

// A host with no keys.
class QuietHost : public platform::Host {
 public:
  void WaitBegins(const platform::Machine&) override {}
  std::optional<std::string> NextKey(const platform::Machine&, bool wait) override {
    if (wait) throw platform::ProgramEnd{platform::kExitScriptExhausted, {}};
    return std::nullopt;
  }
  void ScreenChanged(const platform::Machine&) override {}
  void Notice(std::string_view) override {}
  void ProgramEnds(const platform::Machine&, int) override {}
};

// The text on the row above the cursor: where the last fatal message was printed.
std::string LastPrintedRow(const platform::Machine& machine) {
  const auto& cells = machine.textScreen().text()[machine.textScreen().cursorRow() - 2];
  std::string row(cells.begin(), cells.end());
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

class ElementsFileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(directory_ / name, std::ios::binary) << text;
    return (directory_ / name).string();
  }

  // Reads the file and expects it to load.
  double Read(const std::string& path) {
    try {
      return ReadElementsFile(machine_, path, table_);
    } catch (const platform::ProgramEnd& end) {
      ADD_FAILURE() << "ended with status " << end.status << ": " << LastPrintedRow(machine_);
      return 0.0;
    }
  }

  orbigon::testing::TemporaryDirectory folder_{"orbigon-elements"};
  const fs::path& directory_ = folder_.path();
  QuietHost host_;
  platform::Machine machine_{host_};
  SatelliteTable table_{};
};

// The items of `text` as an elements file, or its fault.
std::variant<ElementsFileContents, ElementsFault> ReadText(const std::string& text,
                                                           const SatelliteTable& table = {}) {
  platform::StringSource source(text);
  platform::ItemScanner items(source);
  return ReadElementsItems(items, table);
}

// The contents of `text`, which must read whole.
ElementsFileContents Contents(const std::string& text, const SatelliteTable& table = {}) {
  auto read = ReadText(text, table);
  if (const ElementsFault* fault = std::get_if<ElementsFault>(&read)) {
    ADD_FAILURE() << "fault: " << ElementsFaultMessage(*fault);
    return {};
  }
  return std::get<ElementsFileContents>(read);
}

// One satellite's 14 items, one per line.
std::string Satellite(int colour, const std::string& elements) {
  std::string text = "Colour\n" + std::to_string(colour) + "\n";
  const char* labels[] = {"Semimajor axis",      "Eccentricity",    "Inclination",
                          "Argument of perigee", "Right ascension", "True anomaly"};
  std::size_t start = 0;
  for (const char* label : labels) {
    const std::size_t end = elements.find(' ', start);
    text += std::string(label) + "\n" + elements.substr(start, end - start) + "\n";
    start = end == std::string::npos ? end : end + 1;
  }
  return text;
}

std::string Header(const std::string& aspect, const std::string& count) {
  return "Aspect ratio\n" + aspect + "\nNumber of satellites\n" + count + "\n";
}

void ExpectElements(const ElementSet& e, const ElementSet& expected, const std::string& what) {
  EXPECT_DOUBLE_EQ(e.semimajorAxis, expected.semimajorAxis) << what;
  EXPECT_DOUBLE_EQ(e.eccentricity, expected.eccentricity) << what;
  EXPECT_DOUBLE_EQ(e.inclination, expected.inclination) << what;
  EXPECT_DOUBLE_EQ(e.argumentOfPerigee, expected.argumentOfPerigee) << what;
  EXPECT_DOUBLE_EQ(e.rightAscension, expected.rightAscension) << what;
  EXPECT_DOUBLE_EQ(e.trueAnomaly, expected.trueAnomaly) << what;
}

TEST(ReadElementsItems, ReadsTheSatellitesInFileOrderWithAnglesInRadians) {
  const ElementsFileContents read =
      Contents(Header("1.25", "2") + Satellite(14, "6796 0.0005 51.6 90 120 -30") +
               Satellite(3, "42164 0 0 0 0 400") + "text after the last item\n");
  EXPECT_EQ(read.aspectRatio, 1.25);
  ASSERT_EQ(read.table.count, 2);
  EXPECT_EQ(read.table.record(1).colour, 14);
  EXPECT_EQ(read.table.record(2).colour, 3);
  ExpectElements(read.table.record(1).elements,
                 {6796.0, 0.0005, 51.6 * kDeg, 90.0 * kDeg, 120.0 * kDeg, -30.0 * kDeg}, "1");
  // Angles of a turn or more are converted as they are.
  ExpectElements(read.table.record(2).elements, {42164.0, 0.0, 0.0, 0.0, 0.0, 400.0 * kDeg}, "2");
}

TEST(ReadElementsItems, ACountOfZeroNeedsNothingAfterIt) {
  SatelliteTable table{};
  table.count = 3;
  const ElementsFileContents read = Contents(Header("1.5", "0"), table);
  EXPECT_EQ(read.aspectRatio, 1.5);
  EXPECT_EQ(read.table.count, 0);
}

TEST(ReadElementsItems, LeavesEntriesAboveTheNewCountAndEveryStateAlone) {
  SatelliteTable table{};
  table.count = 3;
  table.record(1).state = {1, 2, 3, 4, 5, 6};
  table.record(3).colour = 9;
  table.record(3).elements.semimajorAxis = 9999.0;
  const SatelliteTable read =
      Contents(Header("1", "1") + Satellite(2, "7000 0.1 10 20 30 40"), table).table;
  EXPECT_EQ(read.count, 1);
  EXPECT_EQ(read.record(1).state, (StateVector{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(read.record(3).colour, 9);
  EXPECT_EQ(read.record(3).elements.semimajorAxis, 9999.0);
}

// How the items of sequential input meet the file's layout. The fixtures use one-word
// labels so that every shifted item is easy to follow.
TEST(ReadElementsItems, TakesItemsNotLines) {
  const std::string header = "Aspect\n1.25\nCount\n1\nColour\n4\nAxis\n7000\n";
  struct Case {
    const char* what;
    std::string rest;  // after the semimajor axis
    ElementSet expected;
  };
  const Case cases[] = {
      {"one item per line",
       "Eccentricity\n0.1\nInclination\n10\nPerigee\n20\nNode\n30\nAnomaly\n40\n",
       {7000.0, 0.1, 10 * kDeg, 20 * kDeg, 30 * kDeg, 40 * kDeg}},
      {"blank lines, indentation and CR LF line ends",
       "\r\n  Eccentricity\r\n\r\n 0.1\r\nInclination\r\n10\r\n\r\nPerigee\r\n20\r\nNode\r\n"
       "\t30\r\nAnomaly\r\n40",
       {7000.0, 0.1, 10 * kDeg, 20 * kDeg, 30 * kDeg, 40 * kDeg}},
      // "Eccentricity,dimensionless" is two items: the eccentricity is read from
      // "dimensionless" (no number: 0), and from then on every label read takes a value
      // line and every value read a label line.
      {"a comma in a label",
       "Eccentricity,dimensionless\n0.1\nInclination\n10\nPerigee\n20\nNode\n30\nAnomaly\n40\n",
       {7000.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
      // Two commas shift by two items: each value lands in the next field.
      {"two commas in a label",
       "Eccentricity,Inclination,Perigee\n0.1\nInclination\n10\nPerigee\n20\nNode\n30\n"
       "Anomaly\n40\n",
       {7000.0, 0.0, 0.1 * kDeg, 10 * kDeg, 20 * kDeg, 30 * kDeg}},
      // A number ends at a blank: the text after it is the next item, read as a label.
      {"text after a number",
       "Eccentricity\n0.1 roughly\nInclination\n10\nPerigee\n20\nNode\n30\nAnomaly\n40\n",
       {7000.0, 0.1, 0.0, 0.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    const SatelliteTable read = Contents(header + c.rest).table;
    ASSERT_EQ(read.count, 1) << c.what;
    EXPECT_EQ(read.record(1).colour, 4) << c.what;
    ExpectElements(read.record(1).elements, c.expected, c.what);
  }
}

TEST(ReadElementsItems, WholeNumbersAreRealsRoundedHalfToEven) {
  const SatelliteTable read =
      Contents(Header("1", "1.5") + Satellite(-3, "7000 0 0 0 0 0") + "Colour\n12.5\n" +
               "Axis\n8000\nE\n0\nI\n0\nW\n0\nO\n0\nN\n0\n")
          .table;
  EXPECT_EQ(read.count, 2);
  EXPECT_EQ(read.record(1).colour, -3);
  EXPECT_EQ(read.record(2).colour, 12);
}

// Each fault is the first one met: a refusal comes right after its value, so these
// items end there, and nothing after a fault is read.
TEST(ReadElementsItems, ReportsTheFirstFault) {
  const std::string oneSatellite = Header("1.3", "1") + Satellite(4, "7000 0.1 10 20 30 40");
  struct Case {
    const char* what;
    std::string text;
    ElementsFault fault;
  };
  const Case cases[] = {
      {"no items", "", ElementsFault::InputPastEnd},
      {"ends after the aspect ratio", "Aspect\n1.3\n", ElementsFault::InputPastEnd},
      {"ends inside a satellite", oneSatellite.substr(0, oneSatellite.find("Inclination")),
       ElementsFault::InputPastEnd},
      {"ends before the last value", oneSatellite.substr(0, oneSatellite.rfind("40")),
       ElementsFault::InputPastEnd},
      {"one satellite short", Header("1.3", "2") + Satellite(4, "7000 0.1 10 20 30 40"),
       ElementsFault::InputPastEnd},
      {"negative count", Header("1.3", "-1"), ElementsFault::NegativeCount},
      {"count above five", Header("1.3", "6"), ElementsFault::TooManySatellites},
      {"zero aspect ratio", "Aspect\n0\n", ElementsFault::AspectRatioNotPositive},
      {"negative aspect ratio, then a bad count", "Aspect\n-1.3333\nCount\n-1\n",
       ElementsFault::AspectRatioNotPositive},
      {"count out of range", Header("1.3", "40000"), ElementsFault::Overflow},
      {"real out of range", Header("1.3", "1") + Satellite(4, "7000 1e999 10 20 30 40"),
       ElementsFault::Overflow},
  };
  for (const Case& c : cases) {
    const auto read = ReadText(c.text);
    ASSERT_TRUE(std::holds_alternative<ElementsFault>(read)) << c.what;
    EXPECT_EQ(std::get<ElementsFault>(read), c.fault) << c.what;
  }
}

TEST_F(ElementsFileTest, FindsTheUpperCasedNameInAnyCase) {
  Write("Lower.dat", Header("2", "0"));
  EXPECT_EQ(Read((directory_ / "LOWER.DAT").string()), 2.0);
}

// The file's own faults and every ElementsFault end the program with their message, and
// leave the table as it was.
TEST_F(ElementsFileTest, FatalErrors) {
  struct Case {
    const char* what;
    std::optional<std::string> contents;  // no file at all when empty
    std::string message;
    std::string name = "BAD.DAT";
    std::string explanation = "";  // after the message, on standard error
  };
  const std::string where = " in " + directory_.string() + ", in any letter case";
  const Case cases[] = {
      {"no such file", std::nullopt, "File not found", "BAD.DAT", ": no file BAD.DAT" + where},
      {"no such directory", std::nullopt, "Path not found", "NODIR/BAD.DAT",
       ": no folder NODIR" + where},
      {"empty file", "", "Input past end of file"},
      {"negative count", Header("1.3", "-1"), "Subscript out of range"},
      {"count above five", Header("1.3", "6"), "Too many satellites: at most 5"},
      {"zero aspect ratio", "Aspect\n0\n", "Aspect ratio must be greater than zero"},
      {"count out of range", Header("1.3", "40000"), "Overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.contents) Write(c.name, *c.contents);
    QuietHost host;
    platform::Machine machine(host);
    std::optional<int> status;
    std::string message;
    SatelliteTable table{};
    table.count = 2;
    try {
      ReadElementsFile(machine, (directory_ / c.name).string(), table);
    } catch (const platform::ProgramEnd& end) {
      status = end.status;
      message = end.message;
    }
    EXPECT_EQ(status, platform::kExitFatal);
    EXPECT_EQ(message, c.message + c.explanation);
    EXPECT_EQ(table.count, 2);
    EXPECT_EQ(LastPrintedRow(machine), c.message);
  }
}

// The sample files in data/ hold realistic orbits, all of which convert to a state.
TEST_F(ElementsFileTest, SampleFilesLoadTheSampleOrbits) {
  const fs::path data = fs::path(ORBIGON_SOURCE_DIR) / "data";
  const double aspect = Read((data / "FIVESAT.DAT").string());
  EXPECT_EQ(aspect, 4.0 / 3.0);
  ASSERT_EQ(table_.count, 5);
  const int colours[] = {14, 10, 12, 11, 13};
  for (int k = 1; k <= 5; ++k) {
    const testing::NamedOrbit& orbit = testing::SampleOrbits()[k - 1];
    EXPECT_EQ(table_.record(k).colour, colours[k - 1]) << orbit.name;
    ExpectElements(table_.record(k).elements, orbit.elements, orbit.name);
    const ElementSet& e = orbit.elements;
    EXPECT_GT(e.semimajorAxis * (1.0 - e.eccentricity), EarthRadius + 300.0) << orbit.name;
    EXPECT_TRUE(ElementsToState(e)) << orbit.name;
  }
  // Periods: the navigation and Molniya orbits half a sidereal day, the geostationary
  // orbit one.
  const auto period_s = [](const ElementSet& e) {
    return kFullTurn * std::sqrt(std::pow(e.semimajorAxis, 3) / EarthGravParameter);
  };
  const double siderealDay_s = 86164.0905;
  EXPECT_NEAR(period_s(table_.record(3).elements), siderealDay_s / 2, 20.0);
  EXPECT_NEAR(period_s(table_.record(4).elements), siderealDay_s / 2, 5.0);
  EXPECT_NEAR(period_s(table_.record(5).elements), siderealDay_s, 1.0);
  // Sun-synchronous: the node turns once a year.
  const ElementSet& sso = table_.record(2).elements;
  const double p = sso.semimajorAxis * (1.0 - sso.eccentricity * sso.eccentricity);
  const double nodeRate = -1.5 * kFullTurn / period_s(sso) * J2 * (EarthRadius / p) *
                          (EarthRadius / p) * std::cos(sso.inclination);
  EXPECT_NEAR(nodeRate * 365.2422 * 86400.0 / kFullTurn, 1.0, 0.002);

  table_ = {};
  EXPECT_EQ(Read((data / "ONESAT.DAT").string()), 4.0 / 3.0);
  ASSERT_EQ(table_.count, 1);
  EXPECT_EQ(table_.record(1).colour, 14);
  ExpectElements(table_.record(1).elements, testing::SampleOrbits()[0].elements, "ONESAT");
}

}  // namespace
}  // namespace orbigon::orbit
