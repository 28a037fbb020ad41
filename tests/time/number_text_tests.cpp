#include "time/number_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace orbigon::time {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct NumberCase {
  double x;
  const char* text;
};

TEST(NumberText, PlainForm) {
  const std::vector<NumberCase> cases = {
      {15, " 15"},
      {-44, "-44"},
      {0, " 0"},
      {-0.0, " 0"},
      {15.25, " 15.25"},
      {0.5, " .5"},
      {0.05, " .05"},
      {-0.001, "-.001"},
      {1995, " 1995"},
      {2451545.0, " 2451545"},
      {999999999999999, " 999999999999999"},  // the largest whole number of 15 digits
      {-999999999999999, "-999999999999999"},
      {7.0858333333, " 7.0858333333"},
      {1e15, " 1000000000000000"},                 // 16 digits before the point
      {1234567890123456, " 1234567890123456"},     // 16 significant digits
      {1e-16, " .0000000000000001"},               // 15 zeros after the point
      {0.1234567890123456, " .1234567890123456"},  // 16 digits after the point
  };
  for (const NumberCase& c : cases) EXPECT_EQ(NumberText(c.x), c.text) << c.x;
}

TEST(NumberText, ExponentForm) {
  const std::vector<NumberCase> cases = {
      {1.5e20, " 1.5D+20"},
      {-1.5e20, "-1.5D+20"},
      {1e16, " 1D+16"},  // 17 digits before the point
      {1e-17, " 1D-17"},
      {0.01234567890123456, " 1.234567890123456D-02"},  // would need 17 places
      {1e100, " 1D+100"},
      {1e-100, " 1D-100"},
      {5e-324, " 4.940656458412465D-324"},  // smallest subnormal
      {1.7976931348623157e308, " 1.797693134862316D+308"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(NumberText(c.x), c.text) << c.x;
}

// The 17-digit decimal form of the double is rounded at its 17th digit, so a typed value
// reads back as typed where its 17-digit form ends in 5 or more, and stays cut where not.
TEST(NumberText, RoundsSeventeenDigitFormAtSixteen) {
  const std::vector<NumberCase> cases = {
      {8.00053, " 8.00053"},                // 8.0005299999999995 (exactly 8.00052999999999947...)
      {1e-20, " 1D-20"},                    // 9.9999999999999995e-21: the carry adds a digit
      {0.1 + 0.2, " .3"},                   // 0.30000000000000004
      {2.0 / 3.0, " .6666666666666666"},    // 0.66666666666666663
      {1 - 0x1p-53, " .9999999999999999"},  // 0.99999999999999989
      {12345678901234567.0, " 1.234567890123457D+16"},  // the double is ...568
      {1e23, " 9.999999999999999D+22"},                 // 9.9999999999999992e22: no carry
  };
  for (const NumberCase& c : cases) EXPECT_EQ(NumberText(c.x), c.text) << c.x;
}

TEST(NumberText, NonFinite) {
  EXPECT_EQ(NumberText(kNaN), " NaN");
  EXPECT_EQ(NumberText(kInf), " Inf");
  EXPECT_EQ(NumberText(-kInf), "-Inf");
}

}  // namespace
}  // namespace orbigon::time
