#include "time/number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include "common/real_chars.hpp"

namespace orbigon::time {

namespace {

constexpr int kSignificantDigits = 16;

// The significant digits of a positive finite magnitude, cut to 16 with the 17th digit
// deciding and without trailing zeros, and the number of digits before the decimal point.
struct DecimalDigits {
  std::string digits;
  int point = 1;
};

DecimalDigits CutToSixteenDigits(double magnitude) {
  // Scientific form with 17 significant digits (one before the point, 16 after), correctly
  // rounded: "d.dddddddddddddddde-xx".
  std::array<char, kRealTextCapacity> buffer{};
  const std::string text(buffer.data(),
                         WriteScientific(buffer.data(), magnitude, kSignificantDigits));
  const std::size_t exponentAt = text.find('e');
  int exponent = 0;
  std::from_chars(text.data() + exponentAt + 1 + (text[exponentAt + 1] == '+' ? 1 : 0),
                  text.data() + text.size(), exponent);

  std::string digits = text.substr(0, 1) + text.substr(2, exponentAt - 2);
  DecimalDigits result;
  result.point = exponent + 1;

  const bool roundUp = digits[kSignificantDigits] >= '5';
  digits.resize(kSignificantDigits);
  if (roundUp) {
    int i = kSignificantDigits - 1;
    while (i >= 0 && digits[i] == '9') {
      digits[i] = '0';
      --i;
    }
    if (i >= 0) {
      ++digits[i];
    } else {
      // 9999999999999999|5 and up carries into a new leading digit.
      digits.insert(digits.begin(), '1');
      digits.resize(kSignificantDigits);
      ++result.point;
    }
  }
  const std::size_t last = digits.find_last_not_of('0');
  digits.resize(last + 1);
  result.digits = digits;
  return result;
}

// Below 1e15 a whole number has at most 15 digits, all of them exact and significant, so
// its text is its sign and its digits; the captions' days, years, hours and minutes are
// such numbers, and this spares them the general rule.
constexpr double kWholeNumberLimit = 1e15;

std::string WholeNumberText(double x) {
  std::array<char, 20> buffer{};
  buffer[0] = x < 0 ? '-' : ' ';
  const auto magnitude = static_cast<unsigned long long>(std::fabs(x));
  const auto written = std::to_chars(buffer.data() + 1, buffer.data() + buffer.size(), magnitude);
  return std::string(buffer.data(), written.ptr);
}

std::string PlainForm(const std::string& digits, int point) {
  const int count = static_cast<int>(digits.size());
  if (point >= count) return digits + std::string(static_cast<std::size_t>(point - count), '0');
  if (point > 0) {
    const auto split = static_cast<std::size_t>(point);
    return digits.substr(0, split) + "." + digits.substr(split);
  }
  return "." + std::string(static_cast<std::size_t>(-point), '0') + digits;
}

std::string ExponentForm(const std::string& digits, int point) {
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  const int exponent = point - 1;
  text += exponent < 0 ? "D-" : "D+";
  const std::string magnitude = std::to_string(std::abs(exponent));
  if (magnitude.size() < 2) text += "0";
  return text + magnitude;
}

}  // namespace

std::string NumberText(double x) {
  if (std::isnan(x)) return " NaN";
  const std::string sign = x < 0 ? "-" : " ";
  if (std::isinf(x)) return sign + "Inf";
  if (x == 0) return " 0";  // also for -0
  if (std::fabs(x) < kWholeNumberLimit && std::trunc(x) == x) return WholeNumberText(x);

  const DecimalDigits decimal = CutToSixteenDigits(std::fabs(x));
  const int count = static_cast<int>(decimal.digits.size());
  const int point = decimal.point;
  if (point <= kSignificantDigits && std::abs(point - count) <= kSignificantDigits) {
    return sign + PlainForm(decimal.digits, point);
  }
  return sign + ExponentForm(decimal.digits, point);
}

}  // namespace orbigon::time
