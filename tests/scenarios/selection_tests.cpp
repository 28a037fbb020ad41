// Whole selections through the real program: from the title screen to the closing
// question, and the ways a selection ends the program.
#include <gtest/gtest.h>

#include <string>

#include "scenario.hpp"

namespace orbigon::scenarios {
namespace {

// The title key, nine answers, the viewpoint, and the key after the finished picture.
std::string Selection(const std::string& date, const std::string& file,
                      const std::string& viewpoint = "0\n0\n") {
  return "k" + std::string("n\n") + date + "\n0,0,0\n0\n60\n10\n1\n" + file + "\nn\n" + viewpoint +
         "k";
}

TEST(Selection, ClosingQuestionNEndsWithoutAMessageAndYStartsAgain) {
  Scenario scenario;
  scenario.WithFile("EMPTY.DAT", kNoSatellites);
  const RunResult once = scenario.Run(Selection("1,1,2000", "empty.dat") + "n\n");
  EXPECT_EQ(once.exitStatus, 0) << once.standardError;
  EXPECT_EQ(once.standardError, "");
  ASSERT_GE(once.snapshots.size(), 2u);
  const Snapshot& closing = once.snapshots[once.snapshots.size() - 2];
  EXPECT_EQ(closing.Row(5), "Another selection ( y = yes, n = no )");
  EXPECT_EQ(closing.Row(6), "?");

  // "yes" is refused on a cleared screen; "y" brings back the title screen.
  const RunResult twice = scenario.Run(Selection("1,1,2000", "empty.dat") + "yes\ny\n");
  EXPECT_EQ(twice.exitStatus, 3);
  const Snapshot& last = twice.snapshots[twice.snapshots.size() - 2];
  EXPECT_EQ(last.Row(5), std::string(31, ' ') + "Program ORBIGON");
  EXPECT_EQ(last.Row(25), std::string(24, ' ') + "< press any key to continue >");
  const Snapshot& refused = twice.snapshots[twice.snapshots.size() - 3];
  EXPECT_EQ(refused.Row(5), "Another selection ( y = yes, n = no )");
  EXPECT_EQ(refused.Row(6), "?");
}

TEST(Selection, DateDroppedByTheCalendarReformStopsAfterTheNinthQuestion) {
  const RunResult run = Scenario().Run(Selection("10,10,1582", "empty.dat"));
  EXPECT_EQ(run.exitStatus, 1);
  ASSERT_FALSE(run.snapshots.empty());
  const Snapshot& end = run.snapshots.back();
  EXPECT_EQ(end.Row(5), std::string(25, ' ') + "This date does not exist!!");
  EXPECT_EQ(end.Row(6).rfind("STOP", 0), 0u) << end.Row(6);
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(end.Row(row), "");
  EXPECT_NE(run.standardError.find("STOP"), std::string::npos);
}

TEST(Selection, MissingElementsFileEndsWithFileNotFound) {
  const RunResult run = Scenario().Run(Selection("1,1,2000", "none.dat"));
  EXPECT_EQ(run.exitStatus, 1);
  ASSERT_FALSE(run.snapshots.empty());
  bool shown = false;
  for (const std::string& row : run.snapshots.back().rows) shown |= row == "File not found";
  EXPECT_TRUE(shown);
  EXPECT_NE(run.standardError.find("File not found"), std::string::npos);
}

TEST(Selection, AFileNameIsFoundThroughFoldersOfAnyCase) {
  // The dialogue upper-cases the name; the folders and the file are in lower case.
  Scenario scenario;
  scenario.WithFile("sat/data/empty.dat", kNoSatellites);
  const RunResult relative = scenario.Run(Selection("1,1,2000", "sat/data/empty.dat") + "n\n");
  EXPECT_EQ(relative.exitStatus, 0) << relative.standardError;
  const RunResult absolute = scenario.Run(
      Selection("1,1,2000", (scenario.directory() / "sat/data/empty.dat").string()) + "n\n");
  EXPECT_EQ(absolute.exitStatus, 0) << absolute.standardError;
}

TEST(Selection, LongitudeAskedAgainInPlaceShowsOnlyWhatIsTyped) {
  Scenario scenario;
  scenario.WithFile("EMPTY.DAT", kNoSatellites);
  const RunResult run = scenario.Run(Selection("1,1,2000", "empty.dat", "10\nx\n36000\n5\n"));
  // The waits: latitude, longitude, "x" answered by "Redo from start", then 36000, which
  // is refused: the repeat shows neither.
  ASSERT_GE(run.snapshots.size(), 14u);
  const Snapshot& again = run.snapshots[13];
  EXPECT_EQ(again.Row(10), "Please input the viewpoint east longitude (degrees)");
  EXPECT_EQ(again.Row(12), "?");
  for (int row = 13; row <= 25; ++row) EXPECT_EQ(again.Row(row), "") << "row " << row;
}

TEST(Selection, ViewpointCaptionStandsInTheTopRightCorner) {
  Scenario scenario;
  scenario.WithFile("EMPTY.DAT", kNoSatellites);
  const RunResult run = scenario.Run(Selection("1,1,2000", "empty.dat", "-33.5\n250\n") + "n\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  // The finished picture is the wait before the closing question.
  ASSERT_GE(run.snapshots.size(), 3u);
  const Snapshot& picture = run.snapshots[run.snapshots.size() - 3];
  ASSERT_EQ(picture.rows.size(), 30u);
  EXPECT_EQ(picture.At(1, 65), "Viewpoint");
  EXPECT_EQ(picture.At(2, 61), "Latitude   33.50\u00b0 S");
  EXPECT_EQ(picture.At(3, 61), "Longitude 110.00\u00b0 W");
}

}  // namespace
}  // namespace orbigon::scenarios
