// The decimal text of doubles against the C library's printf and strtod, and the
// portable implementation against the standard library's on the same inputs.
#include "common/real_chars.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "common/real_chars_portable.hpp"

namespace orbigon {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

std::string Printed(const char* format, int precision, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, precision, value);
  return text;
}

std::string Written17(char* (*write)(char*, double), double value) {
  char text[kRealTextCapacity];
  return std::string(text, write(text, value));
}

std::string WrittenScientific(char* (*write)(char*, double, int), double value, int decimals) {
  char text[kRealTextCapacity];
  return std::string(text, write(text, value, decimals));
}

// Doubles where formatting goes wrong if it does: zeros, the ends of the range and of the
// subnormals, whole numbers, powers of ten and their neighbours (where digits carry), the
// ends of every shortcut a writer may take, and the non-finite.
std::vector<double> EdgeDoubles() {
  std::vector<double> values = {0.0,
                                -0.0,
                                kInf,
                                -kInf,
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                std::nextafter(std::numeric_limits<double>::min(), 0.0),
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                0.1,
                                0.3,
                                2.0 / 3.0,
                                9.9999999999999995e-5,
                                0x1p52,
                                0x1p53,
                                0x1p53 + 2};
  for (int i = -100000; i <= 100000; ++i) values.push_back(i);
  for (int e = -330; e <= 310; ++e) {
    const double p = std::pow(10.0, e);
    for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, kInf), 5 * p, 9.5 * p}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  return values;
}

// Doubles of every pattern of bits, and as many again of magnitudes near 1 (2^-40 to
// 2^60), where the numbers of this program lie.
std::vector<double> RandomDoubles(std::size_t count) {
  std::mt19937_64 random(20261222);
  std::uniform_int_distribution<int> exponent(1023 - 40, 1023 + 60);
  std::vector<double> values;
  values.reserve(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    values.push_back(std::bit_cast<double>(random()));
    const std::uint64_t mantissa = random() & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t sign = random() & (std::uint64_t{1} << 63);
    values.push_back(std::bit_cast<double>(
        sign | static_cast<std::uint64_t>(exponent(random)) << 52 | mantissa));
  }
  return values;
}

TEST(WriteReal17, GivesPrintfsCharacters) {
  std::vector<double> values = EdgeDoubles();
  const std::vector<double> random = RandomDoubles(1'500'000);
  values.insert(values.end(), random.begin(), random.end());
  int mismatches = 0;
  for (double value : values) {
    const std::string expected = Printed("%.*g", 17, value);
    const std::string written = Written17(WriteReal17, value);
    const std::string portable = Written17(portable_real_chars::WriteReal17, value);
    if (written != expected || portable != expected) {
      if (++mismatches <= 10) {
        ADD_FAILURE() << std::bit_cast<std::uint64_t>(value) << ": printf " << expected
                      << ", WriteReal17 " << written << ", portable " << portable;
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << values.size();
}

TEST(WriteScientific, GivesPrintfsCharacters) {
  std::vector<double> values = EdgeDoubles();
  const std::vector<double> random = RandomDoubles(250'000);
  values.insert(values.end(), random.begin(), random.end());
  int mismatches = 0;
  for (int decimals : {0, 5, 16, 20}) {
    for (double value : values) {
      const std::string expected = Printed("%.*e", decimals, value);
      const std::string written = WrittenScientific(WriteScientific, value, decimals);
      const std::string portable =
          WrittenScientific(portable_real_chars::WriteScientific, value, decimals);
      if (written != expected || portable != expected) {
        if (++mismatches <= 10) {
          ADD_FAILURE() << value << " with " << decimals << ": printf " << expected
                        << ", WriteScientific " << written << ", portable " << portable;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

using Reader = std::from_chars_result (*)(const char*, const char*, double&);

struct ReadOutcome {
  std::errc ec;
  std::ptrdiff_t used;
  std::uint64_t bits;
};

ReadOutcome Read(Reader read, const std::string& text) {
  double value = -7.25;  // shows whether a failed read left it alone
  const std::from_chars_result result = read(text.data(), text.data() + text.size(), value);
  return {result.ec, result.ptr - text.data(), std::bit_cast<std::uint64_t>(value)};
}

// Texts of numbers: the shortest and the 17- and 25-digit forms of doubles, digit strings
// of any length with and without point and exponent, and 40-digit decimals next to the
// midpoint between two neighbouring doubles, where rounding is hardest.
std::vector<std::string> NumberTexts() {
  std::vector<std::string> texts;
  std::mt19937_64 random(1995);
  for (double value : RandomDoubles(100'000)) {
    if (!std::isfinite(value)) continue;
    char shortest[kRealTextCapacity];
    texts.emplace_back(shortest, std::to_chars(shortest, shortest + sizeof shortest, value).ptr);
    texts.push_back(Printed("%.*g", 17, value));
    texts.push_back(Printed("%.*e", 25, value));
  }
  std::uniform_int_distribution<int> length(1, 30), digit(0, 9), exponent(-350, 350);
  for (int i = 0; i < 200'000; ++i) {
    std::string text = random() % 2 ? "-" : "";
    const int digits = length(random);
    const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 2)) - 1;
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    if (random() % 2) text += (random() % 2 ? "e" : "E") + std::to_string(exponent(random));
    texts.push_back(text);
  }
  std::uniform_real_distribution<double> magnitude(-300, 300);
  for (int i = 0; i < 200'000; ++i) {
    const double below = std::pow(10.0, magnitude(random));
    const long double midpoint =
        (static_cast<long double>(below) + std::nextafter(below, kInf)) / 2;  // exact
    char text[80];
    std::snprintf(text, sizeof text, "%.39Le", midpoint);
    std::string near = text;
    near[40] = static_cast<char>('0' + digit(random));  // a little above or below it
    texts.push_back(near);
  }
  return texts;
}

TEST(ReadReal, GivesStrtodsBitsAndTheStandardLibrarysOutcome) {
  int mismatches = 0;
  for (const std::string& text : NumberTexts()) {
    char* end = nullptr;
    const double expected = std::strtod(text.c_str(), &end);
    const ReadOutcome read = Read(ReadReal, text);
    const ReadOutcome portable = Read(portable_real_chars::ReadReal, text);
    const bool inRange = std::isfinite(expected) && (expected != 0 || read.ec == std::errc());
    const bool same =
        read.used == end - text.c_str() && portable.used == read.used && portable.ec == read.ec &&
        portable.bits == read.bits &&
        (inRange ? read.ec == std::errc() && read.bits == std::bit_cast<std::uint64_t>(expected)
                 : read.ec == std::errc::result_out_of_range);
    if (!same && ++mismatches <= 10) {
      ADD_FAILURE() << text << ": strtod " << Printed("%.*g", 17, expected) << ", ReadReal "
                    << std::bit_cast<double>(read.bits) << " (" << static_cast<int>(read.ec)
                    << "), portable " << std::bit_cast<double>(portable.bits) << " ("
                    << static_cast<int>(portable.ec) << ")";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(ReadReal, ReportsTheRangeAndLeavesTheValueAlone) {
  const double untouched = -7.25;
  for (const char* text : {"1e309", "-1e400", "1.8e308", "1e-400", "-2e-324", "0.0000001e-330"}) {
    for (Reader read : {Reader{ReadReal}, Reader{portable_real_chars::ReadReal}}) {
      const ReadOutcome outcome = Read(read, text);
      EXPECT_EQ(outcome.ec, std::errc::result_out_of_range) << text;
      EXPECT_EQ(outcome.used, static_cast<std::ptrdiff_t>(std::strlen(text))) << text;
      EXPECT_EQ(outcome.bits, std::bit_cast<std::uint64_t>(untouched)) << text;
    }
  }
  // Zero itself, however small its exponent, and the smallest subnormal are in range.
  for (Reader read : {Reader{ReadReal}, Reader{portable_real_chars::ReadReal}}) {
    EXPECT_EQ(Read(read, "0e-999").ec, std::errc());
    EXPECT_EQ(Read(read, "-0.000").bits, std::bit_cast<std::uint64_t>(-0.0));
    EXPECT_EQ(Read(read, "4e-324").bits, std::bit_cast<std::uint64_t>(5e-324));
  }
}

TEST(ReadReal, ReadsNumbersOnly) {
  struct Case {
    const char* text;
    std::ptrdiff_t used;  // 0: no number
  };
  const Case cases[] = {
      {"", 0},    {"-", 0},     {".", 0},      {"-.", 0},        {"e5", 0},
      {"+1", 0},  {" 1", 0},    {"inf", 0},    {"-infinity", 0}, {"nan", 0},
      {"NaN", 0}, {"0x1p3", 1}, {"1.5e", 3},   {"1.5e+", 3},     {"12abc", 2},
      {".5", 2},  {"5.", 2},    {"-.5e1x", 5}, {"1E+2,", 4},     {"1d3", 1},
  };
  for (const Case& c : cases) {
    for (Reader read : {Reader{ReadReal}, Reader{portable_real_chars::ReadReal}}) {
      const ReadOutcome outcome = Read(read, c.text);
      EXPECT_EQ(outcome.used, c.used) << c.text;
      EXPECT_EQ(outcome.ec, c.used == 0 ? std::errc::invalid_argument : std::errc()) << c.text;
    }
  }
}

}  // namespace
}  // namespace orbigon
