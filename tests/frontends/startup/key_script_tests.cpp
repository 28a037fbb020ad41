#include "frontends/startup/key_script.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/test_support.hpp"

namespace orbigon::frontends {
namespace {

using namespace std::string_literals;

// Extended keys written out as the PC delivers them: NUL, then the scan code.
const std::string kUp = "\0\x48"s;
const std::string kDown = "\0\x50"s;
const std::string kLeft = "\0\x4b"s;
const std::string kRight = "\0\x4d"s;

std::string Show(std::string_view bytes) {
  std::string shown;
  for (const unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f) {
      shown.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      shown += hex;
    }
  }
  return shown;
}

TEST(KeyScript, TypesBytesLineEndsAndNamedKeys) {
  struct Case {
    std::string script;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases{
      {"", {}},
      {"ab", {"a", "b"}},
      {"1,2\n", {"1", ",", "2", "\r"}},
      {"a\r\nb", {"a", "\r", "b"}},
      {"a\rb", {"a", "\r", "b"}},
      {"\r\r\n", {"\r", "\r"}},
      {"\n\r", {"\r", "\r"}},
      {"\n\n", {"\r", "\r"}},
      {"{{", {"{"}},
      {"{{Up}", {"{", "U", "p", "}"}},
      {"{{{Up}", {"{", kUp}},
      {"}", {"}"}},
      {"{Up}{down}{LEFT}{rIgHt}", {kUp, kDown, kLeft, kRight}},
      {"{Esc}{Backspace}{Enter}{Tab}", {"\x1b", "\b", "\r", "\t"}},
      {"{F1}{F2}{F9}{F10}{f11}{F12}",
       {"\0\x3b"s, "\0\x3c"s, "\0\x43"s, "\0\x44"s, "\0\x85"s, "\0\x86"s}},
      // Control bytes and the upper half of the code page stay the bytes they are.
      {"\t\b\x1b", {"\t", "\b", "\x1b"}},
      {"\x80\xf8\xff", {"\x80", "\xf8", "\xff"}},
      {"x{Enter}y\n", {"x", "\r", "y", "\r"}},
  };
  for (const Case& c : cases) {
    const auto result = ParseKeyScript(c.script);
    ASSERT_TRUE(std::holds_alternative<KeySequence>(result)) << Show(c.script);
    EXPECT_EQ(std::get<KeySequence>(result).size(), c.keys.size()) << Show(c.script);
    const std::vector<std::string> keys = testing::TakeAll(std::get<KeySequence>(result));
    ASSERT_EQ(keys.size(), c.keys.size()) << Show(c.script);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i], c.keys[i]) << Show(c.script) << " key " << i << ": " << Show(keys[i]);
    }
  }
}

TEST(KeyScript, RefusesBadBracesAndNulAtTheirByteOffset) {
  struct Case {
    std::string script;
    std::size_t offset;
    std::string message;
  };
  const std::vector<Case> cases{
      {"{Foo}", 0, "unknown key name {Foo} at byte offset 0"},
      {"ab\n{}", 3, "unknown key name {} at byte offset 3"},
      {"{F0}", 0, "unknown key name {F0}"},
      {"{F13}", 0, "unknown key name {F13}"},
      {"{ Up}", 0, "unknown key name { Up}"},
      {"{Up }", 0, "unknown key name {Up }"},
      {"ab{Up", 2, "unterminated key name at byte offset 2"},
      {"{", 0, "unterminated key name at byte offset 0"},
      {"{{{", 2, "unterminated key name at byte offset 2"},
      {"{Up\n}", 0, "unterminated key name at byte offset 0"},
      {"{Up{Down}", 0, "unterminated key name at byte offset 0"},
      // Gestures: two whole numbers of a drag, one of the wheel, of at most six digits.
      {"{Drag 10}", 0, "unknown key name {Drag 10}"},
      {"x{Drag 1,2,3}", 1, "unknown key name {Drag 1,2,3}"},
      {"{Drag 1.5,2}", 0, "unknown key name"},
      {"{Drag  1,2}", 0, "unknown key name"},
      {"{Drag ,2}", 0, "unknown key name"},
      {"{Drag 1,}", 0, "unknown key name"},
      {"{Wheel}", 0, "unknown key name {Wheel}"},
      {"{Wheel +}", 0, "unknown key name"},
      {"{Wheel 1234567}", 0, "unknown key name"},
      {"{Wheels 1}", 0, "unknown key name"},
      {"a\0b"s, 1, "NUL byte in key script"},
      {"{Up}\0"s, 4, "at byte offset 4"},
  };
  for (const Case& c : cases) {
    const auto result = ParseKeyScript(c.script);
    ASSERT_TRUE(std::holds_alternative<KeyScriptError>(result)) << Show(c.script);
    const KeyScriptError& error = std::get<KeyScriptError>(result);
    EXPECT_EQ(error.offset, c.offset) << Show(c.script);
    EXPECT_NE(error.message.find(c.message), std::string::npos)
        << Show(c.script) << ": " << error.message;
  }
}

TEST(KeyScript, DragsAndWheelNotchesComeInTheirPlaceAmongTheKeys) {
  const auto result = ParseKeyScript("a{Drag 10,-5}{wheel 3}{DRAG +0,999999}{Wheel -12}\n");
  ASSERT_TRUE(std::holds_alternative<KeySequence>(result));
  KeySequence sequence = std::get<KeySequence>(result);
  EXPECT_EQ(sequence.size(), 6u);
  const std::vector<platform::Input> expected{
      "a",
      platform::Gesture{10, -5, 0},
      platform::Gesture{0, 0, 3},
      platform::Gesture{0, 999999, 0},
      platform::Gesture{0, 0, -12},
      "\r",
  };
  for (const platform::Input& input : expected) {
    ASSERT_FALSE(sequence.empty());
    EXPECT_EQ(sequence.PopInput(), input);
  }
  EXPECT_TRUE(sequence.empty());
  // A wait that takes keys alone passes over the gestures.
  EXPECT_EQ(testing::TakeAll(std::get<KeySequence>(result)), (std::vector<std::string>{"a", "\r"}));
  KeySequence onlyGestures = std::get<KeySequence>(ParseKeyScript("{Wheel 1}{Drag 1,1}"));
  EXPECT_EQ(onlyGestures.PopKey(), std::nullopt);
  EXPECT_TRUE(onlyGestures.empty());
}

TEST(KeyScript, MessageOfAnUnknownNameStaysShortAndPrintable) {
  const std::string script = "{" + std::string(5000, 'x') + "\x01\xff}";
  const auto result = ParseKeyScript(script);
  ASSERT_TRUE(std::holds_alternative<KeyScriptError>(result));
  const std::string& message = std::get<KeyScriptError>(result).message;
  EXPECT_LT(message.size(), 100u) << message;
  for (const unsigned char c : message) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << Show(message);
}

}  // namespace
}  // namespace orbigon::frontends
