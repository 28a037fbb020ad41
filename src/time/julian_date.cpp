#include "time/julian_date.hpp"

#include <cmath>
#include <cstdint>

namespace orbigon::time {

namespace {

enum class Calendar { Julian, Gregorian, Missing };

// The calendar a date belongs to, decided on the date as given (before January and February
// are moved to the end of the previous year).
Calendar CalendarOf(double month, double day, double year) {
  if (year < 1582) return Calendar::Julian;
  if (year > 1582) return Calendar::Gregorian;
  if (month < 10) return Calendar::Julian;
  if (month > 10) return Calendar::Gregorian;
  if (day <= 4) return Calendar::Julian;
  if (day > 14) return Calendar::Gregorian;
  if (year == 1582 && month == 10) return Calendar::Missing;
  // Only a NaN year or month gets here; the Julian date comes out NaN whichever is chosen.
  return Calendar::Gregorian;
}

}  // namespace

std::optional<double> CalendarToJulian(double month, double day, double year) {
  // January and February count as months 13 and 14 of the year before, so that the leap day
  // falls at the end of the counted year.
  double y = year;
  double m = month;
  if (month <= 2) {
    y = year - 1;
    m = month + 12;
  }
  // trunc(365.25 y) rounds toward zero; for a negative year the days of the year must be
  // rounded down instead, which the -0.75 does for whole years.
  const double c = y < 0 ? -0.75 : 0.0;

  double b = 0.0;
  switch (CalendarOf(month, day, year)) {
    case Calendar::Missing:
      return std::nullopt;
    case Calendar::Julian:
      break;
    case Calendar::Gregorian: {
      // Century years not divisible by 400 are not leap years in the Gregorian calendar.
      const double a = std::trunc(y / 100);
      b = 2 - a + std::trunc(a / 4);
      break;
    }
  }
  // 30.6001 (m + 1) is written with the product first; the sum is taken in this order.
  return day + (std::trunc(365.25 * y + c) + std::trunc(30.6001 * m + 30.6001)) + b + 1720994.5;
}

CivilDay CivilDayOf(double jd) {
  // z: the Julian day number of the civil day (which starts at jd .5); f: its fraction.
  // A positive day number below 2^53 is truncated by the conversion to a whole number.
  const double x = jd + 0.5;
  double z =
      x >= 0 && x < 0x1p53 ? static_cast<double>(static_cast<std::int64_t>(x)) : std::trunc(x);
  double f = (0.5 - z) + jd;
  if (f < 0) {
    // trunc rounds up for negative Julian dates; step back to the day that contains jd.
    f = f + 1;
    z = z - 1;
  }
  return {z, f};
}

CalendarDate CalendarDayStart(double z) {
  double a = 0.0;
  if (z < 2299161) {
    a = z;  // Julian calendar, up to 1582 October 4
  } else {
    // Gregorian: put back the days the Gregorian calendar left out since the year 200.
    const double alpha = std::trunc((z - 1867216.25) / 36524.25);
    a = (z + 1) + (alpha - std::trunc(alpha / 4));
  }
  // From here on the whole numbers are floors: from the day that begins at Julian date
  // -1402.5 (-4716 February 29) back, the quotients below turn negative, where truncation
  // would count from the wrong end of the year. After it every quotient is positive and
  // floor is the truncation of the method.
  const double b = a + 1524;
  const double c = std::floor((b - 122.1) / 365.25);
  const double d = std::floor(365.25 * c);
  const double e = std::floor((b - d) / 30.6001);

  CalendarDate date{};
  date.day = (b - d) - std::trunc(30.6001 * e);
  date.month = e < 13.5 ? e - 1 : e - 13;
  date.year = date.month > 2.5 ? c - 4716 : c - 4715;
  return date;
}

CalendarDate JulianToCalendar(double jd) {
  const CivilDay day = CivilDayOf(jd);
  CalendarDate date = CalendarDayStart(day.number);
  date.day = date.day + day.fraction;
  return date;
}

}  // namespace orbigon::time
