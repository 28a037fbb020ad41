#include "app/ephemeris.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/constants.hpp"
#include "orbit/earth_fixed.hpp"

namespace orbigon::app {
namespace {

std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields;
  std::istringstream in(row);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

TEST(UtcText, JulianDatesAsCalendarDateAndClock) {
  struct Case {
    double jd;
    const char* text;
  };
  const Case cases[] = {
      {2451545.0, "2000-01-01T12:00:00.000"},
      {2449883.5 + 10.0 / 1440.0 + 1, "1995-06-16T00:10:00.000"},
      {2299160.5, "1582-10-15T00:00:00.000"},
      {2299159.5, "1582-10-04T00:00:00.000"},
      // A clock that rounds up to the next day carries into the date.
      {2451544.5 - 0.0001 / 86400, "2000-01-01T00:00:00.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(UtcText(c.jd), c.text) << c.jd;
  EXPECT_EQ(UtcText(std::nan("")), "");
}

TEST(UtcText, YearsBeyondFourDigitsTakeTheExpandedFormOrNone) {
  // The expanded form: a sign and at least four digits, then the usual fields.
  const std::regex expanded(R"([+-]\d{4,}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3})");
  for (const double jd : {0.0, -1e6, 1e7, 1e10, 3e14}) {
    const std::string text = UtcText(jd);
    EXPECT_TRUE(std::regex_match(text, expanded)) << jd << ": " << text;
  }
  EXPECT_EQ(UtcText(1721057.5).substr(0, 11), "0000-01-01T");  // the year 0 as it stands
  EXPECT_EQ(UtcText(0.0), "-4712-01-01T12:00:00.000");         // the origin of Julian dates
  EXPECT_EQ(UtcText(5373484.5).substr(0, 7), "+10000-");
  // Far beyond, the calendar no longer tells the day: empty rather than malformed.
  for (const double jd : {3.6525e22, -3.6525e22, 1e300, HUGE_VAL}) EXPECT_EQ(UtcText(jd), "") << jd;
}

TEST(EphemerisRow, HoldsStateEarthFixedPositionAndGeography) {
  // A satellite over the equator at 90 degrees east, 1000 km up, after a quarter turn.
  const double r = EarthRadius + 1000;
  const orbit::StateVector state{r, 0, 0, 0, 7.5, 0};
  const auto fixed = orbit::EarthFixedPosition(state, 3 * kFullTurn / 4);
  const std::vector<std::string> f = Fields(EphemerisRowText({.time_s = 600,
                                                              .jd = 2451545.0,
                                                              .satellite = 2,
                                                              .state = state,
                                                              .earthFixed = fixed,
                                                              .drawn = true,
                                                              .name = "ISS (ZARYA)",
                                                              .sunlit = 0.25,
                                                              .look = std::nullopt}));
  ASSERT_EQ(f.size(), 21u);
  EXPECT_EQ(f[0], "600");
  EXPECT_EQ(f[1], "2451545");
  EXPECT_EQ(f[2], "2000-01-01T12:00:00.000");
  EXPECT_EQ(f[3], "2");
  EXPECT_DOUBLE_EQ(std::stod(f[4]), r);
  EXPECT_DOUBLE_EQ(std::stod(f[8]), 7.5);
  EXPECT_NEAR(std::stod(f[10]), 0, 1e-12);
  EXPECT_NEAR(std::stod(f[11]), r / EarthRadius, 1e-12);
  EXPECT_NEAR(std::stod(f[13]), 0, 1e-9);   // latitude
  EXPECT_NEAR(std::stod(f[14]), 90, 1e-9);  // east longitude
  EXPECT_NEAR(std::stod(f[15]), 1000, 1e-9);
  EXPECT_EQ(f[16], "1");
  EXPECT_EQ(f[17], "ISS (ZARYA)");
  EXPECT_EQ(f[18], "0.25");
  // Over the equator the geodetic latitude is the geocentric one; the height is above the
  // WGS84 equator of 6378.137 km.
  EXPECT_NEAR(std::stod(f[19]), 0, 1e-12);
  EXPECT_NEAR(std::stod(f[20]), 1000.003, 1e-9);
  // Reals carry 17 significant digits, so they read back exactly.
  EXPECT_EQ(std::stod(f[11]), fixed[1]);
}

TEST(CsvField, QuotesOnlyWhatWouldSplitTheRow) {
  EXPECT_EQ(CsvField(""), "");
  EXPECT_EQ(CsvField("ISS (ZARYA)"), "ISS (ZARYA)");
  EXPECT_EQ(CsvField("A, B"), "\"A, B\"");
  EXPECT_EQ(CsvField("SAY \"HI\""), "\"SAY \"\"HI\"\"\"");
  EXPECT_EQ(CsvField("TWO\nLINES"), "\"TWO\nLINES\"");
}

}  // namespace
}  // namespace orbigon::app
