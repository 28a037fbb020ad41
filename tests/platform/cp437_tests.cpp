// The code page 437 table and the embedded font.
#include "platform/cp437.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/font.hpp"

namespace orbigon::platform {
namespace {

TEST(Cp437, KnownCodePoints) {
  struct Known {
    unsigned char byte;
    char32_t codePoint;
  };
  // From the published code page 437 chart.
  const Known known[] = {{0x01, 0x263A}, {0x03, 0x2665}, {0x10, 0x25BA}, {0x1E, 0x25B2},
                         {0x41, 0x0041}, {0x7E, 0x007E}, {0x7F, 0x2302}, {0x80, 0x00C7},
                         {0x9B, 0x00A2}, {0xA8, 0x00BF}, {0xB0, 0x2591}, {0xB3, 0x2502},
                         {0xC4, 0x2500}, {0xC5, 0x253C}, {0xCD, 0x2550}, {0xDB, 0x2588},
                         {0xE0, 0x03B1}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xF8, 0x00B0},
                         {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFE, 0x25A0}, {0xFF, 0x00A0}};
  for (const Known& k : known) {
    EXPECT_EQ(static_cast<std::uint32_t>(Cp437ToUnicode(k.byte)),
              static_cast<std::uint32_t>(k.codePoint))
        << "byte " << int(k.byte);
  }
  EXPECT_EQ(Cp437ToUnicode(kDegreeSign), U'\u00B0');
  EXPECT_EQ(Cp437ToUnicode(0), U' ');  // byte 0 shows as a blank
}

TEST(Cp437, EveryByteButZeroHasItsOwnCodePoint) {
  std::set<char32_t> seen;
  for (int c = 1; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(seen.insert(Cp437ToUnicode(byte)).second) << "byte " << c;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(byte)), byte);
  }
  EXPECT_EQ(UnicodeToCp437(U' '), static_cast<unsigned char>(' '));
  EXPECT_EQ(UnicodeToCp437(U'\u4E00'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'\u00A9'), std::nullopt);  // not in the code page
}

TEST(Cp437, Utf8OfOneTwoAndThreeByteCharacters) {
  EXPECT_EQ(Cp437ToUtf8("Az"), "Az");
  EXPECT_EQ(Cp437ToUtf8("45\xf8"), "45\xc2\xb0");                  // degree sign
  EXPECT_EQ(Cp437ToUtf8("\xc4\xdb"), "\xe2\x94\x80\xe2\x96\x88");  // box line, full block
  EXPECT_EQ(Cp437ToUtf8(std::string_view("\0", 1)), " ");
}

bool Blank(const Glyph& glyph) {
  for (std::uint8_t row : glyph) {
    if (row != 0) return false;
  }
  return true;
}

TEST(Font, BlankCharactersAreEmptyAndAllOthersDrawn) {
  for (int c = 0; c < 256; ++c) {
    const bool blank = c == 0 || c == ' ' || c == 255;
    EXPECT_EQ(Blank(GlyphOf(static_cast<unsigned char>(c))), blank) << "byte " << c;
  }
}

TEST(Font, ShapesOfBlockAndLineCharacters) {
  for (std::uint8_t row : GlyphOf(0xDB)) EXPECT_EQ(row, 0xFF);  // full block
  const Glyph& vertical = GlyphOf(0xB3);                        // a line down the whole cell
  for (std::uint8_t row : vertical) EXPECT_EQ(row, vertical[0]);
  EXPECT_NE(vertical[0], 0);
  int fullRows = 0;  // a horizontal line across the whole cell, and nothing else
  for (std::uint8_t row : GlyphOf(0xC4)) {
    EXPECT_TRUE(row == 0 || row == 0xFF);
    fullRows += row == 0xFF;
  }
  EXPECT_GE(fullRows, 1);
  // The lower half block: top eight rows empty, bottom eight full.
  const Glyph& lower = GlyphOf(0xDC);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(lower[y], y < 8 ? 0x00 : 0xFF) << y;
}

}  // namespace
}  // namespace orbigon::platform
