// Text from files made safe to show: what each kind of hostile byte becomes.
#include "common/clean_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orbigon {
namespace {

TEST(CleanText, ControlsBecomeQuestionMarksAndBrokenUtf8TheReplacementCharacter) {
  const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    const char* what;
    std::string text;
    std::string clean;
  };
  const Case cases[] = {
      {"plain ASCII", "ISS (ZARYA)", "ISS (ZARYA)"},
      {"a line feed that would forge a message", "X\norbigon: fake", "X?orbigon: fake"},
      {"escape, bell, tab, carriage return", "\x1B[2J\a\t\r", "?[2J???"},
      {"NUL", std::string("A\0B", 3), "A?B"},
      {"DEL", "A\x7F", "A?"},
      {"C1 controls, encoded as UTF-8",
       "\xC2\x80\xC2\x9B"
       "ok",
       "??ok"},
      {"valid UTF-8 of two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9B\xB0",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9B\xB0"},
      {"a lone continuation byte", "a\x80z", "a" + replacement + "z"},
      {"a Latin-1 byte", "Caf\xE9", "Caf" + replacement},
      {"a sequence cut short at the end", "ab\xE2\x82", "ab" + replacement + replacement},
      {"an overlong slash", "\xC0\xAF", replacement + replacement},
      {"an overlong three-byte form", "\xE0\x80\xAF", replacement + replacement + replacement},
      {"a surrogate", "\xED\xA0\x80", replacement + replacement + replacement},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80",
       replacement + replacement + replacement + replacement},
      {"a lead byte no text has", "\xFF", replacement},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanText(c.text), c.clean) << c.what;
    EXPECT_EQ(CleanText(CleanText(c.text)), CleanText(c.text)) << c.what << ": twice";
  }
}

}  // namespace
}  // namespace orbigon
