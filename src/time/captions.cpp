#include "time/captions.hpp"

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
  std::string t = NumberText(std::trunc(x));
  t.erase(0, t.find_first_not_of(' '));
  if (n > t.size() && n >= 2) return std::string(n - t.size(), '0') + t;
  const std::string padded = std::string(n, ' ') + t;
  return padded.substr(padded.size() - n);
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
  const std::string hh = ZeroPad(h, 2);
  const std::string mm = ZeroPad(m, 2);
  const std::string ss = ZeroPad(s, 2);
  if (form == ClockForm::Units) return hh + " h  " + mm + " m  " + ss + " s";
  return hh + ":" + mm + ":" + ss;
}

std::string DateCaption(const MonthNames& names, double month, double day, double year) {
  const double i = RoundHalfToEven(month);
  std::string caption;
  if (i >= 1 && i <= 12) caption = names[static_cast<std::size_t>(i) - 1];
  return caption + NumberText(day) + "," + NumberText(year);
}

}  // namespace orbigon::time
