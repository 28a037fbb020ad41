#include "frontends/web/browser_keys.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orbigon::frontends {
namespace {

using namespace std::string_literals;

TEST(PcKeyOfBrowserKey, NamedKeysGiveTheWindowsKeys) {
  struct Case {
    std::string browserKey;
    std::string pcKey;
  };
  const std::vector<Case> cases{
      {"Enter", "\r"},          {"Backspace", "\b"},
      {"Escape", "\x1b"},       {"Tab", "\t"},
      {"ArrowUp", "\0\x48"s},   {"ArrowDown", "\0\x50"s},
      {"ArrowLeft", "\0\x4b"s}, {"ArrowRight", "\0\x4d"s},
      {"Home", "\0\x47"s},      {"End", "\0\x4f"s},
      {"PageUp", "\0\x49"s},    {"PageDown", "\0\x51"s},
      {"Insert", "\0\x52"s},    {"Delete", "\0\x53"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PcKeyOfBrowserKey(c.browserKey), c.pcKey) << c.browserKey;
  }
}

TEST(PcKeyOfBrowserKey, PrintableCharactersGiveTheirCodePageByte) {
  struct Case {
    std::string browserKey;  // UTF-8
    std::string pcKey;
  };
  const std::vector<Case> cases{
      {"y", "y"},
      {"Y", "Y"},
      {"7", "7"},
      {",", ","},
      {" ", " "},
      {"{", "{"},
      {"~", "~"},
      {"\xc3\xa9", "\x82"},      // é
      {"\xc2\xb0", "\xf8"},      // the degree sign
      {"\xc3\x9f", "\xe1"},      // ß
      {"\xe2\x96\x88", "\xdb"},  // the full block, three bytes in UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PcKeyOfBrowserKey(c.browserKey), c.pcKey) << c.browserKey;
  }
}

TEST(PcKeyOfBrowserKey, OtherKeysStayWithTheBrowser) {
  const std::vector<std::string> keys{
      "",
      "Shift",
      "Control",
      "Alt",
      "Meta",
      "CapsLock",
      "Dead",
      "Unidentified",
      "F1",
      "F5",
      "F11",
      "F12",
      "enter",
      "ArrowUpX",
      "ab",
      "\x7f",
      "\x1b",
      "\t",
      "\xe2\x82\xac",      // the euro sign: not in the code page
      "\xf0\x9f\x98\x80",  // an emoji
      "\xc3",              // a cut UTF-8 sequence
      "\xc3\xa9x",         // a character and more
  };
  for (const std::string& key : keys) {
    EXPECT_EQ(PcKeyOfBrowserKey(key), std::nullopt) << key;
  }
}

}  // namespace
}  // namespace orbigon::frontends
