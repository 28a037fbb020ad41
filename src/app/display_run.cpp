#include "app/display_run.hpp"

#include <array>
#include <cstdint>
#include <string>

#include "app/dialogue.hpp"
#include "app/display_loop.hpp"
#include "app/ephemeris.hpp"
#include "display/globe.hpp"
#include "display/marker.hpp"
#include "display/view.hpp"
#include "orbit/earth_fixed.hpp"
#include "orbit/elements_file.hpp"
#include "orbit/elements_to_state.hpp"
#include "time/captions.hpp"
#include "time/julian_date.hpp"
#include "time/sidereal_time.hpp"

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

// The epoch marker of a satellite at Earth-fixed `position`, drawn from a zero marker
// state, under the epoch caption built from the date as typed.
bool DrawEpochMarker(Program& program, const std::array<double, 3>& position, std::int16_t colour) {
  const SelectionSettings& s = program.settings;
  display::MarkerState fresh{};
  program.caption.Print(
      program.machine, time::DateCaption(program.monthNames, s.epochMonth, s.epochDay, s.epochYear),
      time::ClockCaption(s.epochUtHours, time::ClockForm::Units), 0);
  return display::PlotMarker(program.machine, program.viewMatrix, fresh, position, colour);
}

}  // namespace

void StopForMissingDate(platform::Machine& machine) {
  machine.ClearScreen();
  machine.Locate(5, 26);
  machine.PrintLine("This date does not exist!!");
  machine.Stop();
}

void RunSelectionDisplay(Program& program) {
  platform::Machine& machine = program.machine;
  SelectionSettings& s = program.settings;

  DeriveEpochValues(program);
  program.caption = CaptionPrinter{};

  s.aspectRatio = orbit::ReadElementsFile(machine, s.elementsFileName, program.satellites);
  const display::View view =
      display::SetUpView(machine, program.templates, program.colours, s.zoom, s.aspectRatio);
  program.viewMatrix = view.matrix;

  if (s.worldMap) display::DrawWorldMap(machine, program.viewMatrix, program.colours);
  display::DrawLimb(machine, program.colours);

  const bool startsAtEpoch = s.initialTime == 0;
  for (int k = 1; k <= program.satellites.count; ++k) {
    orbit::SatelliteRecord& satellite = program.satellites.record(k);
    const auto state = orbit::ElementsToState(satellite.elements);
    if (!state) {
      machine.Fatal("Satellite " + std::to_string(k) + ": its elements give no orbit");
    }
    satellite.state = *state;
    // The epoch angle is used as it is, without a further reduction.
    const auto position = orbit::EarthFixedPosition(satellite.state, s.epochSiderealAngle);
    const bool drawn = startsAtEpoch && DrawEpochMarker(program, position, satellite.colour);
    if (program.ephemeris)
      program.ephemeris->Record(0, s.epochJd, k, satellite.state, position, drawn);
  }
  if (startsAtEpoch && s.singleStep) machine.WaitKey();

  RunDisplayLoop(program);

  if (!s.singleStep) machine.WaitKey();
  machine.ShowTextScreen();
}

}  // namespace orbigon::app
