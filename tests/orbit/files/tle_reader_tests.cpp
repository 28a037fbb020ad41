#include "orbit/files/tle_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orbigon::orbit {
namespace {

// The ISS on 2019 December 9 (the set quoted by Vallado's and Kelso's examples).
constexpr const char* kIss1 =
    "1 25544U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991";
constexpr const char* kIss2 =
    "2 25544  51.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482";

std::string Lines(std::initializer_list<std::string> lines, const char* end = "\n") {
  std::string text;
  for (const auto& line : lines) text += line + end;
  return text;
}

// `line` with columns `first` to `first + text.size() - 1` (1-based) replaced.
std::string WithColumns(std::string line, std::size_t first, const std::string& text) {
  return line.replace(first - 1, text.size(), text);
}

TEST(TleReader, ReadsEveryFieldOfTheIssSet) {
  const GpElementsRead read = ReadTle(Lines({"ISS (ZARYA)", kIss1, kIss2}));
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.sets.size(), 1u);
  EXPECT_TRUE(read.warnings.empty());
  const MeanElements& s = read.sets[0];
  EXPECT_EQ(s.name, "ISS (ZARYA)");
  EXPECT_EQ(s.catalogNumber, "25544");
  EXPECT_EQ(s.designator, "98067A");
  EXPECT_EQ(s.classification, 'U');
  EXPECT_EQ(s.epochJd, 2458826.5);
  EXPECT_DOUBLE_EQ(s.epochJdFraction, 0.69339541);
  EXPECT_DOUBLE_EQ(s.epochJd + s.epochJdFraction, 2458827.19339541);
  EXPECT_DOUBLE_EQ(s.meanMotionDot, 0.00001764);
  EXPECT_EQ(s.meanMotionDdot, 0.0);
  EXPECT_DOUBLE_EQ(s.bstar, 0.38792e-4);
  EXPECT_DOUBLE_EQ(s.inclination_deg, 51.6439);
  EXPECT_DOUBLE_EQ(s.rightAscension_deg, 211.2001);
  EXPECT_DOUBLE_EQ(s.eccentricity, 0.0007417);
  EXPECT_DOUBLE_EQ(s.argumentOfPerigee_deg, 17.6667);
  EXPECT_DOUBLE_EQ(s.meanAnomaly_deg, 85.6398);
  EXPECT_DOUBLE_EQ(s.meanMotion_revPerDay, 15.50103472);
  EXPECT_EQ(s.elementSetNumber, 999);
  EXPECT_EQ(s.revolutionNumber, 20248);
}

TEST(TleReader, TwoAndThreeLineSetsCommentsBlanksAndCrLf) {
  const std::string text = "# a catalogue extract\r\n\r\n" + Lines({kIss1, kIss2}, "\r\n") +
                           "\n   \n" + Lines({"0 ISS (ZARYA)", kIss1, kIss2}, "\r\n") +
                           Lines({"  NAMED  ", kIss1}) + kIss2;  // no line end at the end
  const GpElementsRead read = ReadTle(text);
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.sets.size(), 3u);
  EXPECT_EQ(read.sets[0].name, "");
  EXPECT_EQ(read.sets[1].name, "ISS (ZARYA)");
  EXPECT_EQ(read.sets[2].name, "NAMED");
  EXPECT_DOUBLE_EQ(read.sets[2].meanMotion_revPerDay, 15.50103472);
}

TEST(TleReader, ChecksumMismatchIsAWarningAndTheSetIsRead) {
  const std::string bad2 = std::string(kIss2).substr(0, 68) + "7";
  const GpElementsRead read = ReadTle(Lines({kIss1, bad2}));
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.sets.size(), 1u);
  ASSERT_EQ(read.warnings.size(), 1u);
  EXPECT_EQ(read.warnings[0],
            "line 2: checksum 2 does not match the line's \"7\"; the set is read anyway");
  // Text after column 69 (as in the verification file's start, stop and step) is ignored.
  EXPECT_TRUE(ReadTle(Lines({kIss1, std::string(kIss2) + "  0.0  1440.0  360.0"})).ok());
}

TEST(TleReader, PitfallsOfTheFixedColumns) {
  struct Case {
    const char* what;
    std::string line1;
    std::string line2;
    std::string catalogNumber;
    double epochJd;  // whole and fraction together
    double bstar;
    double meanMotionDot;
  };
  const std::string blankDesignator = WithColumns(kIss1, 10, "        ");
  const Case cases[] = {
      {"Alpha-5 catalogue number", WithColumns(kIss1, 3, "A0000"), WithColumns(kIss2, 3, "A0000"),
       "100000", 2458827.19339541, 0.38792e-4, 0.00001764},
      {"Alpha-5 after I and O", WithColumns(kIss1, 3, "Z9999"), WithColumns(kIss2, 3, "Z9999"),
       "339999", 2458827.19339541, 0.38792e-4, 0.00001764},
      {"leading zeros", WithColumns(kIss1, 3, "00005"), WithColumns(kIss2, 3, "00005"), "5",
       2458827.19339541, 0.38792e-4, 0.00001764},
      {"negative exponent field and drag", WithColumns(kIss1, 34, "-.00000016  00000+0 -11606-4"),
       kIss2, "25544", 2458827.19339541, -0.11606e-4, -0.00000016},
      {"year 57 is 1957", WithColumns(kIss1, 19, "57275.00000000"), kIss2, "25544", 2436113.5,
       0.38792e-4, 0.00001764},
      {"year 56 is 2056", WithColumns(kIss1, 19, "56001.50000000"), kIss2, "25544", 2471999.0,
       0.38792e-4, 0.00001764},
      {"day 366 of a leap year is December 31", WithColumns(kIss1, 19, "20366.25000000"), kIss2,
       "25544", 2459214.75, 0.38792e-4, 0.00001764},
      {"blank designator", blankDesignator, kIss2, "25544", 2458827.19339541, 0.38792e-4,
       0.00001764},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GpElementsRead read = ReadTle(Lines({c.line1, c.line2}));
    ASSERT_TRUE(read.ok()) << read.error;
    const MeanElements& s = read.sets.at(0);
    EXPECT_EQ(s.catalogNumber, c.catalogNumber);
    EXPECT_NEAR(s.epochJd + s.epochJdFraction, c.epochJd, 1e-9);
    EXPECT_EQ(s.epochJd - std::floor(s.epochJd), 0.5);
    EXPECT_GE(s.epochJdFraction, 0.0);
    EXPECT_LT(s.epochJdFraction, 1.0);
    EXPECT_DOUBLE_EQ(s.bstar, c.bstar);
    EXPECT_DOUBLE_EQ(s.meanMotionDot, c.meanMotionDot);
  }
  EXPECT_EQ(ReadTle(Lines({blankDesignator, kIss2})).sets.at(0).designator, "");
  EXPECT_EQ(ReadTle(Lines({WithColumns(kIss1, 10, "98067AB"), kIss2})).sets.at(0).designator,
            "98067AB");
}

TEST(TleReader, ReadsEverySetOfThePublishedVerificationFile) {
  // Debian's python3-sgp4 installs the file; its line 2 carries start, stop and step
  // columns after column 69.
  std::ifstream in("/usr/lib/python3/dist-packages/sgp4/SGP4-VER.TLE", std::ios::binary);
  ASSERT_TRUE(in) << "tools/install-deps installs python3-sgp4";
  std::ostringstream text;
  text << in.rdbuf();
  const GpElementsRead read = ReadTle(text.str());
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.sets.size(), 33u);
  // The error cases at the end were edited from real sets without new checksums.
  const std::vector<std::string> stale = {"line 100: checksum 2 does not match the line's \"4\"",
                                          "line 101: checksum 0 does not match the line's \"8\"",
                                          "line 103: checksum 6 does not match the line's \"9\"",
                                          "line 106: checksum 3 does not match the line's \"0\"",
                                          "line 107: checksum 7 does not match the line's \"1\""};
  ASSERT_EQ(read.warnings.size(), stale.size());
  for (std::size_t i = 0; i < stale.size(); ++i) {
    EXPECT_EQ(read.warnings[i], stale[i] + "; the set is read anyway");
  }
  EXPECT_EQ(read.sets[0].catalogNumber, "5");
  EXPECT_EQ(read.sets[6].catalogNumber, "11801");
  EXPECT_EQ(read.sets[6].designator, "");                           // a blank designator
  EXPECT_NEAR(read.sets[6].epochJd + read.sets[6].epochJdFraction,  // 1980, day 230.29629788
              2444468.79629788, 1e-8);
  EXPECT_DOUBLE_EQ(read.sets[11].meanMotionDdot, 0.81888e-5);
  EXPECT_EQ(read.sets[32].catalogNumber, "20413");
}

TEST(TleReader, MalformedSetsAreRefusedWithTheLineAndField) {
  const std::string iss1(kIss1);
  const std::string iss2(kIss2);
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"", "the file holds no element set"},
      {"# only a comment\n", "the file holds no element set"},
      {Lines({iss1.substr(0, 60), iss2}), "line 1 has 60 columns, a TLE line has 69"},
      {Lines({iss1}), "line 1: line 1 of a set is not followed by its line 2"},
      {Lines({iss1, "NAME", iss2}), "line 1: line 1 of a set is not followed by its line 2"},
      {Lines({iss2}), "line 1: line 2 of a set without its line 1"},
      {Lines({"A", "B", iss1, iss2}), "line 2: expected line 1 of a set after the name on line 1"},
      {Lines({iss1, iss2, "TRAILING NAME"}), "line 3: a name with no set after it"},
      {Lines({iss1, WithColumns(iss2, 3, "25545")}),
       "line 2: catalogue number 25545 differs from line 1's 25544"},
      {Lines({WithColumns(iss1, 3, "I0000"), iss2}),
       "line 1: catalogue number (columns 3-7) is not valid: \"I0000\""},
      {Lines({WithColumns(iss1, 19, "19x43.69339541"), iss2}),
       "line 1: epoch (columns 19-32) is not valid: \"19x43.69339541\""},
      {Lines({WithColumns(iss1, 19, "21366.25000000"), iss2}),
       "line 1: epoch (columns 19-32) is not valid: \"21366.25000000\""},
      {Lines({WithColumns(iss1, 19, "20367.00000000"), iss2}),
       "line 1: epoch (columns 19-32) is not valid: \"20367.00000000\""},
      {Lines({WithColumns(iss1, 19, "19000.50000000"), iss2}),
       "line 1: epoch (columns 19-32) is not valid: \"19000.50000000\""},
      {Lines({WithColumns(iss1, 34, " .0000l764"), iss2}),
       "line 1: first derivative of the mean motion (columns 34-43) is not valid: \" .0000l764\""},
      {Lines({WithColumns(iss1, 54, " 38792-x"), iss2}),
       "line 1: drag term (B*) (columns 54-61) is not valid: \" 38792-x\""},
      {Lines({WithColumns(iss1, 45, "        "), iss2}),
       "line 1: second derivative of the mean motion (columns 45-52) is not valid: \"        \""},
      {Lines({iss1, WithColumns(iss2, 9, " 51.64.9")}),
       "line 2: inclination (columns 9-16) is not valid: \" 51.64.9\""},
      {Lines({iss1, WithColumns(iss2, 27, "-007417")}),
       "line 2: eccentricity (columns 27-33) is not valid: \"-007417\""},
      {Lines({iss1, WithColumns(iss2, 53, "        inf")}),
       "line 2: mean motion (columns 53-63) is not valid: \"        inf\""},
      {Lines({iss1, WithColumns(iss2, 64, "2x248")}),
       "line 2: revolution number (columns 64-68) is not valid: \"2x248\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const GpElementsRead read = ReadTle(c.text);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.error, c.message);
    EXPECT_TRUE(read.sets.empty());
  }
}

}  // namespace
}  // namespace orbigon::orbit
