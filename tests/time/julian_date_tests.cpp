#include "time/julian_date.hpp"

#include <erfa.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace orbigon::time {
namespace {

struct DatedDay {
  double month;
  double day;
  double year;
  double jd;
};

// J. Meeus, Astronomical Algorithms (2nd ed.), chapter 7: examples 7.a to 7.c and the table of
// Julian days that follows them, in both calendars.
const std::vector<DatedDay> kMeeusDates = {
    {10, 4.81, 1957, 2436116.31}, {1, 27.5, 333, 1842713.0},   {5, 28.63, -584, 1507900.13},
    {1, 1.5, 2000, 2451545.0},    {1, 1.0, 1999, 2451179.5},   {1, 27.0, 1987, 2446822.5},
    {6, 19.5, 1987, 2446966.0},   {1, 27.0, 1988, 2447187.5},  {6, 19.5, 1988, 2447332.0},
    {1, 1.0, 1900, 2415020.5},    {1, 1.0, 1600, 2305447.5},   {12, 31.0, 1600, 2305812.5},
    {4, 10.3, 837, 2026871.8},    {12, 31.0, -123, 1676496.5}, {1, 1.0, -122, 1676497.5},
    {7, 12.5, -1000, 1356001.0},  {2, 29.0, -1000, 1355866.5}, {8, 17.9, -1001, 1355671.4},
    {1, 1.5, -4712, 0.0},
};

// Further whole and half days around the calendar reform, year 0 and negative Julian dates.
const std::vector<DatedDay> kExactDates = {
    {1, 1.5, 2000, 2451545.0}, {12, 31, 1999, 2451543.5}, {2, 29, 2000, 2451603.5},
    {3, 1, 1900, 2415079.5},   {6, 15, 1995, 2449883.5},  {10, 4, 1582, 2299159.5},
    {10, 15, 1582, 2299160.5}, {1, 1, 0, 1721057.5},      {12, 31, -1, 1721056.5},
    {1, 1.5, -4712, 0.0},      {12, 31.5, -4713, -1.0},   {1, 1, -4712, -0.5},
    {3, 1, 1600, 2305507.5},  // Gregorian century leap year
    {3, 1, 1700, 2342031.5},  // Gregorian century common year: Feb 28 + 1
};

// Tolerance in days for dates whose fraction is not a binary fraction: a few units in the last
// place of a Julian date near 2.4e6 (4.7e-10 d).
constexpr double kJdRounding_d = 2e-9;

TEST(CalendarToJulian, MeeusPublishedDates) {
  for (const DatedDay& d : kMeeusDates) {
    const std::optional<double> jd = CalendarToJulian(d.month, d.day, d.year);
    ASSERT_TRUE(jd.has_value()) << d.year << "-" << d.month << "-" << d.day;
    EXPECT_NEAR(*jd, d.jd, kJdRounding_d) << d.year << "-" << d.month << "-" << d.day;
  }
}

TEST(CalendarToJulian, WholeAndHalfDaysAreExact) {
  for (const DatedDay& d : kExactDates) {
    const std::optional<double> jd = CalendarToJulian(d.month, d.day, d.year);
    ASSERT_TRUE(jd.has_value()) << d.year << "-" << d.month << "-" << d.day;
    EXPECT_EQ(*jd, d.jd) << d.year << "-" << d.month << "-" << d.day;
  }
}

TEST(CalendarToJulian, TenDaysOfTheCalendarReformDoNotExist) {
  for (const double day : {4.0000001, 4.5, 5.0, 10.0, 13.99, 14.0}) {
    EXPECT_FALSE(CalendarToJulian(10, day, 1582).has_value()) << day;
  }
  // Either side of the gap the days are consecutive; October 14.5 is already Gregorian.
  EXPECT_EQ(CalendarToJulian(10, 4.0, 1582), 2299159.5);
  EXPECT_EQ(CalendarToJulian(10, 14.5, 1582), 2299160.0);
  EXPECT_EQ(CalendarToJulian(10, 15.0, 1582), 2299160.5);
  // The gap is only in October 1582.
  EXPECT_TRUE(CalendarToJulian(9, 10, 1582).has_value());
  EXPECT_TRUE(CalendarToJulian(11, 10, 1582).has_value());
  EXPECT_TRUE(CalendarToJulian(10, 10, 1583).has_value());
  EXPECT_TRUE(CalendarToJulian(10, 10, 1581).has_value());
}

TEST(CalendarToJulian, DayBeyondMonthEndRunsIntoNextMonth) {
  EXPECT_EQ(CalendarToJulian(4, 31, 1995), CalendarToJulian(5, 1, 1995));
  EXPECT_EQ(CalendarToJulian(2, 31, 1999), CalendarToJulian(3, 3, 1999));
  EXPECT_EQ(CalendarToJulian(2, 31, 2000), CalendarToJulian(3, 2, 2000));
}

// Walks every day from -4712 January 1 to 3000 December 31 with month lengths from the leap
// rules alone (Julian: every fourth year; Gregorian from 1582 October 15: not the centuries
// unless divisible by 400) and checks that the Julian dates count on by exactly one a day,
// that JulianToCalendar gives each day back, and that Gregorian dates agree with ERFA.
TEST(CalendarToJulian, CountsEveryDayFromMinus4712To3000) {
  auto is_leap = [](int year, bool gregorian) {
    if (!gregorian) return year % 4 == 0;  // also right for negative years
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  };
  constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

  double expected_jd = -0.5;  // -4712 January 1, 0 h
  int failures = 0;
  for (int year = -4712; year <= 3000 && failures < 10; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const bool gregorian = year > 1582 || (year == 1582 && month >= 10);
      const int length = kMonthDays[month - 1] + (month == 2 && is_leap(year, gregorian) ? 1 : 0);
      for (int day = 1; day <= length; ++day) {
        if (year == 1582 && month == 10 && day >= 5 && day <= 14) continue;
        const std::optional<double> jd = CalendarToJulian(month, day, year);
        const CalendarDate back = JulianToCalendar(expected_jd);
        bool ok = jd.has_value() && *jd == expected_jd && back.year == year &&
                  back.month == month && back.day == day;
        if (ok && (year > 1582 || (year == 1582 && month >= 11))) {
          double mjd0 = 0, mjd = 0;
          ok = eraCal2jd(year, month, day, &mjd0, &mjd) == 0 && mjd0 + mjd == expected_jd;
        }
        if (!ok) {
          ++failures;
          ADD_FAILURE() << year << "-" << month << "-" << day << ": expected " << expected_jd
                        << ", got " << jd.value_or(std::nan("")) << " and back " << back.year << "-"
                        << back.month << "-" << back.day;
        }
        expected_jd += 1;
      }
    }
  }
  EXPECT_EQ(expected_jd, *CalendarToJulian(1, 1, 3001));
}

TEST(CalendarToJulian, NonFiniteInputGivesNonFiniteDate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const DatedDay& d : std::vector<DatedDay>{{nan, 1, 2000, 0},
                                                 {1, nan, 2000, 0},
                                                 {1, 1, nan, 0},
                                                 {6, inf, 2000, 0},
                                                 {6, 1, -inf, 0},
                                                 {inf, 1, 2000, 0}}) {
    const std::optional<double> jd = CalendarToJulian(d.month, d.day, d.year);
    ASSERT_TRUE(jd.has_value());
    EXPECT_FALSE(std::isfinite(*jd)) << d.month << " " << d.day << " " << d.year;
  }
  // An undefined day of October 1582 is not a day outside the gap.
  EXPECT_FALSE(CalendarToJulian(10, nan, 1582).has_value());
}

TEST(JulianToCalendar, MeeusPublishedDates) {
  for (const DatedDay& d : kMeeusDates) {
    const CalendarDate date = JulianToCalendar(d.jd);
    EXPECT_EQ(date.year, d.year) << d.jd;
    EXPECT_EQ(date.month, d.month) << d.jd;
    EXPECT_NEAR(date.day, d.day, kJdRounding_d) << d.jd;
  }
}

TEST(JulianToCalendar, WholeAndHalfDaysAreExact) {
  for (const DatedDay& d : kExactDates) {
    const CalendarDate date = JulianToCalendar(d.jd);
    EXPECT_EQ(date.year, d.year) << d.jd;
    EXPECT_EQ(date.month, d.month) << d.jd;
    EXPECT_EQ(date.day, d.day) << d.jd;
  }
}

// Fractions of days in both calendars: the date comes back within the rounding of the Julian
// date it went through.
TEST(JulianToCalendar, InvertsCalendarToJulianForFractionalDays) {
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<int> year_of(-4712, 3000);
  std::uniform_int_distribution<int> month_of(1, 12);
  std::uniform_int_distribution<int> day_of(1, 28);
  std::uniform_real_distribution<double> fraction_of(0.0, 0.999);
  for (int i = 0; i < 20000; ++i) {
    const double year = year_of(random);
    const double month = month_of(random);
    const double day = day_of(random) + fraction_of(random);
    if (year == 1582 && month == 10 && day > 4 && day <= 14) continue;
    const CalendarDate date = JulianToCalendar(*CalendarToJulian(month, day, year));
    ASSERT_EQ(date.year, year) << year << "-" << month << "-" << day;
    ASSERT_EQ(date.month, month) << year << "-" << month << "-" << day;
    ASSERT_NEAR(date.day, day, kJdRounding_d) << year << "-" << month << "-" << day;
  }
}

// The method with a truncation at every step, as J. Meeus prints it for positive Julian
// dates (Astronomical Algorithms, ch. 7). From Julian date -1401.5 on every quotient is
// positive, and JulianToCalendar must give its bits exactly; the day before, which begins
// at -1402.5, is the first that truncation gets wrong.
CalendarDate TruncatingMeeus(double jd) {
  double z = std::trunc(jd + 0.5);
  double f = (0.5 - z) + jd;
  if (f < 0) {
    f = f + 1;
    z = z - 1;
  }
  double a = z;
  if (z >= 2299161) {
    const double alpha = std::trunc((z - 1867216.25) / 36524.25);
    a = (z + 1) + (alpha - std::trunc(alpha / 4));
  }
  const double b = a + 1524;
  const double c = std::trunc((b - 122.1) / 365.25);
  const double d = std::trunc(365.25 * c);
  const double e = std::trunc((b - d) / 30.6001);
  CalendarDate date{};
  date.day = (b - d) - std::trunc(30.6001 * e) + f;
  date.month = e < 13.5 ? e - 1 : e - 13;
  date.year = date.month > 2.5 ? c - 4716 : c - 4715;
  return date;
}

TEST(JulianToCalendar, FromMinus1401AndAHalfOnKeepsTheBitsOfTheTruncatingMethod) {
  const auto expectSame = [](double jd) {
    const CalendarDate ours = JulianToCalendar(jd);
    const CalendarDate meeus = TruncatingMeeus(jd);
    return ours.year == meeus.year && ours.month == meeus.month &&
           std::bit_cast<std::uint64_t>(ours.day) == std::bit_cast<std::uint64_t>(meeus.day);
  };
  for (double jd = -1401.5; jd < 3.5e6; jd += 0.5) ASSERT_TRUE(expectSame(jd)) << jd;
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> jd_of(-1401.5, 1e7);
  for (int i = 0; i < 1000000; ++i) {
    const double jd = jd_of(random);
    ASSERT_TRUE(expectSame(jd)) << std::setprecision(17) << jd;
  }
}

// Before -4716 the quotients are negative; the dates still come back whole.
TEST(JulianToCalendar, InvertsCalendarToJulianBeforeMinus4716) {
  // The day that begins at Julian date -1402.5, -4716 February 29, is the first that
  // truncation got wrong.
  const CalendarDate leapDay = JulianToCalendar(-1402.5);
  EXPECT_EQ(leapDay.year, -4716);
  EXPECT_EQ(leapDay.month, 2);
  EXPECT_EQ(leapDay.day, 29);
  for (double year = -100003; year <= -4713; year += 7) {
    for (double month = 1; month <= 12; ++month) {
      for (const double day : {1.0, 15.25, 28.75}) {
        const CalendarDate date = JulianToCalendar(*CalendarToJulian(month, day, year));
        ASSERT_EQ(date.year, year) << year << "-" << month << "-" << day;
        ASSERT_EQ(date.month, month) << year << "-" << month << "-" << day;
        ASSERT_NEAR(date.day, day, 1e-6) << year << "-" << month << "-" << day;
      }
    }
  }
}

TEST(JulianToCalendar, NonFiniteInputGivesNonFiniteDate) {
  for (const double jd :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    const CalendarDate date = JulianToCalendar(jd);
    EXPECT_FALSE(std::isfinite(date.month)) << jd;
    EXPECT_FALSE(std::isfinite(date.day)) << jd;
    EXPECT_FALSE(std::isfinite(date.year)) << jd;
  }
}

}  // namespace
}  // namespace orbigon::time
