// The picture's caption printed again: what it leaves on the screen is the same whether the
// printer skips an unchanged caption or not.
#include "app/caption.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "support/scripted_host.hpp"

namespace orbigon::app {
namespace {

constexpr char kDate[] = "January 1, 2000";
constexpr char kClock[] = "00 h  01 m  00 s";

// The screen after printing the caption once on an empty graphics screen.
platform::FrameBuffer PrintedOnce() {
  testing::ScriptedHost host;
  platform::Machine machine{host};
  machine.ShowGraphicsScreen();
  CaptionPrinter printer;
  printer.Print(machine, kDate, kClock, 17);
  return machine.raster().frame();
}

TEST(CaptionPrinter, TheSameCaptionAgainRedrawsWhateverWasDrawnOverIt) {
  struct Case {
    const char* where;
    float x, y;  // a pixel set between the two prints
  };
  const Case cases[] = {
      {"on \"Epoch\"", 44, 5},
      {"on the date", 3, 20},
      {"on the blanks after the date", 130, 30},  // column 17 of row 2
      {"on the clock", 120, 40},
      {"nowhere near", 400, 300},  // stays
  };
  const platform::FrameBuffer once = PrintedOnce();
  for (const Case& c : cases) {
    testing::ScriptedHost host;
    platform::Machine machine{host};
    machine.ShowGraphicsScreen();
    CaptionPrinter printer;
    printer.Print(machine, kDate, kClock, 17);
    machine.raster().SetPoint(c.x, c.y, 12);
    printer.Print(machine, kDate, kClock, 17);
    platform::FrameBuffer expected = once;
    if (c.y >= 48)
      expected[static_cast<std::size_t>(c.y) * 640 + static_cast<std::size_t>(c.x)] = 12;
    EXPECT_TRUE(machine.raster().frame() == expected) << c.where;
    EXPECT_EQ(machine.textScreen().cursorRow(), 3) << c.where;
    EXPECT_EQ(machine.textScreen().cursorColumn(), 17) << c.where;
  }
}

TEST(CaptionPrinter, TheSameCaptionAgainPutsTheCursorBehindTheClock) {
  testing::ScriptedHost host;
  platform::Machine machine{host};
  machine.ShowGraphicsScreen();
  CaptionPrinter printer;
  printer.Print(machine, kDate, kClock, 17);
  machine.textScreen().Locate(10, 30);
  printer.Print(machine, kDate, kClock, 17);
  EXPECT_EQ(machine.textScreen().cursorRow(), 3);
  EXPECT_EQ(machine.textScreen().cursorColumn(), 17);
  EXPECT_TRUE(machine.raster().frame() == PrintedOnce());
}

TEST(CaptionPrinter, TheSameCaptionAgainInAnotherColourIsPrintedInIt) {
  testing::ScriptedHost host;
  platform::Machine machine{host};
  machine.ShowGraphicsScreen();
  CaptionPrinter printer;
  machine.textScreen().SetTextColour(12);
  printer.Print(machine, kDate, kClock, 17);
  machine.textScreen().SetTextColour(platform::kGraphicsTextForeground);
  printer.Print(machine, kDate, kClock, 17);
  EXPECT_TRUE(machine.raster().frame() == PrintedOnce());
}

TEST(CaptionPrinter, AShorterCaptionLeavesNothingOfTheLongerOne) {
  testing::ScriptedHost host;
  platform::Machine machine{host};
  machine.ShowGraphicsScreen();
  CaptionPrinter printer;
  printer.Print(machine, "December 26, 19955", kClock, 17);
  printer.Print(machine, kDate, kClock, 17);
  EXPECT_TRUE(machine.raster().frame() == PrintedOnce());
}

// A run of captions, some with a pixel set on them in between, leaves after each the same
// screen, text and cursor as blanking the rows by the last widths and printing in full.
TEST(CaptionPrinter, EveryCaptionOfARunLeavesWhatPrintingItInFullLeaves) {
  struct Caption {
    const char* date;
    const char* clock;
    float x = -1, y = -1;  // a pixel set before it, if any
  };
  const Caption run[] = {
      {kDate, "00 h  01 m  00 s"},
      {kDate, "00 h  02 m  00 s"},
      {kDate, "00 h  02 m  01 s", 100, 40},  // on the clock's seconds
      {kDate, "00 h  59 m  59 s"},
      {kDate, "01 h  00 m  00 s", 10, 20},  // on the date
      {"January 10, 2000", "23 h  00 m  00 s"},
      {"December 26, 19955", "23 h  00 m  00 s"},  // longer than the date blank
      {"December 26, 19956", "23 h  00 m  00 s"},  // only the row's last cell changes
      {kDate, "0 h"},                              // shorter: the rest is blanked
      {kDate, "00 h  00 m  00 s", 44, 5},          // on "Epoch"
      {kDate, "00 h  00 m  00 s"},
  };
  testing::ScriptedHost host, referenceHost;
  platform::Machine machine{host}, reference{referenceHost};
  machine.ShowGraphicsScreen();
  reference.ShowGraphicsScreen();
  CaptionPrinter printer;
  std::size_t dateWidth = 0, clockWidth = 0;
  const std::string blanks(80, ' ');
  for (const Caption& c : run) {
    SCOPED_TRACE(std::string(c.date) + " " + c.clock);
    if (c.x >= 0) {
      machine.raster().SetPoint(c.x, c.y, 12);
      reference.raster().SetPoint(c.x, c.y, 12);
    }
    printer.Print(machine, c.date, c.clock, 17);
    reference.textScreen().Locate(1, 6);
    reference.textScreen().Print("Epoch");
    reference.textScreen().Locate(2, 1);
    reference.textScreen().Print(
        std::string_view(blanks).substr(0, std::max<std::size_t>(dateWidth, 17)));
    reference.textScreen().Locate(2, 1);
    reference.textScreen().Print(c.date);
    if (clockWidth > 0) {
      reference.textScreen().Locate(3, 1);
      reference.textScreen().Print(std::string_view(blanks).substr(0, clockWidth));
    }
    reference.textScreen().Locate(3, 1);
    reference.textScreen().Print(c.clock);
    dateWidth = std::string_view(c.date).size();
    clockWidth = std::string_view(c.clock).size();
    EXPECT_TRUE(machine.textScreen().text() == reference.textScreen().text());
    EXPECT_TRUE(machine.raster().frame() == reference.raster().frame());
    EXPECT_EQ(machine.textScreen().cursorRow(), reference.textScreen().cursorRow());
    EXPECT_EQ(machine.textScreen().cursorColumn(), reference.textScreen().cursorColumn());
  }
}

}  // namespace
}  // namespace orbigon::app
