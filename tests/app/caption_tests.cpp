// The picture's caption printed again: what it leaves on the screen is the same whether the
// printer skips an unchanged caption or not.
#include "app/caption.hpp"

#include <gtest/gtest.h>

#include <string>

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
  return machine.frame();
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
    machine.SetPoint(c.x, c.y, 12);
    printer.Print(machine, kDate, kClock, 17);
    platform::FrameBuffer expected = once;
    if (c.y >= 48)
      expected[static_cast<std::size_t>(c.y) * 640 + static_cast<std::size_t>(c.x)] = 12;
    EXPECT_TRUE(machine.frame() == expected) << c.where;
    EXPECT_EQ(machine.cursorRow(), 3) << c.where;
    EXPECT_EQ(machine.cursorColumn(), 17) << c.where;
  }
}

TEST(CaptionPrinter, TheSameCaptionAgainPutsTheCursorBehindTheClock) {
  testing::ScriptedHost host;
  platform::Machine machine{host};
  machine.ShowGraphicsScreen();
  CaptionPrinter printer;
  printer.Print(machine, kDate, kClock, 17);
  machine.Locate(10, 30);
  printer.Print(machine, kDate, kClock, 17);
  EXPECT_EQ(machine.cursorRow(), 3);
  EXPECT_EQ(machine.cursorColumn(), 17);
  EXPECT_TRUE(machine.frame() == PrintedOnce());
}

TEST(CaptionPrinter, TheSameCaptionAgainInAnotherColourIsPrintedInIt) {
  testing::ScriptedHost host;
  platform::Machine machine{host};
  machine.ShowGraphicsScreen();
  CaptionPrinter printer;
  machine.SetTextColour(12);
  printer.Print(machine, kDate, kClock, 17);
  machine.SetTextColour(platform::kGraphicsTextForeground);
  printer.Print(machine, kDate, kClock, 17);
  EXPECT_TRUE(machine.frame() == PrintedOnce());
}

TEST(CaptionPrinter, AShorterCaptionLeavesNothingOfTheLongerOne) {
  testing::ScriptedHost host;
  platform::Machine machine{host};
  machine.ShowGraphicsScreen();
  CaptionPrinter printer;
  printer.Print(machine, "December 26, 19955", kClock, 17);
  printer.Print(machine, kDate, kClock, 17);
  EXPECT_TRUE(machine.frame() == PrintedOnce());
}

}  // namespace
}  // namespace orbigon::app
