#include "time/captions.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>

#include "common/rounding.hpp"

namespace orbigon::time {

MonthNames StandardMonthNames() {
  return {"January", "February", "March",     "April",   "May",      "June",
          "July",    "August",   "September", "October", "November", "December"};
}

std::string ZeroPad(double x, std::int16_t width) {
  if (width < 1) return "";
  const auto n = static_cast<std::size_t>(width);
  // Below 1e15 the text of a whole number is its digits, so the clock's three fields of
  // every step are made from them directly.
  if (x >= 0 && x < 1e15) {
    char digits[16];
    const char* const end =
        std::to_chars(digits, digits + sizeof digits, static_cast<unsigned long long>(x)).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    if (length >= n) return std::string(end - n, n);
    return std::string(n - length, '0').append(digits, length);
  }
  std::string t = NumberText(std::trunc(x));
  t.erase(0, t.find_first_not_of(' '));
  if (n > t.size() && n >= 2) return t.insert(0, n - t.size(), '0');
  if (n >= t.size()) return t.insert(0, n - t.size(), ' ');
  return t.substr(t.size() - n);
}

namespace {

// Appends ZeroPad(x, 2) to `text`: two characters whatever x is.
void AppendTwoDigits(ClockText& text, double x) {
  char* const out = text.chars.data() + text.size;
  if (x >= 0 && x < 100) {
    // A whole number below 100, as every field of a time of day is: its two digits.
    const auto n = static_cast<unsigned>(x);
    out[0] = static_cast<char>('0' + n / 10);
    out[1] = static_cast<char>('0' + n % 10);
  } else {
    const std::string digits = ZeroPad(x, 2);
    out[0] = digits[0];
    out[1] = digits[1];
  }
  text.size += 2;
}

// The two digits of 0 <= n < 100.
void AppendTwoDigits(ClockText& text, int n) {
  text.chars[text.size++] = static_cast<char>('0' + n / 10);
  text.chars[text.size++] = static_cast<char>('0' + n % 10);
}

void Append(ClockText& text, std::string_view part) {
  for (const char c : part) text.chars[text.size++] = c;
}

// The clock's fields, a whole 60 seconds carried into the minutes and 60 minutes into the
// hours, appended in `form`: "HH h  MM m  SS s" or "HH:MM:SS".
template <typename Field>
void AppendClock(ClockText& text, Field h, Field m, Field s, ClockForm form) {
  if (s >= 60) {
    s = s - 60;
    m = m + 1;
  }
  if (m >= 60) {
    m = m - 60;
    h = h + 1;
  }
  AppendTwoDigits(text, h);
  Append(text, form == ClockForm::Units ? " h  " : ":");
  AppendTwoDigits(text, m);
  Append(text, form == ClockForm::Units ? " m  " : ":");
  AppendTwoDigits(text, s);
  if (form == ClockForm::Units) Append(text, " s");
}

}  // namespace

ClockText ClockCaptionText(double hours, ClockForm form) {
  if (hours >= 0 && hours < 24) return ClockCaptionTextAhead(hours, form).text;
  ClockText text;
  double r = hours - std::trunc(hours / 24) * 24;
  if (r < 0) r = r + 24;
  const double h = std::trunc(r);
  const double q = (r - h) * 60;
  const double m = std::trunc(q);
  const double s = std::trunc((q - m) * 60 + 0.5);
  AppendClock(text, h, m, s, form);
  return text;
}

ClockTextAhead ClockCaptionTextAhead(double hours, ClockForm form) {
  if (!(hours >= 0 && hours < 24)) return {ClockCaptionText(hours, form), 0};
  // A time of the day itself, as the display loop's are: the reduction leaves it as it
  // is (its trunc(hours / 24) is 0), every trunc below is the truncation of a small
  // positive number to an int, and the fields are ints; the same text as ClockCaptionText's
  // path for any hours.
  ClockTextAhead ahead;
  const int h = static_cast<int>(hours);
  const double q = (hours - h) * 60;
  const int m = static_cast<int>(q);
  const double rounded = (q - m) * 60 + 0.5;
  const int s = static_cast<int>(rounded);
  AppendClock(ahead.text, h, m, s, form);
  // Below 60 the next change is the seconds field reaching s + 1; at 60 the minute (and
  // perhaps the hour and the day) turns over, which is not looked ahead to.
  if (s < 60) ahead.steady_s = (s + 1) - rounded;
  return ahead;
}

std::string ClockCaption(double hours, ClockForm form) {
  return std::string(ClockCaptionText(hours, form).view());
}

std::string DateCaption(const MonthNames& names, double month, double day, double year) {
  const double i = RoundHalfToEven(month);
  std::string caption;
  caption.reserve(32);
  if (i >= 1 && i <= 12) caption += names[static_cast<std::size_t>(i) - 1];
  caption += NumberText(day);
  caption += ',';
  caption += NumberText(year);
  return caption;
}

}  // namespace orbigon::time
