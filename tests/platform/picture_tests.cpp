/*
 * Checks how a number is set into a text picture, where # signs and a point mark the field and the
 * text around it is carried over. The number is rounded to the picture's decimals and aligned to
 * the right; one too wide for its field is written whole after a percent sign. A table of cases
 * covers the layout, and two further tests cover rounding of binary values and not-a-number.
 */
#include "platform/picture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace orbigon::platform {
namespace {

struct PictureCase {
  const char* picture;
  double value;
  const char* expected;
};

TEST(FormatPicture, PlacesTheRoundedValueInItsField) {
  const double inf = std::numeric_limits<double>::infinity();
  // The field ###.## is six characters wide: 45.00 takes five and gets a leading space, -99.00
  // fills it, and -999.00 needs seven and so overflows. Negative zero is written without its sign.
  const PictureCase cases[] = {
      {"Latitude  ###.##", 45.0, "Latitude   45.00"},
      {"Latitude  ###.##", -45.678, "Latitude  -45.68"},
      {"Latitude  ###.##", 0.5, "Latitude    0.50"},
      {"Latitude  ###.##", -0.5, "Latitude   -0.50"},
      {"Latitude  ###.##", 999.994, "Latitude  999.99"},
      {"Latitude  ###.##", 999.995, "Latitude  %1000.00"},  // rounds up out of the field
      {"Latitude  ###.##", 123456.0, "Latitude  %123456.00"},
      {"Latitude  ###.##", -999.0, "Latitude  %-999.00"},  // the sign takes a place
      {"Latitude  ###.##", -99.0, "Latitude  -99.00"},
      {"Latitude  ###.##", -0.0, "Latitude    0.00"},
      {"###.## deg", 12.5, " 12.50 deg"},
      {"##", 7.0, " 7"},
      {"##", 7.5, " 8"},
      {"##", 100.0, "%100"},
      {"#.##", 0.25, "0.25"},
      {"#.##", -0.25, "-.25"},  // no room for the 0
      {".##", 0.25, ".25"},
      {"##.", 3.0, " 3."},
      {"#.#", 0.04, "0.0"},
      {"no field", 3.0, "no field"},
      {"##.#", inf, "%inf"},
      {"##.#", -inf, "%-inf"},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " with " + std::to_string(c.value));
    EXPECT_EQ(FormatPicture(c.picture, c.value), c.expected);
  }
}

TEST(FormatPicture, RoundsTheBinaryValueNotItsDecimalSpelling) {
  // 2.675 and 1.005 are stored slightly below their spelling, 0.125 exactly (a tie,
  // which goes to even); 2.665 is slightly above.
  EXPECT_EQ(FormatPicture("#.##", 2.675), "2.67");
  EXPECT_EQ(FormatPicture("#.##", 1.005), "1.00");
  EXPECT_EQ(FormatPicture("#.##", 0.125), "0.12");
  EXPECT_EQ(FormatPicture("#.##", 2.665), "2.67");
}

TEST(FormatPicture, NotANumberDoesNotCrash) {
  const std::string text = FormatPicture("##.##", std::nan(""));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0], '%');
  // The text is searched rather than compared whole, because C libraries may print a sign or
  // further characters with nan.
  EXPECT_NE(text.find("nan"), std::string::npos);
}

}  // namespace
}  // namespace orbigon::platform
