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

void DeriveEpochValues(Program& program) {
  SelectionSettings& s = program.settings;
  s.epochUtHours = (s.utMinutes / 60 + s.utHours) + s.utSeconds / 3600;
  const auto dateJd = time::CalendarToJulian(s.epochMonth, s.epochDay, s.epochYear);
  if (!dateJd) StopForMissingDate(program.machine);
  s.epochDateJd = *dateJd;
  s.epochJd = s.epochUtHours / 24 + s.epochDateJd;
  s.epochSiderealAngle = time::GreenwichSiderealTime(s.epochJd);
}

}  // namespace

void PrintEpochCaption(Program& program) {
  const SelectionSettings& s = program.settings;
  program.caption.Print(
      program.machine, time::DateCaption(program.monthNames, s.epochMonth, s.epochDay, s.epochYear),
      time::ClockCaption(s.epochUtHours, time::ClockForm::Units), 0);
}

double FirstDisplayedTime(const SelectionSettings& s) {
  if (s.initialTime == 0) return 0;
  double step = std::max(1.0, std::ceil(s.initialTime / s.stepTime));
  if (StepEnd(s, step) < s.initialTime) ++step;
  return StepEnd(s, step);
}

namespace {

// The viewpoint under the first satellite at the epoch, as typed answers; the point of the
// equator on the prime meridian when there is no satellite or no orbit.
display::TypedViewpoint ViewpointAnswers(const Program& program) {
  Viewpoint point{0, 0};
  if (program.satellites.count > 0) {
    const orbit::SatelliteRecord& first = program.satellites.record(1);
    std::optional<orbit::StateVector> state;
    if (program.gpSatellites[0]) {
      state = first.state;
    } else {
      state = orbit::ElementsToState(first.elements);
    }
    if (state) {
      point =
          ViewpointUnder(orbit::EarthFixedPosition(*state, program.settings.epochSiderealAngle));
    }
  }
  return {AnswerText(point.latitude_deg), AnswerText(point.longitude_deg)};
}

}  // namespace

std::size_t DisplayedSteps(const SelectionSettings& s) {
  std::size_t count = s.initialTime == 0 ? 1 : 0;
  for (double step = 1;; ++step) {
    const double end = StepEnd(s, step);
    if (s.initialTime <= end && end <= s.finalTime) ++count;
    if (end == s.finalTime) return count;
  }
}

void StopForMissingDate(platform::Machine& machine) {
  machine.ClearScreen();
  machine.Locate(5, 26);
  machine.PrintLine("This date does not exist!!");
  machine.Stop();
}

void RunSelectionDisplay(Program& program, const TypedSelection* typed) {
  platform::Machine& machine = program.machine;
  SelectionSettings& s = program.settings;

  DeriveEpochValues(program);
  program.caption = CaptionPrinter{};

  s.aspectRatio = LoadSatellites(program);
  std::optional<display::TypedViewpoint> viewpoint;
  if (typed != nullptr)
    viewpoint = typed->viewpoint ? *typed->viewpoint : ViewpointAnswers(program);
  const display::View view = display::SetUpView(machine, program.templates, program.colours, s.zoom,
                                                s.aspectRatio, viewpoint ? &*viewpoint : nullptr);
  program.viewMatrix = view.matrix;
  if (program.animation) program.animation->Begin(DisplayedSteps(s));
  program.picture.Begin({view.viewLatitude, view.viewLongitude, s.zoom});
  // Stepping, a key typed while a step is drawn is for that step's wait ("X" stops there).
  machine.KeepKeysWhileDrawing(s.singleStep);

  if (s.worldMap) {
    display::DrawWorldMap(machine, program.viewMatrix, program.colours, WorldMapFile(program),
                          &program.picture.worldMap());
  }
  display::DrawLimb(machine, program.colours);
  if (program.sun) DrawDayNight(program, FirstDisplayedTime(s));
  DrawLegend(program, {});
  DrawObserver(program);

  std::optional<PassFinder> passFinder;
  if (program.observer) passFinder.emplace(program, *program.observer);
  program.passFinder = passFinder ? &*passFinder : nullptr;
  const bool startsAtEpoch = s.initialTime == 0;
  // The epoch angle is used as it is, without a further reduction.
  const DisplayInstant epoch{
      .time_s = 0,
      .jd = s.epochJd,
      .turn = orbit::EarthTurnBy(s.epochSiderealAngle),
      .sgp4Turn = std::nullopt,  // the same angle for SGP4 at the epoch
      .sun = program.needsSun() ? time::SunPosition(s.epochJd) : std::array<double, 3>{},
      .inWindow = startsAtEpoch,
      .step_s = std::nullopt};
  std::vector<DisplaySatellite> satellites = DisplaySatellitesOf(program);
  if (startsAtEpoch) program.picture.BeginStep(program, 0, true);
  for (DisplaySatellite& satellite : satellites) {
    // A satellite from an element set has its epoch state from LoadSatellites.
    if (!satellite.gp) {
      const auto state = orbit::ElementsToState(satellite.record->elements);
      if (!state) {
        machine.Fatal("Satellite " + std::to_string(satellite.number) +
                      ": its elements give no orbit");
      }
      satellite.record->state = *state;
    }
    if (startsAtEpoch) PrintEpochCaption(program);
    ShowSatellite(program, satellite, epoch);
  }
  if (startsAtEpoch && program.animation) program.animation->Step(machine);
  if (startsAtEpoch && s.singleStep) machine.WaitKey();

  RunDisplayLoop(program, satellites);
  program.passFinder = nullptr;
  if (passFinder) ReportPasses(program, passFinder->Finish());
  program.picture.Finish(program);
  if (program.animation) program.animation->Finish(machine);

  if (!s.singleStep) {
    machine.MarkPictureFinished();
    WaitAtFinishedPicture(program);
  }
  machine.ShowTextScreen();
}

}  // namespace orbigon::app
