#include "platform/answer_line.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace orbigon::platform {
namespace {

constexpr ItemKind R = ItemKind::Real;
constexpr ItemKind T = ItemKind::Text;

struct NumberCase {
  const char* text;
  std::optional<double> expected;
};

// The expected values are the compiler's own conversions of the literals.
TEST(ParseNumber, AcceptsTheProgramsNumberSyntaxOnly) {
  const NumberCase cases[] = {
      {"0", 0.0},
      {"42", 42.0},
      {"  42  ", 42.0},
      {"+7", 7.0},
      {"-.5", -0.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"0.1", 0.1},
      {"6378.14", 6378.14},
      {"1E3", 1000.0},
      {"1e3", 1000.0},
      {"1D3", 1000.0},
      {"1d-3", 1e-3},
      {"2.5E+2", 250.0},
      {"-1.5e-2", -0.015},
      {"1e-999", 0.0},  // underflow is a tiny number, not an error
      {"", std::nullopt},
      {"   ", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"+.", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"1.2.3", std::nullopt},
      {"12 34", std::nullopt},
      {"1,5", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"-infinity", std::nullopt},
      {"nan", std::nullopt},
      {"1e999", std::nullopt},
      {"-1e999", std::nullopt},
      {"1E3.5", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const std::optional<double> value = ParseNumber(c.text);
    ASSERT_EQ(value.has_value(), c.expected.has_value());
    if (value) {
      EXPECT_EQ(*value, *c.expected);
    }
  }
}

TEST(ParseNumber, IgnoresTheLocalesDecimalSeparator) {
  // A locale with a decimal comma must not change how "2.5" reads. Skipped silently when
  // no such locale is installed: the point is then the only separator anyway.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP();
  const std::optional<double> value = ParseNumber("2.5");
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(*value, 2.5);
}

struct LineCase {
  const char* line;
  std::vector<ItemKind> kinds;
  std::optional<std::vector<AnswerItem>> expected;
};

TEST(ParseAnswerLine, SplitsAndConvertsItems) {
  using Items = std::vector<AnswerItem>;
  const LineCase cases[] = {
      // numbers
      {"12, 31, 1999", {R, R, R}, Items{12.0, 31.0, 1999.0}},
      {"12,31,1999", {R, R, R}, Items{12.0, 31.0, 1999.0}},
      {"  1E3 ,1D3,-.5 ", {R, R, R}, Items{1000.0, 1000.0, -0.5}},
      {"+7", {R}, Items{7.0}},
      {"", {R}, Items{0.0}},
      {"   ", {R}, Items{0.0}},
      {"1,,3", {R, R, R}, Items{1.0, 0.0, 3.0}},
      {",,", {R, R, R}, Items{0.0, 0.0, 0.0}},
      {"1,5", {R}, std::nullopt},            // two items for one
      {"1,2", {R, R, R}, std::nullopt},      // too few
      {"", {R, R, R}, std::nullopt},         // too few
      {"1,2,3,4", {R, R, R}, std::nullopt},  // too many
      {"1,2,3,", {R, R, R}, std::nullopt},   // a trailing comma is a fourth item
      {"12 34", {R}, std::nullopt},
      {"abc", {R}, std::nullopt},
      {"1e", {R}, std::nullopt},
      {"1e999", {R}, std::nullopt},
      {"\"5\"", {R}, std::nullopt},  // quotes make a text, not a number
      // texts
      {"y", {T}, Items{std::string("y")}},
      {"   orbit.dat   ", {T}, Items{std::string("orbit.dat")}},
      {"", {T}, Items{std::string()}},
      {"  ", {T}, Items{std::string()}},
      {"yes please", {T}, Items{std::string("yes please")}},
      {"a,b", {T}, std::nullopt},
      {"\"a,b\"", {T}, Items{std::string("a,b")}},
      {"  \" padded \"  ", {T}, Items{std::string(" padded ")}},
      {"\"\"", {T}, Items{std::string()}},
      {"\"a\" x", {T}, std::nullopt},  // only blanks may follow the closing quote
      {"\"a\"x,b", {T, T}, std::nullopt},
      {"\"a,b", {T}, Items{std::string("a,b")}},  // an unclosed quote takes the rest
      {"\"a,b", {T, T}, std::nullopt},
      {"ab\"c", {T}, Items{std::string("ab\"c")}},  // a quote inside a text is a character
      // mixed
      {"\"x,y\" , 2.5", {T, R}, Items{std::string("x,y"), 2.5}},
      {"name,", {T, R}, Items{std::string("name"), 0.0}},
      {"name,two", {T, R}, std::nullopt},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(std::string("line \"") + c.line + "\"");
    const auto items = ParseAnswerLine(c.line, c.kinds);
    ASSERT_EQ(items.has_value(), c.expected.has_value());
    if (items) {
      EXPECT_EQ(*items, *c.expected);
    }
  }
}

}  // namespace
}  // namespace orbigon::platform
