/*
 * Runs one selection from its typed answers to the finished picture. RunSelectionDisplay first
 * derives the epoch's Julian date and sidereal angle, then loads satellites against that epoch,
 * sets up the view, draws the globe and places the satellites at the epoch before handing over to
 * the display loop. Later stages read what earlier ones left in program.selection, so the order of
 * the calls matters. FirstDisplayedTime and DisplayedSteps work out from the settings alone which
 * step ends fall inside the display window, so both can be used before the loop runs.
 */
#include "app/display_run.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/dialogue.hpp"
#include "app/display_loop.hpp"
#include "app/ephemeris.hpp"
#include "app/gp_satellites.hpp"
#include "app/passes.hpp"
#include "app/picture.hpp"
#include "app/selection_defaults.hpp"
#include "app/sunlight.hpp"
#include "app/world_map.hpp"
#include "display/day_night.hpp"
#include "display/globe.hpp"
#include "display/marker.hpp"
#include "display/view.hpp"
#include "orbit/earth_fixed.hpp"
#include "orbit/elements_to_state.hpp"
#include "time/captions.hpp"
#include "time/julian_date.hpp"
#include "time/sidereal_time.hpp"
#include "time/sun.hpp"

namespace orbigon::app {
namespace {

// The epoch's values from its answers; a date the calendar reform dropped stops the program.
EpochValues DeriveEpochValues(platform::Machine& machine, const SelectionSettings& s) {
  EpochValues e;
  // Clock answers become decimal hours: 18:45:36 gives 45 / 60 + 18 + 36 / 3600 = 18.76. Divided
  // by 24 below, that is the fraction of a day added to the date's Julian date.
  e.epochUtHours = (s.utMinutes / 60 + s.utHours) + s.utSeconds / 3600;
  const auto dateJd = time::CalendarToJulian(s.epochMonth, s.epochDay, s.epochYear);
  // Does not return, so the optional holds a value when it is dereferenced below.
  if (!dateJd) StopForMissingDate(machine);
  e.epochDateJd = *dateJd;
  e.epochJd = e.epochUtHours / 24 + e.epochDateJd;
  e.epochSiderealAngle = time::GreenwichSiderealTime(e.epochJd);
  return e;
}

}  // namespace

// Reads the derived epochUtHours for the clock, so selection.epoch must be set first.
void PrintEpochCaption(Program& program) {
  const SelectionSettings& s = program.selection.settings;
  program.selection.caption.Print(
      program.machine,
      time::DateCaption(program.startUp.monthNames, s.epochMonth, s.epochDay, s.epochYear),
      time::ClockCaption(program.selection.epoch.epochUtHours, time::ClockForm::Units), 0);
}

double FirstDisplayedTime(const SelectionSettings& s) {
  if (s.initialTime == 0) return 0;
  // Steps count from 1, so the quotient is rounded up and held at 1 or more: an initial time of
  // 100 with a step of 60 gives step 2.
  double step = std::max(1.0, std::ceil(s.initialTime / s.stepTime));
  // The division can round so that the chosen step still ends just before the window; one more
  // step brings it inside.
  if (StepEnd(s, step) < s.initialTime) ++step;
  return StepEnd(s, step);
}

namespace {

// The viewpoint under the first satellite at the epoch, as typed answers; the point of the
// equator on the prime meridian when there is no satellite or no orbit.
display::TypedViewpoint ViewpointAnswers(const Selection& selection) {
  Viewpoint point{0, 0};
  if (selection.satellites.count > 0) {
    const orbit::SatelliteRecord& first = selection.satellites.record(1);
    std::optional<orbit::StateVector> state;
    // LoadSatellites has already stored the epoch state of a satellite from an element set. For a
    // classical one record.state is filled only later, in RunSelectionDisplay, so it is computed
    // here from the elements.
    if (selection.gpSatellites[0]) {
      state = first.state;
    } else {
      state = orbit::ElementsToState(first.elements);
    }
    if (state) {
      point = ViewpointUnder(orbit::EarthFixedPosition(*state, selection.epoch.epochSiderealAngle));
    }
  }
  return {AnswerText(point.latitude_deg), AnswerText(point.longitude_deg)};
}

}  // namespace

std::size_t DisplayedSteps(const SelectionSettings& s) {
  // The epoch is no step of the loop below, so it is counted separately. With an initial time of 0
  // and steps ending at 60, 120 and a final time of 150, the result is 1 + 3 = 4.
  std::size_t count = s.initialTime == 0 ? 1 : 0;
  for (double step = 1;; ++step) {
    const double end = StepEnd(s, step);
    if (s.initialTime <= end && end <= s.finalTime) ++count;
    // The only way out is an exact match, so StepEnd must return finalTime itself for some step,
    // not a value that merely comes close.
    if (end == s.finalTime) return count;
  }
}

void StopForMissingDate(platform::Machine& machine) {
  platform::TextScreen& screen = machine.textScreen();
  screen.Clear();
  screen.Locate(5, 26);
  screen.PrintLine("This date does not exist!!");
  // Stop must not return: the function is declared [[noreturn]], and DeriveEpochValues would go on
  // to dereference an empty optional.
  machine.Stop();
}

void RunSelectionDisplay(Program& program, const TypedSelection* typed) {
  platform::Machine& machine = program.machine;
  const RunOptions& options = program.options;
  const RunOutputs& outputs = program.outputs;
  const StartUpData& startUp = program.startUp;
  Selection& selection = program.selection;
  const SelectionSettings& s = selection.settings;

  // Must precede LoadSatellites, which propagates element sets to epochJd, and ViewpointAnswers,
  // which turns the position by the sidereal angle.
  selection.epoch = DeriveEpochValues(machine, s);
  selection.caption = CaptionPrinter{};

  selection.aspectRatio = LoadSatellites(machine, options, selection);
  // Stays empty without typed answers, and SetUpView then gets a null pointer in place of a
  // viewpoint.
  std::optional<display::TypedViewpoint> viewpoint;
  if (typed != nullptr)
    viewpoint = typed->viewpoint ? *typed->viewpoint : ViewpointAnswers(selection);
  const display::View view =
      display::SetUpView(machine, startUp.templates, startUp.colours, s.zoom, selection.aspectRatio,
                         viewpoint ? &*viewpoint : nullptr);
  selection.viewMatrix = view.matrix;
  // The animation is told its number of steps before anything is drawn; the epoch's Step call
  // below accounts for the extra one that DisplayedSteps counts.
  if (outputs.animation) outputs.animation->Begin(DisplayedSteps(s));
  selection.picture.Begin({view.viewLatitude, view.viewLongitude, s.zoom});
  // Stepping, a key typed while a step is drawn is for that step's wait ("X" stops there).
  machine.KeepKeysWhileDrawing(s.singleStep);

  if (s.worldMap) {
    display::DrawWorldMap(machine, selection.viewMatrix, startUp.colours, WorldMapFile(options),
                          &selection.picture.worldMap());
  }
  display::DrawLimb(machine, startUp.colours);
  // Day and night are drawn for the first instant shown, which is later than the epoch when the
  // display does not start there.
  if (options.sun) selection.picture.DrawFirstDayNight(program, FirstDisplayedTime(s));
  DrawLegend(machine, selection, {});
  DrawObserver(machine, options.observer, selection.viewMatrix);

  std::optional<PassFinder> passFinder;
  if (options.observer) passFinder.emplace(selection, options.sgp4AtEveryStep, *options.observer);
  // Borrows the local finder for the epoch and the loop; the pointer is cleared after the loop,
  // before the finder goes out of scope.
  selection.passFinder = passFinder ? &*passFinder : nullptr;
  const bool startsAtEpoch = s.initialTime == 0;
  // The epoch angle is used as it is, without a further reduction.
  const DisplayInstant epoch{.time_s = 0,
                             .jd = selection.epoch.epochJd,
                             .turn = orbit::EarthTurnBy(selection.epoch.epochSiderealAngle),
                             .sgp4Turn = std::nullopt,  // the same angle for SGP4 at the epoch
                             .sun = program.needsSun()
                                        ? InstantSun(0, time::SunPosition(selection.epoch.epochJd))
                                        : InstantSun{},
                             .inWindow = startsAtEpoch,
                             .step_s = std::nullopt};
  std::vector<DisplaySatellite> satellites = DisplaySatellitesOf(selection);
  if (startsAtEpoch) selection.picture.BeginStep(program, 0, true);
  for (DisplaySatellite& satellite : satellites) {
    // A satellite from an element set has its epoch state from LoadSatellites.
    if (!satellite.gp) {
      const auto state = orbit::ElementsToState(satellite.record->elements);
      if (!state) {
        // Fatal must end the run here, since the state is dereferenced next.
        machine.Fatal("Satellite " + std::to_string(satellite.number) +
                      ": its elements give no orbit");
      }
      satellite.record->state = *state;
    }
    if (startsAtEpoch) PrintEpochCaption(program);
    // Called even when the display starts later; epoch.inWindow then tells it that this instant is
    // outside the window.
    ShowSatellite(program, satellite, epoch);
  }
  if (startsAtEpoch && outputs.animation) outputs.animation->Step(machine);
  if (startsAtEpoch && s.singleStep) machine.WaitKey();

  RunDisplayLoop(program, satellites);
  selection.passFinder = nullptr;
  // Finish comes after the loop, once the finder has been given its last instant.
  if (passFinder) ReportPasses(machine, selection, outputs.passes, passFinder->Finish());
  selection.picture.Finish(program);
  if (outputs.animation) outputs.animation->Finish(machine);

  // The closing wait is skipped when single stepping, where the run already pauses for keys along
  // the way.
  if (!s.singleStep) {
    machine.MarkPictureFinished();
    WaitAtFinishedPicture(program);
  }
  machine.ShowTextScreen();
}

}  // namespace orbigon::app
