#include "app/display_loop.hpp"

#include <array>
#include <cmath>
#include <iostream>
#include <string>

#include "app/dialogue.hpp"
#include "app/ephemeris.hpp"
#include "common/constants.hpp"
#include "display/marker.hpp"
#include "orbit/earth_fixed.hpp"
#include "orbit/rkf78.hpp"
#include "platform/text.hpp"
#include "time/captions.hpp"
#include "time/julian_date.hpp"
#include "time/sidereal_time.hpp"

namespace orbigon::app {
namespace {

constexpr double kInitialStepGuess_s = 30;
constexpr double kTolerance = 1e-10;
// The loop's caption blanks at least this many columns of the date row.
constexpr std::size_t kLoopDateBlank = 17;
// A step end closer to the final time than this fraction of a step is the final time:
// no sliver step shows an instant twice.
constexpr double kSliverFraction = 1e-6;

// The caption of the step that ends at `stepEnd_s`.
void PrintStepCaption(Program& program, double stepEnd_s) {
  const double jd = stepEnd_s / kSecondsPerDay + program.settings.epochJd;
  const time::CalendarDate date = time::JulianToCalendar(jd);
  const double wholeDay = std::floor(date.day);
  program.caption.Print(
      program.machine, time::DateCaption(program.monthNames, date.month, wholeDay, date.year),
      time::ClockCaption((date.day - wholeDay) * 24, time::ClockForm::Units), kLoopDateBlank);
}

const char* Describe(orbit::IntegrationOutcome outcome) {
  switch (outcome) {
    case orbit::IntegrationOutcome::Reached:
      return "reached";
    case orbit::IntegrationOutcome::StepUnderflow:
      return "the step size shrank to nothing";
    case orbit::IntegrationOutcome::NonFiniteState:
      return "the state became non-finite";
  }
  return "unknown";
}

void ReportLostSatellite(int k, double time_s, orbit::IntegrationOutcome outcome) {
  std::cerr << "orbigon: satellite " << k << " cannot be propagated past t = " << time_s << " s ("
            << Describe(outcome) << "); it is no longer drawn\n";
}

}  // namespace

void RunDisplayLoop(Program& program) {
  platform::Machine& machine = program.machine;
  const SelectionSettings& s = program.settings;
  std::array<display::MarkerState, orbit::MaxSatellites> markers{};
  std::array<bool, orbit::MaxSatellites> lost{};

  // Step k ends at k stepTime, the last at finalTime: the displayed instants are the
  // whole multiples of the step in the window, and the final time.
  double stepEnd = 0;
  for (double step = 1;; ++step) {
    const double stepStart = stepEnd;
    stepEnd = step * s.stepTime;
    if (s.finalTime - stepEnd < kSliverFraction * s.stepTime) stepEnd = s.finalTime;
    const bool inWindow = s.initialTime <= stepEnd && stepEnd <= s.finalTime;

    for (int k = 1; k <= program.satellites.count; ++k) {
      orbit::SatelliteRecord& satellite = program.satellites.record(k);
      bool& isLost = lost[static_cast<std::size_t>(k - 1)];
      if (!isLost) {
        double integrationStart = stepStart;
        orbit::StateVector working = satellite.state;
        const auto outcome = orbit::IntegrateRkf78(integrationStart, stepEnd, kInitialStepGuess_s,
                                                   kTolerance, working);
        satellite.state = working;
        if (outcome != orbit::IntegrationOutcome::Reached) {
          isLost = true;
          ReportLostSatellite(k, integrationStart, outcome);
        }
      }
      if (k == 1) PrintStepCaption(program, stepEnd);
      if (isLost) continue;

      const double theta = time::ReduceAngle(s.epochSiderealAngle + EarthRotationRate * stepEnd);
      const auto position = orbit::EarthFixedPosition(satellite.state, theta);
      const bool drawn = inWindow && display::PlotMarker(machine, program.viewMatrix,
                                                         markers[static_cast<std::size_t>(k - 1)],
                                                         position, satellite.colour);
      if (program.ephemeris) {
        program.ephemeris->Record(stepEnd, stepEnd / kSecondsPerDay + s.epochJd, k, satellite.state,
                                  position, drawn);
      }
    }
    // Keep the window responsive even when a step draws nothing, and say how far the run is.
    machine.Refresh(stepEnd / s.finalTime);

    if (s.singleStep && inWindow) {
      if (platform::UpperCase(machine.WaitKey(platform::KeyWait::NextStep)) == "X") return;
    }
    if (stepEnd == s.finalTime) return;
  }
}

}  // namespace orbigon::app
