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

std::string ClockCaption(double hours, ClockForm form) {
  double r = hours - std::trunc(hours / 24) * 24;
  if (r < 0) r = r + 24;
  double h = std::trunc(r);
  const double q = (r - h) * 60;
  double m = std::trunc(q);
  double s = std::trunc((q - m) * 60 + 0.5);
  if (s >= 60) {
    s = s - 60;
    m = m + 1;
  }
  if (m >= 60) {
    m = m - 60;
    h = h + 1;
  }
  // Built in place: the loop makes one at every step.
  std::string caption;
  caption.reserve(16);
  caption += ZeroPad(h, 2);
  caption += form == ClockForm::Units ? " h  " : ":";
  caption += ZeroPad(m, 2);
  caption += form == ClockForm::Units ? " m  " : ":";
  caption += ZeroPad(s, 2);
  if (form == ClockForm::Units) caption += " s";
  return caption;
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
