// End, Stop and the fatal error path.
#include <gtest/gtest.h>

#include <string>

#include "fake_host.hpp"
#include "platform/machine.hpp"

namespace orbigon::platform {
namespace {

using testing::FakeHost;
using testing::TextRow;

TEST(Ending, FatalPrintsItsMessageOnANewLine) {
  FakeHost host;
  Machine machine{host};
  machine.Locate(3, 1);
  machine.Print("half a line");
  EXPECT_TRUE(testing::EndsWithFatal(
      host, machine, [&] { machine.Fatal("Input past end of file"); }, "Input past end of file"));
  EXPECT_EQ(TextRow(machine, 3), "half a line");
  EXPECT_EQ(TextRow(machine, 4), "Input past end of file");
}

TEST(Ending, AFatalMessageQuotingAFileShowsItsCharactersInTheCodePage) {
  FakeHost host;
  Machine machine{host};
  machine.Locate(5, 1);
  try {
    // UTF-8 as the readers pass names on: a letter the code page has, one it has not,
    // a control character and a byte that is not UTF-8.
    machine.Fatal("Satellite 1 (\xC3\x84\xE2\x82\xAC\x1B\xFF): no");
  } catch (const ProgramEnd&) {
  }
  EXPECT_EQ(TextRow(machine, 5), std::string("Satellite 1 (\x8E") + "???" + "): no");
}

TEST(Ending, FatalAtTheStartOfARowUsesThatRow) {
  FakeHost host;
  Machine machine{host};
  machine.Locate(7, 1);
  EXPECT_TRUE(testing::EndsWithFatal(
      host, machine, [&] { machine.Fatal("File not found"); }, "File not found"));
  EXPECT_EQ(TextRow(machine, 7), "File not found");
}

TEST(Ending, FatalOnAFullLastRowScrolls) {
  FakeHost host;
  Machine machine{host};
  machine.Locate(25, 1);
  machine.Print(std::string(80, '-'));
  EXPECT_TRUE(testing::EndsWithFatal(
      host, machine, [&] { machine.Fatal("Overflow"); }, "Overflow"));
  EXPECT_EQ(TextRow(machine, 23), std::string(80, '-'));
  EXPECT_EQ(TextRow(machine, 24), "Overflow");
}

TEST(Ending, ALongFatalMessageWraps) {
  FakeHost host;
  Machine machine{host};
  const std::string message(100, 'm');
  try {
    machine.Fatal(message);
    FAIL() << "Fatal returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitFatal);
    EXPECT_EQ(end.message, message);
  }
  EXPECT_EQ(TextRow(machine, 1), std::string(80, 'm'));
  EXPECT_EQ(TextRow(machine, 2), std::string(20, 'm'));
}

TEST(Ending, ALongFatalMessageBreaksBetweenWords) {
  FakeHost host;
  Machine machine{host};
  // 79 characters, then a word that would cross column 80, a blank at column 81 after a
  // row's worth of one word, and a word that fits no row.
  const std::string first =
      "--objects: /home/ann/sats/stations-today.tle: 'cosmos' matches 12 element sets:";
  const std::string message =
      first + " COSMOS 2251 DEB, " + std::string(80, 'x') + " " + std::string(85, 'y') + " z";
  try {
    machine.Fatal(message);
    FAIL() << "Fatal returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.message, message);  // standard error has it on one line
  }
  EXPECT_EQ(TextRow(machine, 1), first);
  EXPECT_EQ(TextRow(machine, 2), "COSMOS 2251 DEB,");
  EXPECT_EQ(TextRow(machine, 3), std::string(80, 'x'));
  EXPECT_EQ(TextRow(machine, 4), std::string(80, 'y'));
  EXPECT_EQ(TextRow(machine, 5), "yyyyy z");
  EXPECT_EQ(machine.cursorRow(), 6);
}

TEST(Ending, FatalOnTheGraphicsScreenShowsTheMessageThere) {
  FakeHost host;
  Machine machine{host};
  machine.ShowGraphicsScreen();
  machine.Locate(1, 1);
  machine.Print("12:00:00");
  EXPECT_TRUE(testing::EndsWithFatal(
      host, machine, [&] { machine.SetWindow(1, 1, 1, 2); }, "Illegal function call"));
  EXPECT_EQ(machine.mode(), ScreenMode::Graphics);
  EXPECT_EQ(TextRow(machine, 2), "Illegal function call");
}

TEST(Ending, StopPrintsTheStopNoticeWithStatusOne) {
  FakeHost host;
  Machine machine{host};
  machine.Print("x");
  EXPECT_TRUE(testing::EndsWithFatal(
      host, machine, [&] { machine.Stop(); }, "STOP - Program terminated"));
}

TEST(Ending, EndIsSilentWithStatusZero) {
  FakeHost host;
  Machine machine{host};
  machine.Locate(5, 1);
  try {
    machine.End();
    FAIL() << "End returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kExitNormal);
    EXPECT_EQ(end.message, "");
  }
  for (int row = 1; row <= kTextRows; ++row) EXPECT_EQ(TextRow(machine, row), "");
}

}  // namespace
}  // namespace orbigon::platform
