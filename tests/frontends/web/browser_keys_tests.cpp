#include "frontends/web/browser_keys.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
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

// The list a page decides with is the function's own verdict: everything listed has a key,
// each of the code page's 255 characters other than the blank of byte 0 is there once
// (the 14 named keys beside them), and what stays with the browser is absent.
TEST(BrowserKeysWithPcKey, ListsExactlyTheKeysThatHaveOne) {
  const std::vector<std::string> names = BrowserKeysWithPcKey();
  for (const std::string& name : names) EXPECT_TRUE(PcKeyOfBrowserKey(name)) << name;
  const std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size());
  // Bytes 1-31 and 127 are the code page's symbols, which a keyboard can type too.
  EXPECT_EQ(names.size(), 14u + 255u);
  for (const std::string& present : {"Enter"s, "Tab"s, "y"s, " "s, "{"s, "\xc3\xa9"s}) {
    EXPECT_TRUE(unique.contains(present)) << present;
  }
  for (const std::string& absent : {"F5"s, "Shift"s, "\xe2\x82\xac"s, "\x7f"s, "\t"s}) {
    EXPECT_FALSE(unique.contains(absent)) << absent;
  }
}

}  // namespace
}  // namespace orbigon::frontends
