// Conversions between calendar dates and Julian dates.
//
// Dates up to 1582 October 4 are Julian-calendar dates, dates from 1582 October 15 on are
// Gregorian; years are astronomical (year 0 precedes year 1). A Julian date counts days of
// Universal Time and begins each day at .5 (0 h UT). The method is the one of J. Meeus,
// Astronomical Algorithms, chapter 7, with every reduction to a whole number truncating
// toward zero, and a -0.75 correction for negative years in place of a floor.
//
// Everything is a double, whole-number quantities included; nothing is converted to an
// integer type, so any input, finite or not, gives a result.
#pragma once

#include <optional>

namespace orbigon::time {

// Julian date of `day` (with its fraction) of `month` in `year`. A day beyond the end of its
// month runs on into the next month. Returns std::nullopt for 1582 October 5 to 14 (4 < day
// <= 14, fractions included): those ten days were dropped by the calendar reform and have no
// Julian date. The caller decides how to tell the user.
std::optional<double> CalendarToJulian(double month, double day, double year);

// A calendar date: month 1 to 12 and year are whole numbers, day carries the fraction of the
// day (14.5 is the 14th at noon).
struct CalendarDate {
  double month;
  double day;
  double year;
};

// The calendar date of Julian date `jd`; the inverse of CalendarToJulian, for every date
// (also before -4716, where the method's quotients are floored rather than truncated).
// Exact for whole and half days; other fractions come back within the rounding of `jd`.
CalendarDate JulianToCalendar(double jd);

// The civil day that holds Julian date `jd`: its Julian day number (the day that begins at
// number - 0.5) and the fraction of it gone, in [0, 1) for a finite jd.
struct CivilDay {
  double number;
  double fraction;
};
CivilDay CivilDayOf(double jd);

// JulianToCalendar of the Julian date that `day` came from, in two parts: the date as it
// stands at the start of the day (its day a whole number), to which the fraction is then
// added, `start.day + day.fraction`, giving the same bits. A run of instants in one day
// converts the day once.
CalendarDate CalendarDayStart(double dayNumber);

// Julian date of the standard epoch J2000.0, 2000 January 1, 12 h.
inline constexpr double kJ2000 = 2451545.0;

// Julian centuries of 36525 days from J2000.0 to Julian date `jd`.
inline double JulianCenturiesFromJ2000(double jd) {
  return (jd - kJ2000) / 36525;
}

}  // namespace orbigon::time
