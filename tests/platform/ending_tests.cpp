// End, Stop and the fatal error path.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fake_host.hpp"
#include "platform/machine.hpp"

namespace orbigon::platform {
namespace {

using testing::FakeHost;
using testing::TextRow;

// Where a fatal message lands on the text screen: on a new line, on the cursor's row when
// it is at the row's start, scrolling a full last row, wrapped at 80 columns between words
// (a word longer than a row cut), and in the code page's characters; standard error gets
// the message as it was given, on one line, with status 1.
TEST(Ending, AFatalMessageLandsOnTheScreenWhereItShould) {
  // 79 characters, then a word that would cross column 80, a blank at column 81 after a
  // row's worth of one word, and a word that fits no row.
  const std::string first =
      "--objects: /home/ann/sats/stations-today.tle: 'cosmos' matches 12 element sets:";
  struct Case {
    const char* what;
    int row;             // where the cursor stands
    std::string before;  // printed there first
    std::string message;
    std::vector<std::pair<int, std::string>> rows;  // the rows that show it afterwards
    int cursorRow;                                  // where the cursor ends
  };
  const Case cases[] = {
      {"after half a line, on the next",
       3,
       "half a line",
       "Input past end of file",
       {{3, "half a line"}, {4, "Input past end of file"}},
       5},
      {"at the start of a row, on that row", 7, "", "File not found", {{7, "File not found"}}, 8},
      {"after a full last row, scrolled",
       25,
       std::string(80, '-'),
       "Overflow",
       {{23, std::string(80, '-')}, {24, "Overflow"}},
       25},
      {"longer than a row, wrapped",
       1,
       "",
       std::string(100, 'm'),
       {{1, std::string(80, 'm')}, {2, std::string(20, 'm')}},
       3},
      {"longer than a row, broken between words",
       1,
       "",
       first + " COSMOS 2251 DEB, " + std::string(80, 'x') + " " + std::string(85, 'y') + " z",
       {{1, first},
        {2, "COSMOS 2251 DEB,"},
        {3, std::string(80, 'x')},
        {4, std::string(80, 'y')},
        {5, "yyyyy z"}},
       6},
      // UTF-8 as the readers pass names on: a letter the code page has, one it has not, a
      // control character and a byte that is not UTF-8.
      {"quoting a name, in the code page",
       5,
       "",
       "Satellite 1 (\xC3\x84\xE2\x82\xAC\x1B\xFF): no",
       {{5, std::string("Satellite 1 (\x8E") + "???" + "): no"}},
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    Machine machine{host};
    machine.textScreen().Locate(c.row, 1);
    machine.textScreen().Print(c.before);
    int status = -1;
    try {
      machine.Fatal(c.message);
      ADD_FAILURE() << "Fatal returned";
    } catch (const ProgramEnd& end) {
      status = end.status;
      EXPECT_EQ(end.message, c.message);
    }
    EXPECT_EQ(status, kExitFatal);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(TextRow(machine, row), text) << "row " << row;
    EXPECT_EQ(machine.textScreen().cursorRow(), c.cursorRow);
  }
}

TEST(Ending, FatalOnTheGraphicsScreenShowsTheMessageThere) {
  FakeHost host;
  Machine machine{host};
  machine.ShowGraphicsScreen();
  machine.textScreen().Locate(1, 1);
  machine.textScreen().Print("12:00:00");
  EXPECT_TRUE(testing::EndsWithFatal(
      host, machine, [&] { machine.raster().SetWindow(1, 1, 1, 2); }, "Illegal function call"));
  EXPECT_EQ(machine.mode(), ScreenMode::Graphics);
  EXPECT_EQ(TextRow(machine, 2), "Illegal function call");
}

TEST(Ending, StopPrintsTheStopNoticeWithStatusOne) {
  FakeHost host;
  Machine machine{host};
  machine.textScreen().Print("x");
  EXPECT_TRUE(testing::EndsWithFatal(
      host, machine, [&] { machine.Stop(); }, "STOP - Program terminated"));
}

TEST(Ending, EndIsSilentWithStatusZero) {
  FakeHost host;
  Machine machine{host};
  machine.textScreen().Locate(5, 1);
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
