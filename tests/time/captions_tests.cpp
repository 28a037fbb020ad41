#include "time/captions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace orbigon::time {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ZeroPad, Table) {
  struct Case {
    double x;
    std::int16_t width;
    const char* text;
  };
  const std::vector<Case> cases = {
      {7, 2, "07"},
      {45, 2, "45"},
      {0, 2, "00"},
      {7.9, 2, "07"},
      {123, 2, "23"},
      {-0.5, 2, "00"},  // trunc gives -0, which reads " 0"
      {5, 4, "0005"},
      {12345, 4, "2345"},
      {7, 1, "7"},
      {45, 1, "5"},                   // a width of 1 never pads
                                      // with zeros
      {999999999999999.5, 3, "999"},  // the largest whole part of 15 digits
      {1e15, 3, "000"},               // 16 digits
      {1e20, 2, "20"},                // last characters of " 1D+20"
      {7, 0, ""},
      {7, -3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ZeroPad(c.x, c.width), c.text) << c.x << " " << c.width;
}

TEST(ClockCaption, UnitForm) {
  struct Case {
    double hours;
    const char* text;
  };
  const std::vector<Case> cases = {
      {6.5, "06 h  30 m  00 s"},
      {7.0858333333, "07 h  05 m  09 s"},
      {0, "00 h  00 m  00 s"},
      {24, "00 h  00 m  00 s"},
      {48, "00 h  00 m  00 s"},
      {25, "01 h  00 m  00 s"},
      {-1, "23 h  00 m  00 s"},
      {-25, "23 h  00 m  00 s"},
      {23.9999, "24 h  00 m  00 s"},  // 23:59:59.64 rounds up and is not reduced again
      {12 + 59.0 / 60 + 59.7 / 3600, "13 h  00 m  00 s"},  // seconds and minutes carry
      {12 + 58.0 / 60 + 59.7 / 3600, "12 h  59 m  00 s"},  // seconds carry only
      {10 + 1.0 / 32, "10 h  01 m  53 s"},                 // 1 min 52.5 s exactly: the half goes up
      {10 + 0.4 / 3600, "10 h  00 m  00 s"},
      {25 + 1.0 / 60, "01 h  01 m  00 s"},  // 24 h 60 min 60 s typed as the epoch time
  };
  for (const Case& c : cases) EXPECT_EQ(ClockCaption(c.hours, ClockForm::Units), c.text) << c.hours;
}

TEST(ClockCaption, ColonForm) {
  EXPECT_EQ(ClockCaption(7.0858333333, ClockForm::Colons), "07:05:09");
  EXPECT_EQ(ClockCaption(23.9999, ClockForm::Colons), "24:00:00");
}

// The caption's place on the screen is fixed, so it must keep its width whatever the input.
TEST(ClockCaption, UnitFormIsSixteenCharactersForAnyInput) {
  for (const double hours :
       {0.0, 1e-300, 13.7, -1e-12, 1e6, -1e6, 1e17, 1e300, -1e300, kInf, -kInf, kNaN}) {
    EXPECT_EQ(ClockCaption(hours, ClockForm::Units).size(), 16u) << hours;
  }
}

TEST(DateCaption, Table) {
  const MonthNames names = StandardMonthNames();
  struct Case {
    double month;
    double day;
    double year;
    const char* text;
  };
  const std::vector<Case> cases = {
      {1, 1, 2000, "January 1, 2000"},
      {6, 15, 1995, "June 15, 1995"},
      {6, 15.25, 1995, "June 15.25, 1995"},
      {9, 30, 1995, "September 30, 1995"},
      {12, 31, 12345, "December 31, 12345"},
      {3, 1, -44, "March 1,-44"},
      {2, 29, 0, "February 29, 0"},
      // The month goes to the nearest whole number, a half to the even neighbour.
      {12.4, 1, 2000, "December 1, 2000"},
      {6.5, 1, 2000, "June 1, 2000"},
      {7.5, 1, 2000, "August 1, 2000"},
      {1.49, 1, 2000, "January 1, 2000"},
      {10.51, 1, 2000, "November 1, 2000"},
      // A month the dialogue would not let through has no name.
      {0.5, 1, 2000, " 1, 2000"},
      {12.5, 1, 2000, "December 1, 2000"},
      {12.51, 1, 2000, " 1, 2000"},
      {-3, 1, 2000, " 1, 2000"},
      {kNaN, 1, 2000, " 1, 2000"},
      {kInf, 1, 2000, " 1, 2000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateCaption(names, c.month, c.day, c.year), c.text) << c.month;
  }
}

TEST(DateCaption, ReadsTheGivenNames) {
  MonthNames names;
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = "M" + std::to_string(i + 1);
  EXPECT_EQ(DateCaption(names, 1, 2, 3), "M1 2, 3");
  EXPECT_EQ(DateCaption(names, 12, 2, 3), "M12 2, 3");
}

}  // namespace
}  // namespace orbigon::time
