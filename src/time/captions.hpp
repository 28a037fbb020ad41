// The texts of the date and clock captions shown in the picture's top-left corner, and the
// number-to-text rule they are built with.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orbigon::time {

// The twelve month names; element 0 is January.
using MonthNames = std::array<std::string, 12>;

// "January" .. "December".
MonthNames StandardMonthNames();

// A real as text: a blank (zero and positive) or "-" (negative), then the magnitude cut to 16
// significant digits without trailing zeros. The cut is made on the value's decimal form
// correctly rounded to 17 significant digits, the 17th digit carrying one into the 16th when
// it is 5 or more, so that a typed 8.00053 reads back " 8.00053". Plain form when at most 16
// digits stand before the point and at most 16 zeros are needed to place the digits (" 1995",
// " 14.5", " .05"); otherwise the exponent form with a "D" (" 1.5D+20", " 1D-20", exponent of
// at least two digits). Non-finite values give " NaN", " Inf" and "-Inf".
std::string NumberText(double x);

// trunc(x) as a text of `width` characters: leading zeros for a non-negative x of fewer
// digits (ZeroPad(7, 2) is "07"), its last `width` characters when the text is longer
// (ZeroPad(123, 2) is "23"). A width below 1 gives an empty text.
std::string ZeroPad(double x, std::int16_t width);

// The time of day `hours` (reduced to [0, 24) first, any value accepted) as a clock text, the
// seconds rounded to the nearest whole second, a half going up. Form 1 gives
// "06 h  30 m  00 s", any other form "06:30:00". The carry of the seconds' rounding goes into
// the minutes and hours, but the hours are not reduced again: a time less than half a second
// before midnight shows as 24 hours.
std::string ClockCaption(double hours, std::int16_t form);

// "June 15, 1995": the name of `month` rounded to the nearest whole number (a half to the even
// neighbour), then NumberText of day, ",", NumberText of year. A rounded month outside 1 to 12
// gives no name.
std::string DateCaption(const MonthNames& names, double month, double day, double year);

}  // namespace orbigon::time
