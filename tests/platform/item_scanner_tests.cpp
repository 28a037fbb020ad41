// The item rules of sequential text input, on small fixture strings.
#include "platform/item_scanner.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace orbigon::platform {
namespace {

// Runs `ops` over `input`: T reads a text, N a number, E asks AtEnd. Each step's result
// is one entry: "abc" for a text, "1.5" for a number (shortest exact form), "end" past
// the end, "overflow", or "E:yes" / "E:no".
std::vector<std::string> Scan(const std::string& input, const std::string& ops,
                              std::size_t bufferSize = 64 * 1024) {
  // One scanner serves all of `ops`, so whatever an item leaves unread is where the next one
  // begins; "6378.14 km" read with N then T gives the number and then "km".
  StringSource source(input);
  ItemScanner scanner(source, bufferSize);
  std::vector<std::string> out;
  for (char op : ops) {
    if (op == 'T') {
      const std::optional<std::string> text = scanner.ScanText();
      // Only the end gives no value, while an empty item gives an empty string, so "a,,b" read
      // three times yields "a", "" and "b". No case may hold the text "end" itself, since it would
      // look like the end of the input.
      out.push_back(text ? *text : "end");
    } else if (op == 'N') {
      const NumberItem item = scanner.ScanNumber();
      if (item.status == ScanStatus::PastEnd) {
        out.push_back("end");
      } else if (item.status == ScanStatus::Overflow) {
        out.push_back("overflow");
      } else {
        char text[40];
        // Seventeen significant digits tell any two doubles apart, so 6378.14 shows as
        // 6378.1400000000003 while 1.5 stays 1.5. The longest finite value takes 24 characters,
        // which fits.
        std::snprintf(text, sizeof text, "%.17g", item.value);
        out.push_back(text);
      }
    } else {
      out.push_back(scanner.AtEnd() ? "E:yes" : "E:no");
    }
  }
  return out;
}

// One row of the table; `expected` needs exactly one entry for each letter of `ops`, E included.
struct ScanCase {
  const char* name;
  std::string input;
  std::string ops;
  std::vector<std::string> expected;
};

// Both tests that walk this table need every row to hold whatever the buffer size. In "1  ,2 , ,
// 3" a number takes the blanks and one comma after it, so the third item is empty and reads as 0.
// A literal is split after \x1a where a digit follows, because a hex escape would swallow that
// digit.
const ScanCase kCases[] = {
    {"elements file head",
     "Display aspect ratio\n1.5\nNumber of satellites\n2\n",
     "TNTNE",
     {"Display aspect ratio", "1.5", "Number of satellites", "2", "E:yes"}},
    {"label with a comma is two items", "Colour, red\n4\n", "TTN", {"Colour", "red", "4"}},
    {"text after a number starts the next item",
     "6378.14 km\nnext\n",
     "NTT",
     {"6378.1400000000003", "km", "next"}},
    {"number with junk yields its leading number",
     "12abc,7 -.5e1x\n1e+\n",
     "NNNN",
     {"12", "7", "-5", "1"}},
    {"no number at all is 0", "abc\n.\n-\n", "NNNE", {"0", "0", "0", "E:yes"}},
    {"D exponent", "1D3\n2d-1\n", "NN", {"1000", "0.20000000000000001"}},
    {"blank lines are skipped", "\n\n   label   \n\n\n  3  \n\n\n", "TNE", {"label", "3", "E:yes"}},
    {"tabs are blanks", "\tlabel\t\n\t-2.5\t\n", "TN", {"label", "-2.5"}},
    {"CR LF line ends", "a\r\n1\r\nb\r\n", "TNTE", {"a", "1", "b", "E:yes"}},
    {"CR line ends", "a\r1\rb\r", "TNT", {"a", "1", "b"}},
    {"missing final line end", "label\n42", "TNE", {"label", "42", "E:yes"}},
    {"past the end", "x\n", "TNTE", {"x", "end", "end", "E:yes"}},
    {"empty file", "", "ETN", {"E:yes", "end", "end"}},
    {"only blanks and line ends", "  \n\t\r\n  ", "EN", {"E:yes", "end"}},
    {"trailing ^Z", "1\n\x1a", "NE", {"1", "E:yes"}},
    {"^Z ends the text",
     "1\n\x1a"
     "2\n",
     "NEN",
     {"1", "E:yes", "end"}},
    {"not at end before an item", "  \n 5", "EN", {"E:no", "5"}},
    {"empty items", "a,,b\n1,,2\n", "TTTNNN", {"a", "", "b", "1", "0", "2"}},
    {"blanks then one comma after a number", "1  ,2 , , 3\n", "NNNN", {"1", "2", "0", "3"}},
    {"numbers across lines", "0.5,0.25\n-0.125\n", "NNN", {"0.5", "0.25", "-0.125"}},
    {"quoted text holds commas", "\"a, b\"\n5\n", "TN", {"a, b", "5"}},
    {"after a closing quote the rest of the item goes",
     "\"a\" junk, more\n5\n",
     "TTN",
     {"a", "more", "5"}},
    {"unclosed quote ends at the line end", "\"open, x\n5\n", "TN", {"open, x", "5"}},
    {"quote inside a text is a character", "ab\"c,d\n", "TT", {"ab\"c", "d"}},
    {"text loses trailing blanks", "  words with blanks   ,x\n", "TT", {"words with blanks", "x"}},
    {"overflow", "1e999\n", "N", {"overflow"}},
    {"negative overflow", "-1e400,", "N", {"overflow"}},
    {"underflow is not an error", "1e-999\n", "N", {"0"}},
    {"a number item reads a quoted text as no number", "\"7\"\n", "N", {"0"}},
};

TEST(ItemScanner, FollowsTheItemRules) {
  for (const ScanCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Scan(c.input, c.ops), c.expected);
  }
}

TEST(ItemScanner, BufferBoundariesDoNotChangeTheItems) {
  for (const ScanCase& c : kCases) {
    // A buffer of one byte puts a refill between any two neighbouring bytes, such as CR and LF or
    // a sign and its digits; the other sizes move the boundary through the items.
    for (const std::size_t size : {1, 2, 3, 7}) {
      SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(size));
      EXPECT_EQ(Scan(c.input, c.ops, size), c.expected);
    }
  }
}

TEST(ItemScanner, LongItemsAreCutNotHeld) {
  const std::string longText(1000, 'x');
  // The text is cut, but the rest of its 1000 characters is still consumed up to the comma;
  // otherwise the second T would return more x's instead of "y".
  EXPECT_EQ(Scan(longText + ",y\n", "TT"),
            (std::vector<std::string>{std::string(ItemScanner::kMaxTextLength, 'x'), "y"}));
  // Blanks beyond the kept length are trailing blanks all the same.
  EXPECT_EQ(Scan("ab" + std::string(400, ' ') + "\nz", "TT"),
            (std::vector<std::string>{"ab", "z"}));
  // A number item of 5000 digits: its number is cut, and it still ends where it ends.
  EXPECT_EQ(Scan("0." + std::string(5000, '5') + " 9", "NN"),
            (std::vector<std::string>{"0.55555555555555558", "9"}));
}

TEST(ItemScanner, ArbitraryBytesNeitherCrashNorHang) {
  // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
  std::mt19937 random(12345);
  for (int round = 0; round < 200; ++round) {
    // Lengths run from 0 to 2999, so an empty input is possible too.
    std::string bytes(static_cast<std::size_t>(random() % 3000), '\0');
    for (char& b : bytes) b = static_cast<char>(random() % 256);
    StringSource source(bytes);
    ItemScanner scanner(source, 1 + random() % 64);
    // Every item consumes at least one byte, so the items run out within the input size.
    std::size_t items = 0;
    // AtEnd returning false promises another item, so neither kind of read may report the end
    // inside this loop. Overflow is still allowed for a number, as random digits and an exponent
    // can produce it.
    while (!scanner.AtEnd()) {
      if (random() % 2) {
        const auto text = scanner.ScanText();
        ASSERT_TRUE(text.has_value());
        ASSERT_LE(text->size(), ItemScanner::kMaxTextLength);
      } else {
        ASSERT_NE(scanner.ScanNumber().status, ScanStatus::PastEnd);
      }
      // This bound also turns a scanner that stops advancing into a failure instead of an endless
      // loop.
      ASSERT_LE(++items, bytes.size());
    }
    // The end must stay the end: asking for a text first must not let the number read after it
    // find anything.
    EXPECT_FALSE(scanner.ScanText().has_value());
    EXPECT_EQ(scanner.ScanNumber().status, ScanStatus::PastEnd);
  }
}

}  // namespace
}  // namespace orbigon::platform
