// The small conversions every element-set layout shares: numbers as the catalogues write
// them, and epochs as Julian dates split into a whole day and its fraction.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbigon::orbit {

// `text` without leading and trailing blanks, tabs and line ends.
std::string_view TrimBlanks(std::string_view text);

// The first line of `text` without its end, and `text` moved past that end: a line feed,
// a carriage return and line feed, or a carriage return alone (as old Macs end lines).
std::string_view NextLine(std::string_view& text);

// `text` with its ASCII letters in upper case: keywords and field names are matched so.
std::string AsciiUpperCase(std::string_view text);

// `text` in double quotes for a message: at most 40 characters, anything but printable
// ASCII shown as "?".
std::string QuotedForMessage(std::string_view text);

// Appends code point `c` in UTF-8; false (nothing appended) for a surrogate or a value
// above U+10FFFF.
bool AppendUtf8(std::string& text, char32_t c);

// A finite decimal number, blanks around it allowed: an optional sign, digits with an
// optional point (".5", "-.00001764" and "5." included) and an optional exponent
// ("1.6E-7"). Nothing else: no "inf", "nan", hexadecimal or trailing text.
std::optional<double> ParseDecimal(std::string_view text);

// A whole number of digits with an optional sign, blanks around it allowed, within long.
std::optional<long> ParseWhole(std::string_view text);

// The Julian date of 0 h on a date of the Gregorian calendar, a whole number plus 0.5.
// Years 1 to 9999.
double GregorianDayJd(int year, int month, int day);

// A UTC epoch as a Julian date split so that it keeps its precision: `day` is 0 h of the
// epoch's calendar day (a whole number plus 0.5), `fraction` the part of that day in [0, 1).
struct SplitEpoch {
  double day;
  double fraction;
};

// The epoch of a TLE: a two-digit year (57 to 99 are 19xx, 00 to 56 are 20xx) and the day
// of that year as "ddd.dddddddd", day 1.0 being 0 h of January 1. The whole day is 1 to
// 365, or 366 in a leap year; any other is not an epoch (std::nullopt).
std::optional<SplitEpoch> TleEpoch(int twoDigitYear, std::string_view dayOfYear);

// An OMM epoch: "YYYY-MM-DDThh:mm:ss" or "YYYY-DDDThh:mm:ss" (day of the year), the
// seconds with or without a fraction, an optional trailing "Z"; a blank may stand for "T".
std::optional<SplitEpoch> IsoEpoch(std::string_view text);

// A catalogue number as digits without leading zeros. TLE Alpha-5 numbers ("A0000" =
// 100000; letters I and O are not used) are decoded; an empty field stays empty.
std::optional<std::string> CatalogNumber(std::string_view field);

}  // namespace orbigon::orbit
