// The selection dialogue as a user meets it: the real program, headless, answering from a
// key script, checked through the screen snapshots taken at every wait for input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "scenario.hpp"

namespace orbigon::scenarios {
namespace {

std::string Spaces(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

TEST(Dialogue, TitleScreenAndQuestionsStandAtTheirRowsAndColumns) {
  // The script ends at the ninth question, so the program exits with status 3 there.
  const RunResult run =
      Scenario().Run("k" + std::string("y\n6,15,1995\n23,50,0\n0\n60\n10\n2\nsat.dat\n"));
  EXPECT_EQ(run.exitStatus, 3);
  ASSERT_EQ(run.snapshots.size(), 11u);  // the title, nine question waits, the end

  const Snapshot& title = run.snapshots[0];
  EXPECT_EQ(title.Row(5), Spaces(31) + "Program ORBIGON");
  EXPECT_EQ(title.Row(7), Spaces(19) + "3D Graphics Display of Satellite Orbits");
  const std::string notice = title.Row(9);
  const std::size_t start = notice.find_first_not_of(' ');
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(static_cast<int>(start) + 1, (80 - static_cast<int>(notice.size() - start)) / 2);
  EXPECT_EQ(title.Row(25), Spaces(24) + "< press any key to continue >");

  // The four question screens as they stand when their last question waits: question 1
  // alone; questions 2 and 3; 4, 5 and 6; 7, 8 and 9. Rows not listed are blank.
  struct Screen {
    int snapshot;
    std::vector<std::pair<int, std::string>> rows;
  };
  const Screen screens[] = {
      {1, {{5, "Would you like to display a world map (y = yes, n = no)"}, {6, "?"}}},
      {3,
       {{5, "Please input the epoch calendar date"},
        {6, "(month [1 - 12], day [1 - 31], year [YYYY])"},
        {7, "? 6,15,1995"},
        {10, "Please input the epoch Universal Time"},
        {11, "(hours [0 - 24], minutes [0 - 60], seconds [0 - 60])"},
        {12, "?"}}},
      {6,
       {{5, "Please input the initial plot display time (minutes)"},
        {6, "? 0"},
        {9, "Please input the final plot display time (minutes)"},
        {10, "(final time must be greater than initial time)"},
        {11, "? 60"},
        {14, "Please input the plot display step size (minutes)"},
        {15, "?"}}},
      {9,
       {{5, "Please input the zoom factor (zoom > 0)"},
        {6, "(try zoom = 1; larger zoom factor gives larger field of view)"},
        {7, "? 2"},
        {10, "Please input the orbital elements data file name"},
        {11, "(be sure to include the file name extension)"},
        {12, "? sat.dat"},
        {15, "Would you like to single step the screen displays (y = yes, n = no)"},
        {16, "(press the Enter key to advance the display or the X key to exit)"},
        {17, "?"}}},
  };
  for (const Screen& screen : screens) {
    const Snapshot& shown = run.snapshots[static_cast<std::size_t>(screen.snapshot)];
    ASSERT_EQ(shown.rows.size(), 25u);
    for (int row = 1; row <= 25; ++row) {
      std::string expected;
      for (const auto& [r, text] : screen.rows) {
        if (r == row) expected = text;
      }
      EXPECT_EQ(shown.Row(row), expected) << "snapshot " << screen.snapshot << ", row " << row;
    }
  }
}

// A refused answer brings its question back, on a cleared screen or in place, without a
// message, and the accepted answer is taken: the next question follows. Each case
// replaces one answer by a refused one (possibly after malformed lines that the line
// input answers with "Redo from start") followed by an accepted one.
struct Refusal {
  const char* name;
  int question;          // 1..9
  std::string refused;   // typed first: lines, the last of which is refused
  std::string accepted;  // typed next
  bool cleared;          // the screen was cleared before the question returned
  int firstRow;          // where the question's first line stands
  const char* firstLine;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.name;
}

// What shows once question q's answer is taken: the next question, or after the ninth
// the display run's message for the missing elements file.
constexpr const char* kAfterQuestion[] = {
    "",
    "Please input the epoch calendar date",
    "Please input the epoch Universal Time",
    "Please input the initial plot display time (minutes)",
    "Please input the final plot display time (minutes)",
    "Please input the plot display step size (minutes)",
    "Please input the zoom factor (zoom > 0)",
    "Please input the orbital elements data file name",
    "Would you like to single step the screen displays (y = yes, n = no)",
    "File not found",
};

bool Shows(const Snapshot& snapshot, const std::string& text) {
  for (const std::string& row : snapshot.rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, QuestionReturnsAsItsScreenDemandsAndTheAcceptedAnswerIsTaken) {
  const Refusal& r = GetParam();
  SelectionAnswers answers;
  answers.file = "none.dat";
  std::string* fields[] = {&answers.worldMap, &answers.date,  &answers.time,
                           &answers.initial,  &answers.final, &answers.step,
                           &answers.zoom,     &answers.file,  &answers.singleStep};
  *fields[r.question - 1] = r.refused + "\n" + r.accepted;
  // Stop the script right after the accepted answer: the next wait exhausts it.
  std::string keys = "k";
  for (int q = 0; q < r.question; ++q) keys += *fields[q] + "\n";
  const RunResult run = Scenario().Run(keys);
  // After question 9 the display run looks for the (missing) elements file.
  EXPECT_EQ(run.exitStatus, r.question < 9 ? 3 : 1);
  // Snapshot 1 is the title; question q's first wait is snapshot q + 1, each malformed
  // line adds a wait, then comes the repeat, then what follows the accepted answer.
  const auto redos = static_cast<std::size_t>(std::count(r.refused.begin(), r.refused.end(), '\n'));
  const std::size_t repeat = static_cast<std::size_t>(r.question) + 1 + redos;
  ASSERT_GE(run.snapshots.size(), repeat + 2);
  const Snapshot& first = run.snapshots[static_cast<std::size_t>(r.question)];
  const Snapshot& again = run.snapshots[repeat];
  EXPECT_EQ(again.Row(r.firstRow), r.firstLine);
  EXPECT_EQ(first.Row(r.firstRow), r.firstLine);
  // No message anywhere, and nothing of the refused answer: the rows above the question
  // are as they were (or blank on a cleared screen), the answer row shows only the prompt
  // and everything below it is blank.
  int answerRow = r.firstRow + 1;
  while (answerRow < 25 && first.Row(answerRow) != "?") ++answerRow;
  for (int row = 1; row <= 25; ++row) {
    if (row < r.firstRow) {
      EXPECT_EQ(again.Row(row), r.cleared ? "" : first.Row(row)) << "row " << row;
    } else if (row == answerRow) {
      EXPECT_EQ(again.Row(row), "?");
    } else if (row > answerRow) {
      EXPECT_EQ(again.Row(row), "") << "row " << row;
    }
  }
  EXPECT_TRUE(Shows(run.snapshots.back(), kAfterQuestion[r.question]))
      << "the accepted answer " << r.accepted << " was not taken";
}

INSTANTIATE_TEST_SUITE_P(
    Dialogue, Refusals,
    ::testing::Values(
        Refusal{"WorldMapWord", 1, "yes", "y", true, 5,
                "Would you like to display a world map (y = yes, n = no)"},
        Refusal{"WorldMapEmpty", 1, "", "N", true, 5,
                "Would you like to display a world map (y = yes, n = no)"},
        Refusal{"MonthBelowOne", 2, "0.99,1,2000", "12.4,31,-44", true, 5,
                "Please input the epoch calendar date"},
        Refusal{"MonthAboveTwelve", 2, "12.6,1,2000", "1,1,2000", true, 5,
                "Please input the epoch calendar date"},
        Refusal{"MonthRoundingToThirteen", 2, "12.5,1,2000", "12.49,1,2000", true, 5,
                "Please input the epoch calendar date"},
        Refusal{"DayAboveThirtyOne", 2, "2,31.5,2000", "2,31,2000", true, 5,
                "Please input the epoch calendar date"},
        Refusal{"HoursAbove24", 3, "24.1,0,0", "24,60,60", false, 10,
                "Please input the epoch Universal Time"},
        Refusal{"NegativeSeconds", 3, "0,0,-1", "0,0,0", false, 10,
                "Please input the epoch Universal Time"},
        Refusal{"NegativeInitialTime", 4, "-0.5", "0", true, 5,
                "Please input the initial plot display time (minutes)"},
        Refusal{"InitialTimeBeyondSeconds", 4, "1E308", "0", true, 5,
                "Please input the initial plot display time (minutes)"},
        Refusal{"FinalEqualsInitial", 5, "0", "60", false, 9,
                "Please input the final plot display time (minutes)"},
        Refusal{"LongAnswerOverwritten", 5, "-100000", "5", false, 9,
                "Please input the final plot display time (minutes)"},
        Refusal{"FinalTimeBeyondSeconds", 5, "1E308", "60", false, 9,
                "Please input the final plot display time (minutes)"},
        Refusal{"ZeroStep", 6, "0", "10", false, 14,
                "Please input the plot display step size (minutes)"},
        Refusal{"StepAfterRedoFromStart", 6, "abc\n0", "2", false, 14,
                "Please input the plot display step size (minutes)"},
        Refusal{"StepBeyondSeconds", 6, "1D308", "10", false, 14,
                "Please input the plot display step size (minutes)"},
        Refusal{"ZeroZoom", 7, "0", "0.25", true, 5, "Please input the zoom factor (zoom > 0)"},
        Refusal{"ZoomBelowSinglePrecision", 7, "1E-50", "1E-30", true, 5,
                "Please input the zoom factor (zoom > 0)"},
        Refusal{"ZoomAboveSinglePrecision", 7, "1E39", "1E30", true, 5,
                "Please input the zoom factor (zoom > 0)"},
        Refusal{"EmptyFileName", 8, "", "a.dat", false, 10,
                "Please input the orbital elements data file name"},
        Refusal{"SingleStepWord", 9, "no", "n", false, 15,
                "Would you like to single step the screen displays (y = yes, n = no)"}),
    [](const ::testing::TestParamInfo<Refusal>& c) { return std::string(c.param.name); });

TEST(Dialogue, MalformedLineIsRefusedByTheLineInputWithRedoFromStart) {
  // Too few numbers, then a non-number, then a good line.
  const RunResult run = Scenario().Run("kn\n1,2\nabc,1,2000\n1,1,2000\n");
  EXPECT_EQ(run.exitStatus, 3);
  ASSERT_GE(run.snapshots.size(), 6u);
  // Question 2 is printed once; the line input asks again below it.
  const Snapshot& third = run.snapshots[4];
  EXPECT_EQ(third.Row(5), "Please input the epoch calendar date");
  EXPECT_EQ(third.Row(7), "? 1,2");
  EXPECT_EQ(third.Row(8), "Redo from start");
  EXPECT_EQ(third.Row(9), "? abc,1,2000");
  EXPECT_EQ(third.Row(10), "Redo from start");
  EXPECT_EQ(third.Row(11), "?");
  // The accepted date moves on to question 3 on the same screen.
  EXPECT_EQ(run.snapshots[5].Row(10), "Please input the epoch Universal Time");
}

TEST(Dialogue, KeyScriptRunningOutExitsWithStatusThreeAfterTheWaitsSnapshot) {
  const RunResult run = Scenario().Run("");
  EXPECT_EQ(run.exitStatus, 3);
  ASSERT_FALSE(run.snapshots.empty());
  EXPECT_EQ(run.snapshots[0].Row(5), Spaces(31) + "Program ORBIGON");
}

}  // namespace
}  // namespace orbigon::scenarios
