// The defaults typed for a file named on the command line, against published orbit sizes
// and calendar instants computed independently (Python's datetime).
#include "app/selection_defaults.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/constants.hpp"

namespace orbigon::app {
namespace {

orbit::MeanElements Set(double meanMotion_revPerDay, double eccentricity) {
  orbit::MeanElements set;
  set.meanMotion_revPerDay = meanMotion_revPerDay;
  set.eccentricity = eccentricity;
  return set;
}

TEST(SelectionDefaults, OrbitSizesMatchPublishedOrbits) {
  // A geostationary orbit (one sidereal day) has a radius of 42164 km; the ISS's 15.50
  // revolutions a day are a 92.9-minute period.
  const OrbitSize geo = GpOrbitSize(Set(1.00273791, 0));
  EXPECT_NEAR(geo.apogeeRadius_km, 42164.2, 0.5);
  EXPECT_NEAR(geo.period_min, 1436.07, 0.01);
  EXPECT_NEAR(GpOrbitSize(Set(15.50103472, 0.0007417)).period_min, 92.897, 0.001);
  // Apogee is a (1 + e): a Molniya orbit of half a sidereal day has a = 26 560 km.
  EXPECT_NEAR(GpOrbitSize(Set(2.00547582, 0.7)).apogeeRadius_km, 26560 * 1.7, 25);

  // The classical file's period with the program's own gravitational parameter.
  const OrbitSize classical = ClassicalOrbitSize({7000, 0.1, 0, 0, 0, 0});
  EXPECT_NEAR(classical.period_min, kFullTurn * std::sqrt(7000.0 * 7000 * 7000 / 398600.5) / 60,
              1e-9);
  EXPECT_DOUBLE_EQ(classical.apogeeRadius_km, 7700);
  EXPECT_FALSE(std::isfinite(ClassicalOrbitSize({7000, 1.2, 0, 0, 0, 0}).period_min));
}

TEST(SelectionDefaults, FinalTimeIsTheSlowestRevolutionRoundedUpAndCapped) {
  struct Case {
    std::vector<OrbitSize> satellites;
    double expected_min;
  };
  const std::vector<Case> cases{
      {{{92.897, 6800}}, 93},
      {{{92.897, 6800}, {101.0, 7200}, {717.9, 26000}}, 718},
      {{{90.0, 6600}}, 90},                       // a whole minute stays
      {{{90.0000000001, 6600}}, 90},              // a rounding error above it too
      {{{1436.07, 42164}, {1700, 50000}}, 1440},  // at most a day
      {{{INFINITY, INFINITY}}, 1440},             // an orbit that does not close
      {{}, 1440},                                 // no satellite: a day of the globe
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultFinalTime_min(c.satellites), c.expected_min) << c.satellites.size();
  }
}

TEST(SelectionDefaults, StepIsA360thOfTheFinalTimeRoundedUpToATenth) {
  const std::pair<double, double> cases[] = {{93, 0.3}, {36, 0.1}, {72, 0.2},    {1440, 4},
                                             {1437, 4}, {1, 0.1},  {360.5, 1.1}, {0.01, 0.1}};
  for (const auto& [finalTime, step] : cases) {
    EXPECT_NEAR(DefaultStep_min(finalTime), step, 1e-12) << finalTime;
  }
}

TEST(SelectionDefaults, ZoomFitsTheHighestApogeeWithAMarginAndIsAtLeastOnePointTwo) {
  struct Case {
    std::vector<OrbitSize> satellites;
    double expected;
  };
  const std::vector<Case> cases{
      {{{92.9, 6800}}, 1.2},                   // 1.05 x 1.066 = 1.12
      {{{92.9, 6800}, {1436, 42164.2}}, 7.0},  // 1.05 x 6.611 = 6.94
      {{{700, 45324}}, 7.5},                   // 1.05 x 7.106 = 7.46
      {{{100, 6378.14 * 2 / 1.05}}, 2.0},      // exactly 2: not 2.1
      {{{100, INFINITY}}, 1.2},
      {{}, 1.2},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(DefaultZoom(c.satellites), c.expected, 1e-12) << c.satellites.size();
  }
}

TEST(SelectionDefaults, ViewpointIsTheRoundedGeocentricPointUnderTheSatellite) {
  struct Case {
    std::array<double, 3> position;
    double latitude, longitude;
  };
  const double r = std::sqrt(0.5);
  const std::vector<Case> cases{
      {{1, 0, 0}, 0, 0},
      {{0, -1, 0}, 0, 270},  // west of Greenwich is east longitude above 180
      {{-r, -r, 0}, 0, 225},
      {{r, 0, r}, 45, 0},
      {{0, 0, -2}, -90, 0},
      {{std::cos(0.01 * kRadiansPerDegree), -std::sin(0.01 * kRadiansPerDegree), 0}, 0, 360},
      {{0, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    const Viewpoint point = ViewpointUnder(c.position);
    EXPECT_EQ(point.latitude_deg, c.latitude);
    EXPECT_EQ(point.longitude_deg, c.longitude);
  }
}

TEST(SelectionDefaults, EpochAnswersAreTheUtcCalendarOfTheInstant) {
  struct Case {
    long long unixSeconds;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      {0, "1,1,1970", "0,0,0"},
      {1798213800, "12,25,2026", "15,50,0"},
      {951868799, "2,29,2000", "23,59,59"},
      {-1, "12,31,1969", "23,59,59"},
      {4107542400, "3,1,2100", "0,0,0"},
  };
  for (const Case& c : cases) {
    const EpochAnswers answers = EpochAnswersAt(c.unixSeconds);
    EXPECT_EQ(answers.date, c.date) << c.unixSeconds;
    EXPECT_EQ(answers.time, c.time) << c.unixSeconds;
  }
  // The ISS set of 2019 day 343.69339541, split as the TLE reader splits it.
  const EpochAnswers iss = EpochAnswersAtJulian(2458826.5, 0.69339541);
  EXPECT_EQ(iss.date, "12,9,2019");
  EXPECT_EQ(iss.time, "16,38,29.363424");
  // A fraction that rounds to the next day carries into it.
  const EpochAnswers carried = EpochAnswersAtJulian(2458826.5, 1 - 1e-13);
  EXPECT_EQ(carried.date, "12,10,2019");
  EXPECT_EQ(carried.time, "0,0,0");
}

TEST(SelectionDefaults, AnswerTextIsTheShortestTextToOneDecimal) {
  EXPECT_EQ(AnswerText(93), "93");
  EXPECT_EQ(AnswerText(0.3), "0.3");
  EXPECT_EQ(AnswerText(7.0), "7");
  EXPECT_EQ(AnswerText(-51), "-51");
  EXPECT_EQ(AnswerText(std::round(-0.3)), "0");
  EXPECT_EQ(AnswerText(1.2000000000000002), "1.2");
}

}  // namespace
}  // namespace orbigon::app
