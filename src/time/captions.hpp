// The texts of the date and clock captions shown in the picture's top-left corner.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "time/number_text.hpp"

namespace orbigon::time {

// The twelve month names; element 0 is January.
using MonthNames = std::array<std::string, 12>;

// "January" .. "December".
MonthNames StandardMonthNames();

// trunc(x) as a text of `width` characters: leading zeros for a non-negative x of fewer
// digits (ZeroPad(7, 2) is "07"), its last `width` characters when the text is longer
// (ZeroPad(123, 2) is "23"). A width below 1 gives an empty text.
std::string ZeroPad(double x, std::int16_t width);

// How a clock caption writes its hours, minutes and seconds.
enum class ClockForm {
  Units,   // "06 h  30 m  00 s", the form the picture shows
  Colons,  // "06:30:00"
};

// The time of day `hours` (reduced to [0, 24) first, any value accepted) as a clock text in
// `form`, the seconds rounded to the nearest whole second, a half going up. The carry of the
// seconds' rounding goes into the minutes and hours, but the hours are not reduced again: a
// time less than half a second before midnight shows as 24 hours.
std::string ClockCaption(double hours, ClockForm form);

// The characters of a clock caption, held without allocating: the display loop makes one
// at every step.
struct ClockText {
  std::array<char, 16> chars{};
  std::size_t size = 0;
  std::string_view view() const { return {chars.data(), size}; }
};

// How wide every clock text of `form` is: two characters for each field, whatever the time.
constexpr std::size_t ClockCaptionWidth(ClockForm form) {
  return form == ClockForm::Units ? 16 : 8;
}

// ClockCaption's text, the same characters.
ClockText ClockCaptionText(double hours, ClockForm form);

// ClockCaptionText(hours, form), and for a time of day (0 <= hours < 24) whose seconds did
// not round up into the next minute, how far (in seconds, before the rounding errors of
// the caller's time) the seconds field is from rounding to the next second: the text stays
// the same for every time from `hours` on that is nearer than that, since it grows with
// the time. 0 for any other time.
struct ClockTextAhead {
  ClockText text;
  double steady_s = 0;
};
ClockTextAhead ClockCaptionTextAhead(double hours, ClockForm form);

// "June 15, 1995": the name of `month` rounded to the nearest whole number (a half to the even
// neighbour), then NumberText of day, ",", NumberText of year. A rounded month outside 1 to 12
// gives no name.
std::string DateCaption(const MonthNames& names, double month, double day, double year);

}  // namespace orbigon::time
