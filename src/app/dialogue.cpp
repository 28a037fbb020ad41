#include "app/dialogue.hpp"

#include <cmath>
#include <functional>
#include <initializer_list>

#include "app/display_run.hpp"
#include "display/globe.hpp"
#include "platform/text.hpp"
#include "time/captions.hpp"

namespace orbigon::app {
namespace {

using platform::Machine;

// How a question is laid out: whether the screen is cleared first (also when it is asked
// again), its first row, and its lines of text.
struct Question {
  bool clearFirst;
  int firstRow;
  std::initializer_list<std::string_view> lines;
};

void ShowQuestion(Machine& machine, const Question& question) {
  if (question.clearFirst) machine.ClearScreen();
  machine.Locate(question.firstRow, 1);
  for (std::string_view line : question.lines) machine.PrintLine(line);
}

// Asks `question` until `readAndAccept` reads an answer it accepts. A refused answer
// prints nothing: the question is simply shown again. Asked again in place, the rows of
// the old answer (and of any "Redo from start") are blanked first, so that the row shows
// only what is typed now.
void AskUntilAccepted(Machine& machine, const Question& question,
                      const std::function<bool()>& readAndAccept) {
  ShowQuestion(machine, question);
  while (!readAndAccept()) {
    if (!question.clearFirst) {
      machine.BlankRows(question.firstRow + static_cast<int>(question.lines.size()),
                        machine.rows());
    }
    ShowQuestion(machine, question);
  }
}

// A time typed in minutes, in seconds; usable only when that is finite (1E308 minutes
// are not).
bool FiniteSeconds(double minutes) {
  return std::isfinite(60 * minutes);
}

// The display window's half-height goes to the graphics screen as a single-precision
// real, so a zoom that rounds to zero or overflows there cannot be drawn.
bool UsableZoom(double zoom) {
  const auto single = static_cast<float>(zoom);
  return zoom > 0 && single > 0 && std::isfinite(single);
}

// A yes/no answer: upper-cased, then exactly "Y" or exactly "N".
bool AskYesNo(Machine& machine, const Question& question) {
  bool yes = false;
  AskUntilAccepted(machine, question, [&] {
    const std::string answer = platform::UpperCase(machine.InputText());
    yes = answer == "Y";
    return yes || answer == "N";
  });
  return yes;
}

double AskNumber(Machine& machine, const Question& question,
                 const std::function<bool(double)>& accept) {
  double value = 0;
  AskUntilAccepted(machine, question, [&] {
    value = machine.InputNumber();
    return accept(value);
  });
  return value;
}

void ShowTitleScreen(Machine& machine) {
  constexpr std::string_view kTitle = "Program ORBIGON";
  constexpr std::string_view kSubtitle = "3D Graphics Display of Satellite Orbits";
  machine.ClearScreen();
  const std::pair<int, std::string_view> lines[] = {
      {5, kTitle}, {7, kSubtitle}, {9, kMakersNotice}};
  for (const auto& [row, text] : lines) {
    machine.Locate(row, 1);
    machine.MoveToColumn(CentredColumn(static_cast<int>(text.size())));
    machine.PrintLine(text);
  }
  PressAnyKey(machine);
}

bool AskAnotherSelection(Machine& machine) {
  return AskYesNo(machine, {true, 5, {"Another selection ( y = yes, n = no )"}});
}

}  // namespace

void PressAnyKey(Machine& machine) {
  constexpr std::string_view kPrompt = "< press any key to continue >";
  machine.Locate(25, 1);
  machine.MoveToColumn(CentredColumn(static_cast<int>(kPrompt.size())));
  machine.Print(kPrompt);
  machine.WaitKey();
}

void AskSelectionQuestions(Program& program) {
  Machine& machine = program.machine;
  SelectionSettings& s = program.settings;

  s.worldMap =
      AskYesNo(machine, {true, 5, {"Would you like to display a world map (y = yes, n = no)"}});

  AskUntilAccepted(
      machine,
      {true,
       5,
       {"Please input the epoch calendar date", "(month [1 - 12], day [1 - 31], year [YYYY])"}},
      [&] {
        const auto [month, day, year] = machine.InputNumbers3();
        s.epochMonth = month;
        s.epochDay = day;
        s.epochYear = year;
        // The month is rounded to name it, so any month that rounds to 1..12 is taken.
        return 1 <= month && month < 12.5 && 1 <= day && day <= 31;
      });

  AskUntilAccepted(machine,
                   {false,
                    10,
                    {"Please input the epoch Universal Time",
                     "(hours [0 - 24], minutes [0 - 60], seconds [0 - 60])"}},
                   [&] {
                     const auto [hours, minutes, seconds] = machine.InputNumbers3();
                     s.utHours = hours;
                     s.utMinutes = minutes;
                     s.utSeconds = seconds;
                     return 0 <= hours && hours <= 24 && 0 <= minutes && minutes <= 60 &&
                            0 <= seconds && seconds <= 60;
                   });

  // Times are typed in minutes and tested in seconds.
  s.initialTime =
      60 * AskNumber(machine, {true, 5, {"Please input the initial plot display time (minutes)"}},
                     [](double minutes) { return FiniteSeconds(minutes) && 60 * minutes >= 0; });
  s.finalTime = 60 * AskNumber(machine,
                               {false,
                                9,
                                {"Please input the final plot display time (minutes)",
                                 "(final time must be greater than initial time)"}},
                               [&](double minutes) {
                                 return FiniteSeconds(minutes) && 60 * minutes > s.initialTime;
                               });
  s.stepTime =
      60 * AskNumber(machine, {false, 14, {"Please input the plot display step size (minutes)"}},
                     [](double minutes) { return FiniteSeconds(minutes) && 60 * minutes > 0; });

  s.zoom = AskNumber(machine,
                     {true,
                      5,
                      {"Please input the zoom factor (zoom > 0)",
                       "(try zoom = 1; larger zoom factor gives larger field of view)"}},
                     UsableZoom);

  AskUntilAccepted(machine,
                   {false,
                    10,
                    {"Please input the orbital elements data file name",
                     "(be sure to include the file name extension)"}},
                   [&] {
                     s.elementsFileName = platform::UpperCase(machine.InputText());
                     return !s.elementsFileName.empty();
                   });

  s.singleStep =
      AskYesNo(machine, {false,
                         15,
                         {"Would you like to single step the screen displays (y = yes, n = no)",
                          "(press the Enter key to advance the display or the X key to exit)"}});
}

bool RunSelection(Program& program) {
  ShowTitleScreen(program.machine);
  AskSelectionQuestions(program);
  RunSelectionDisplay(program);
  return AskAnotherSelection(program.machine);
}

void StartUp(Program& program) {
  program.colours = display::GlobeColours{.gridColour = 8, .outlineColour = 7};
  program.monthNames = time::StandardMonthNames();
  program.templates = display::BuildTemplates();
  while (RunSelection(program)) {
  }
  program.machine.End();
}

}  // namespace orbigon::app
