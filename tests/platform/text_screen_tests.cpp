// Printing, the cursor and scrolling on the text screen and the graphics screen's grid.
#include <gtest/gtest.h>

#include <string>

#include "fake_host.hpp"
#include "platform/font.hpp"
#include "platform/machine.hpp"

namespace orbigon::platform {
namespace {

using testing::FakeHost;
using testing::TextRow;

class TextScreenTest : public ::testing::Test {
 protected:
  FakeHost host;
  Machine machine{host};
  TextScreen& screen = machine.textScreen();
};

TEST_F(TextScreenTest, StartsBlankWithTheCursorHome) {
  EXPECT_EQ(machine.mode(), ScreenMode::Text);
  EXPECT_EQ(screen.rows(), kTextRows);
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
  for (int row = 1; row <= kGraphicsRows; ++row) EXPECT_EQ(TextRow(machine, row), "");
}

TEST_F(TextScreenTest, MoveToColumnCentresTheTitle) {
  screen.Locate(5, 1);
  screen.MoveToColumn(32);
  screen.PrintLine("Program ORBIGON");
  EXPECT_EQ(TextRow(machine, 5), std::string(31, ' ') + "Program ORBIGON");
  EXPECT_EQ(screen.cursorRow(), 6);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(TextScreenTest, MoveToColumnBlanksTheCellsItPasses) {
  screen.Locate(3, 1);
  screen.Print(std::string(30, 'x'));
  screen.Locate(3, 5);
  screen.MoveToColumn(10);
  EXPECT_EQ(TextRow(machine, 3), "xxxx     " + std::string(21, 'x'));
  EXPECT_EQ(screen.cursorColumn(), 10);
}

TEST_F(TextScreenTest, MoveToColumnAtOrPastTheColumn) {
  screen.Locate(2, 1);
  screen.Print("abcdef");  // cursor at column 7
  screen.MoveToColumn(7);  // already there: stays
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorColumn(), 7);
  screen.MoveToColumn(3);  // past it: column 3 of the next row
  EXPECT_EQ(screen.cursorRow(), 3);
  EXPECT_EQ(screen.cursorColumn(), 3);
  screen.Print("z");
  EXPECT_EQ(TextRow(machine, 2), "abcdef");
  EXPECT_EQ(TextRow(machine, 3), "  z");
}

TEST_F(TextScreenTest, MoveToColumnAfterAFullRowGoesToTheNextRow) {
  screen.Locate(1, 1);
  screen.Print(std::string(80, 'a'));  // the wrap is pending at column 80
  screen.MoveToColumn(80);
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorColumn(), 80);
}

TEST_F(TextScreenTest, WrapIsDeferredUntilTheNextCharacter) {
  screen.Locate(25, 1);
  screen.Print("top?");
  screen.Locate(1, 1);
  screen.Print("first");
  screen.Locate(25, 1);
  screen.Print(std::string(80, 'z'));
  // Printing up to column 80 of the last row does not scroll.
  EXPECT_EQ(TextRow(machine, 1), "first");
  EXPECT_EQ(TextRow(machine, 25), std::string(80, 'z'));
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorColumn(), 80);
  EXPECT_TRUE(screen.wrapPending());
  // The next character wraps, and that scrolls.
  screen.Print("!");
  EXPECT_EQ(TextRow(machine, 24), std::string(80, 'z'));
  EXPECT_EQ(TextRow(machine, 25), "!");
  EXPECT_EQ(screen.cursorColumn(), 2);
  EXPECT_FALSE(screen.wrapPending());
}

TEST_F(TextScreenTest, FullRowThenLineEndAdvancesOneRowOnly) {
  screen.Locate(10, 1);
  screen.PrintLine(std::string(80, 'q'));
  EXPECT_EQ(screen.cursorRow(), 11);
  EXPECT_EQ(screen.cursorColumn(), 1);
  screen.Print(std::string(85, 'r'));  // a long text continues on the next row
  EXPECT_EQ(TextRow(machine, 11), std::string(80, 'r'));
  EXPECT_EQ(TextRow(machine, 12), "rrrrr");
}

TEST_F(TextScreenTest, LineEndOnTheLastRowScrollsUpOneRow) {
  for (int row = 1; row <= kTextRows; ++row) {
    screen.Locate(row, 1);
    screen.Print("row " + std::to_string(row));
  }
  screen.Locate(25, 1);
  screen.PrintLine("row 25 again");
  EXPECT_EQ(TextRow(machine, 1), "row 2");
  EXPECT_EQ(TextRow(machine, 23), "row 24");
  EXPECT_EQ(TextRow(machine, 24), "row 25 again");
  EXPECT_EQ(TextRow(machine, 25), "");
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(TextScreenTest, ClearScreenBlanksAndHomesTheCursor) {
  screen.Locate(12, 40);
  screen.Print("text");
  screen.Clear();
  EXPECT_EQ(TextRow(machine, 12), "");
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(TextScreenTest, CursorOutsideTheScreenIsFatal) {
  struct Place {
    int row, column;
  };
  for (const Place place : {Place{0, 1}, Place{26, 1}, Place{1, 0}, Place{1, 81}, Place{-5, 200}}) {
    SCOPED_TRACE(std::to_string(place.row) + "," + std::to_string(place.column));
    FakeHost fresh;
    Machine m{fresh};
    EXPECT_TRUE(testing::EndsWithFatal(
        fresh, m, [&] { m.textScreen().Locate(place.row, place.column); },
        "Illegal function call"));
  }
  FakeHost fresh;
  Machine m{fresh};
  EXPECT_TRUE(testing::EndsWithFatal(
      fresh, m, [&] { m.textScreen().MoveToColumn(81); }, "Illegal function call"));
}

TEST_F(TextScreenTest, GraphicsGridHasThirtyRows) {
  machine.ShowGraphicsScreen();
  EXPECT_EQ(screen.rows(), kGraphicsRows);
  screen.Locate(30, 80);
  screen.Print("x");
  EXPECT_EQ(screen.text()[29][79], 'x');
  FakeHost fresh;
  Machine m{fresh};
  m.ShowGraphicsScreen();
  EXPECT_TRUE(testing::EndsWithFatal(
      fresh, m, [&] { m.textScreen().Locate(31, 1); }, "Illegal function call"));
}

// ---- Text on the graphics screen

std::uint8_t Pixel(const Machine& machine, int x, int y) {
  return machine.raster().frame()[static_cast<std::size_t>(y) * kScreenWidth + x];
}

// Whether the cell at `row`, `column` (1-based) shows the glyph of `c`, white on black.
bool ShowsGlyph(const Machine& machine, int row, int column, unsigned char c) {
  const Glyph& glyph = GlyphOf(c);
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      const bool on = (glyph[y] >> (7 - x)) & 1;
      const std::uint8_t pixel =
          Pixel(machine, (column - 1) * kCellWidth + x, (row - 1) * kCellHeight + y);
      if (pixel != (on ? 15 : 0)) return false;
    }
  }
  return true;
}

bool ShowsText(const Machine& machine, int row, int column, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!ShowsGlyph(machine, row, column + static_cast<int>(i), c)) return false;
  }
  return true;
}

TEST_F(TextScreenTest, GraphicsTextDrawsGlyphsOverTheirCells) {
  machine.ShowGraphicsScreen();
  machine.raster().Line(0, 0, 639, 479, 4);  // a line under the cell of row 2, column 3
  screen.Locate(2, 3);
  screen.Print("A");
  EXPECT_EQ(screen.text()[1][2], 'A');
  const Glyph& glyph = GlyphOf('A');
  int lit = 0;
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      const bool on = (glyph[y] >> (7 - x)) & 1;
      lit += on;
      ASSERT_EQ(Pixel(machine, 2 * kCellWidth + x, kCellHeight + y), on ? 15 : 0)
          << "cell pixel " << x << "," << y;
    }
  }
  EXPECT_GT(lit, 10);
  EXPECT_EQ(Pixel(machine, 100, 75), 4);  // the line outside the cell is untouched
}

TEST_F(TextScreenTest, GraphicsScrollMovesPixelsWithTheText) {
  machine.ShowGraphicsScreen();
  machine.raster().SetPoint(100, 20, 9);   // in the band of text row 2
  machine.raster().SetPoint(100, 470, 9);  // in the band of row 30
  screen.Locate(2, 1);
  screen.Print("second");
  screen.Locate(30, 1);
  screen.PrintLine("last");
  EXPECT_EQ(TextRow(machine, 1), "second");
  EXPECT_EQ(TextRow(machine, 29), "last");
  EXPECT_EQ(TextRow(machine, 30), "");
  EXPECT_TRUE(ShowsText(machine, 1, 1, "second"));
  EXPECT_TRUE(ShowsText(machine, 29, 1, "last"));
  EXPECT_EQ(Pixel(machine, 100, 4), 9);
  EXPECT_EQ(Pixel(machine, 100, 20), 0);
  EXPECT_EQ(Pixel(machine, 100, 454), 9);
  for (int y = 464; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(Pixel(machine, x, y), 0);
  }
}

// Between two looks at the frame a cell may be printed many times; what is drawn on it in
// between keeps its place in the order of drawing.
TEST_F(TextScreenTest, GraphicsTextAndPixelsKeepTheirOrder) {
  machine.ShowGraphicsScreen();
  screen.Locate(3, 1);
  screen.Print("12:00");
  screen.Locate(3, 1);
  screen.Print("     ");
  screen.Locate(3, 1);
  screen.Print("12:01");
  EXPECT_TRUE(ShowsText(machine, 3, 1, "12:01"));
  EXPECT_TRUE(ShowsText(machine, 3, 6, "   "));

  // A pixel set on a printed cell stays over its glyph...
  const int x = 2, y = 2 * kCellHeight + 7;  // in the cell of row 3, column 1
  machine.raster().SetPoint(static_cast<float>(x), static_cast<float>(y), 4);
  screen.Locate(3, 2);
  screen.Print("2");
  EXPECT_EQ(Pixel(machine, x, y), 4);
  // ...until the same character is printed on the cell again, which draws its glyph anew.
  screen.Locate(3, 1);
  screen.Print("1");
  EXPECT_TRUE(ShowsText(machine, 3, 1, "12:01"));
  // A character printed, then a pixel set on it before anything looked: glyph, then pixel.
  screen.Locate(3, 1);
  screen.Print("7");
  machine.raster().SetPoint(static_cast<float>(x), static_cast<float>(y), 4);
  EXPECT_EQ(Pixel(machine, x, y), 4);
  // Set back to the glyph's own colour there, the cell shows the glyph whole.
  const bool lit = (GlyphOf('7')[y % kCellHeight] >> (7 - x)) & 1;
  machine.raster().SetPoint(static_cast<float>(x), static_cast<float>(y), lit ? 15 : 0);
  EXPECT_TRUE(ShowsGlyph(machine, 3, 1, '7'));
}

TEST_F(TextScreenTest, SwitchingScreensClearsThem) {
  screen.Locate(4, 4);
  screen.Print("question");
  machine.ShowGraphicsScreen();
  EXPECT_EQ(machine.mode(), ScreenMode::Graphics);
  EXPECT_EQ(TextRow(machine, 4), "");
  EXPECT_EQ(screen.cursorRow(), 1);
  machine.raster().SetPoint(5, 5, 12);
  screen.Print("caption");
  screen.Clear();
  EXPECT_EQ(Pixel(machine, 5, 5), 0);
  EXPECT_EQ(TextRow(machine, 1), "");
  screen.Print("again");
  machine.ShowTextScreen();
  EXPECT_EQ(machine.mode(), ScreenMode::Text);
  EXPECT_EQ(TextRow(machine, 1), "");
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

}  // namespace
}  // namespace orbigon::platform
