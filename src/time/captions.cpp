#include "time/captions.hpp"

#include <cmath>
#include <cstddef>

namespace orbigon::time {

namespace {

// x to the nearest whole number, a half going to the even neighbour, independent of the
// floating-point rounding mode.
double RoundHalfEven(double x) {
  const double below = std::floor(x);
  const double rest = x - below;  // exact for every finite x
  if (rest < 0.5) return below;
  if (rest > 0.5) return below + 1;
  return std::fmod(below, 2) == 0 ? below : below + 1;
}

}  // namespace

MonthNames StandardMonthNames() {
  return {"January", "February", "March",     "April",   "May",      "June",
          "July",    "August",   "September", "October", "November", "December"};
}

std::string ZeroPad(double x, std::int16_t width) {
  if (width < 1) return "";
  const auto n = static_cast<std::size_t>(width);
  std::string t = NumberText(std::trunc(x));
  t.erase(0, t.find_first_not_of(' '));
  if (n > t.size() && n >= 2) return t.insert(0, n - t.size(), '0');
  if (n >= t.size()) return t.insert(0, n - t.size(), ' ');
  return t.substr(t.size() - n);
}

std::string ClockCaption(double hours, std::int16_t form) {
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
  caption += form == 1 ? " h  " : ":";
  caption += ZeroPad(m, 2);
  caption += form == 1 ? " m  " : ":";
  caption += ZeroPad(s, 2);
  if (form == 1) caption += " s";
  return caption;
}

std::string DateCaption(const MonthNames& names, double month, double day, double year) {
  const double i = RoundHalfEven(month);
  std::string caption;
  caption.reserve(32);
  if (i >= 1 && i <= 12) caption += names[static_cast<std::size_t>(i) - 1];
  caption += NumberText(day);
  caption += ',';
  caption += NumberText(year);
  return caption;
}

}  // namespace orbigon::time
