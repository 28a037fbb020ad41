#include "app/dialogue.hpp"

#include <chrono>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "app/display_run.hpp"
#include "app/gp_satellites.hpp"
#include "app/selection_defaults.hpp"
#include "app/world_map.hpp"
#include "display/globe.hpp"
#include "platform/question.hpp"
#include "platform/sequential_file.hpp"
#include "platform/text.hpp"
#include "time/captions.hpp"

namespace orbigon::app {
namespace {

using platform::Machine;

using platform::AskUntilAccepted;
using platform::Question;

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
bool AskYesNo(Machine& machine, const Question& question,
              const std::optional<std::string>& typed = std::nullopt) {
  bool yes = false;
  AskUntilAccepted(
      machine, question,
      [&] {
        const std::string answer = platform::UpperCase(machine.InputText());
        yes = answer == "Y";
        return yes || answer == "N";
      },
      typed);
  return yes;
}

double AskNumber(Machine& machine, const Question& question,
                 const std::function<bool(double)>& accept,
                 const std::optional<std::string>& typed = std::nullopt) {
  double value = 0;
  AskUntilAccepted(
      machine, question,
      [&] {
        value = machine.InputNumber();
        return accept(value);
      },
      typed);
  return value;
}

// A file name as the answer line reads it back: in double quotes when it holds a comma or
// begins or ends with a blank, which the line would otherwise take apart or drop.
std::string FileNameAnswer(const std::string& name) {
  const bool plain = name.find(',') == std::string::npos && name.front() != ' ' &&
                     name.back() != ' ' && name.front() != '"';
  return plain ? name : '"' + name + '"';
}

// The answers typed for the user in a selection of a file named on the command line: the
// options' answers, else the defaults made from the file's satellites and the clock. The
// file is read once here, before the title screen, so that a file that cannot be used
// ends the program before anything is typed.
class TypedAnswers {
 public:
  // `current`: the selection's satellites as they stand before the file is loaded.
  TypedAnswers(Machine& machine, const RunOptions& options, const orbit::SatelliteTable& current,
               const TypedSelection& typed)
      : options_(options), typed_(typed) {
    const std::string name = platform::UpperCase(typed.fileName);
    // A file that is not there is reported by its name as written, not upper-cased.
    if (!platform::PathOnDisk(name)) platform::ReadFileStart(machine, typed.fileName, 0);
    const FileSatellites file = PreviewSatellites(machine, options, current, name);
    if (file.classical) {
      if (typed.epoch == TypedSelection::Epoch::Set) {
        machine.Fatal("--epoch set needs element sets (TLE or OMM); " +
                      platform::PathOnDisk(name).value_or(typed.fileName) +
                      " holds classical elements");
      }
      for (int k = 1; k <= file.table.count; ++k) {
        sizes_.push_back(ClassicalOrbitSize(file.table.record(k).elements));
      }
    } else {
      for (const orbit::MeanElements& set : file.sets) sizes_.push_back(GpOrbitSize(set));
      if (!file.sets.empty()) {
        firstSetEpoch_ = EpochAnswersAtJulian(file.sets[0].epochJd, file.sets[0].epochJdFraction);
      }
    }
  }

  std::string WorldMap() const {
    return typed_.worldMap.value_or(WorldMapFound(options_)) ? "Y" : "N";
  }
  // Made when asked, so that "now" is the moment the epoch question is typed.
  EpochAnswers Epoch() const {
    switch (typed_.epoch) {
      case TypedSelection::Epoch::Given:
        return typed_.givenEpoch;
      case TypedSelection::Epoch::Set:
        if (firstSetEpoch_) return *firstSetEpoch_;
        break;  // a file without sets: no epoch of its own
      case TypedSelection::Epoch::Now:
        break;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return EpochAnswersAt(std::chrono::floor<std::chrono::seconds>(now).count());
  }
  std::string FinalTime() const {
    return typed_.finalTime_min.value_or(AnswerText(DefaultFinalTime_min(sizes_)));
  }
  // A 360th of the final time as answered, whether typed or the user's.
  std::string Step(double finalTime_s) const {
    return typed_.step_min.value_or(AnswerText(DefaultStep_min(finalTime_s / 60)));
  }
  std::string Zoom() const { return typed_.zoom.value_or(AnswerText(DefaultZoom(sizes_))); }
  std::string FileName() const { return FileNameAnswer(typed_.fileName); }

 private:
  const RunOptions& options_;
  const TypedSelection& typed_;
  std::vector<OrbitSize> sizes_;
  std::optional<EpochAnswers> firstSetEpoch_;
};

void ShowTitleScreen(Machine& machine, bool typeKey) {
  constexpr std::string_view kTitle = "Program ORBIGON";
  constexpr std::string_view kSubtitle = "3D Graphics Display of Satellite Orbits";
  platform::TextScreen& screen = machine.textScreen();
  screen.Clear();
  const std::pair<int, std::string_view> lines[] = {
      {5, kTitle}, {7, kSubtitle}, {9, kMakersNotice}};
  for (const auto& [row, text] : lines) {
    screen.Locate(row, 1);
    screen.MoveToColumn(CentredColumn(static_cast<int>(text.size())));
    screen.PrintLine(text);
  }
  if (typeKey) machine.TypeAhead("\r");
  PressAnyKey(machine);
}

bool AskAnotherSelection(Machine& machine) {
  return AskYesNo(machine, {true, 5, {"Another selection ( y = yes, n = no )"}});
}

}  // namespace

void PressAnyKey(Machine& machine) {
  constexpr std::string_view kPrompt = "< press any key to continue >";
  platform::TextScreen& screen = machine.textScreen();
  screen.Locate(25, 1);
  screen.MoveToColumn(CentredColumn(static_cast<int>(kPrompt.size())));
  screen.Print(kPrompt);
  machine.WaitKey();
}

namespace {

// The answer `typed` gives by `answer`, when answers are typed.
template <typename Answer>
std::optional<std::string> TypedOr(const TypedAnswers* typed, Answer answer) {
  if (typed == nullptr) return std::nullopt;
  return answer(*typed);
}

void AskQuestions(Machine& machine, SelectionSettings& s, const TypedAnswers* typed) {
  s.worldMap =
      AskYesNo(machine, {true, 5, {"Would you like to display a world map (y = yes, n = no)"}},
               TypedOr(typed, [](const TypedAnswers& a) { return a.WorldMap(); }));

  std::optional<EpochAnswers> epoch;
  if (typed != nullptr) epoch = typed->Epoch();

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
      },
      epoch ? std::optional(epoch->date) : std::nullopt);

  AskUntilAccepted(
      machine,
      {false,
       10,
       {"Please input the epoch Universal Time",
        "(hours [0 - 24], minutes [0 - 60], seconds [0 - 60])"}},
      [&] {
        const auto [hours, minutes, seconds] = machine.InputNumbers3();
        s.utHours = hours;
        s.utMinutes = minutes;
        s.utSeconds = seconds;
        return 0 <= hours && hours <= 24 && 0 <= minutes && minutes <= 60 && 0 <= seconds &&
               seconds <= 60;
      },
      epoch ? std::optional(epoch->time) : std::nullopt);

  // Times are typed in minutes and tested in seconds.
  s.initialTime =
      60 * AskNumber(
               machine, {true, 5, {"Please input the initial plot display time (minutes)"}},
               [](double minutes) { return FiniteSeconds(minutes) && 60 * minutes >= 0; },
               TypedOr(typed, [](const TypedAnswers&) { return std::string("0"); }));
  s.finalTime = 60 * AskNumber(
                         machine,
                         {false,
                          9,
                          {"Please input the final plot display time (minutes)",
                           "(final time must be greater than initial time)"}},
                         [&](double minutes) {
                           return FiniteSeconds(minutes) && 60 * minutes > s.initialTime;
                         },
                         TypedOr(typed, [](const TypedAnswers& a) { return a.FinalTime(); }));
  s.stepTime = 60 * AskNumber(
                        machine, {false, 14, {"Please input the plot display step size (minutes)"}},
                        [](double minutes) { return FiniteSeconds(minutes) && 60 * minutes > 0; },
                        TypedOr(typed, [&](const TypedAnswers& a) { return a.Step(s.finalTime); }));

  s.zoom = AskNumber(machine,
                     {true,
                      5,
                      {"Please input the zoom factor (zoom > 0)",
                       "(try zoom = 1; larger zoom factor gives larger field of view)"}},
                     UsableZoom, TypedOr(typed, [](const TypedAnswers& a) { return a.Zoom(); }));

  AskUntilAccepted(
      machine,
      {false,
       10,
       {"Please input the orbital elements data file name",
        "(be sure to include the file name extension)"}},
      [&] {
        s.elementsFileName = platform::UpperCase(machine.InputText());
        return !s.elementsFileName.empty();
      },
      TypedOr(typed, [](const TypedAnswers& a) { return a.FileName(); }));

  s.singleStep = AskYesNo(machine,
                          {false,
                           15,
                           {"Would you like to single step the screen displays (y = yes, n = no)",
                            "(press the Enter key to advance the display or the X key to exit)"}},
                          TypedOr(typed, [](const TypedAnswers&) { return std::string("N"); }));
}

}  // namespace

void AskSelectionQuestions(Machine& machine, SelectionSettings& settings) {
  AskQuestions(machine, settings, nullptr);
}

bool RunSelection(Program& program, const TypedSelection* typedSelection) {
  std::optional<TypedAnswers> typed;
  if (typedSelection) {
    typed.emplace(program.machine, program.options, program.selection.satellites, *typedSelection);
  }

  ShowTitleScreen(program.machine, typed.has_value());
  AskQuestions(program.machine, program.selection.settings, typed ? &*typed : nullptr);
  RunSelectionDisplay(program, typedSelection);
  return AskAnotherSelection(program.machine);
}

StartUpData MakeStartUpData() {
  return {.monthNames = time::StandardMonthNames(),
          .colours = display::GlobeColours{.gridColour = 8, .outlineColour = 7},
          .templates = display::BuildTemplates()};
}

void StartUp(Machine& machine, const RunOptions& options, const RunOutputs& outputs,
             std::optional<TypedSelection> typedSelection) {
  const StartUpData startUp = MakeStartUpData();
  Selection selection;
  Program program{machine, options, outputs, startUp, selection};
  // A selection from the command line is typed once; the next is the user's.
  bool another = RunSelection(program, typedSelection ? &*typedSelection : nullptr);
  typedSelection.reset();
  while (another) another = RunSelection(program);
  machine.End();
}

}  // namespace orbigon::app
