#include "app/display_loop.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <sstream>
#include <string>

#include "app/dialogue.hpp"
#include "app/ephemeris.hpp"
#include "app/gp_satellites.hpp"
#include "app/picture.hpp"
#include "app/shadow_tally.hpp"
#include "app/sunlight.hpp"
#include "common/constants.hpp"
#include "display/marker.hpp"
#include "orbit/earth_fixed.hpp"
#include "orbit/rkf78.hpp"
#include "orbit/rkf78_lanes.hpp"
#include "platform/text.hpp"
#include "time/captions.hpp"
#include "time/julian_date.hpp"
#include "time/sidereal_time.hpp"
#include "time/sun.hpp"

namespace orbigon::app {
namespace {

constexpr double kInitialStepGuess_s = 30;
constexpr double kTolerance = 1e-10;
// The loop's caption blanks at least this many columns of the date row.
constexpr std::size_t kLoopDateBlank = 17;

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

void ReportLostSatellite(platform::Machine& machine, int k, double time_s,
                         orbit::IntegrationOutcome outcome) {
  std::ostringstream notice;
  notice << "satellite " << k << " cannot be propagated past t = " << time_s << " s ("
         << Describe(outcome) << "); it is no longer drawn";
  machine.Notice(notice.str());
}

void ReportLostGpSatellite(platform::Machine& machine, int k, double time_s,
                           orbit::Sgp4Error error) {
  std::ostringstream notice;
  notice << "satellite " << k << " cannot be propagated by SGP4 to t = " << time_s << " s ("
         << orbit::Describe(error) << "); it is no longer drawn";
  machine.Notice(notice.str());
}

// Carries every satellite not yet lost from stepStart to stepEnd: those that follow their
// element set at every step by SGP4, the others all together by the integrator. A
// satellite that cannot be carried there is reported and marked lost.
void PropagateToStepEnd(Program& program, double stepStart, double stepEnd,
                        std::array<bool, orbit::MaxSatellites>& lost) {
  std::array<orbit::Rkf78Job, orbit::MaxSatellites> jobs;
  std::array<int, orbit::MaxSatellites> satelliteOfJob{};
  std::size_t count = 0;
  // The equation of the equinoxes of the step end, once for every satellite that needs it.
  double equinoxes = std::nan("");
  for (int k = 1; k <= program.satellites.count; ++k) {
    bool& isLost = lost[static_cast<std::size_t>(k - 1)];
    if (isLost) continue;
    orbit::SatelliteRecord& satellite = program.satellites.record(k);
    auto& gpSatellite = program.gpSatellites[static_cast<std::size_t>(k - 1)];
    if (gpSatellite && program.sgp4AtEveryStep) {
      if (std::isnan(equinoxes)) {
        equinoxes = time::EquationOfEquinoxes(program.settings.epochJd + stepEnd / kSecondsPerDay);
      }
      const Sgp4State next = GpStateAt(*gpSatellite, stepEnd, equinoxes);
      satellite.state = next.state;
      if (next.error != orbit::Sgp4Error::None) {
        isLost = true;
        ReportLostGpSatellite(program.machine, k, stepEnd, next.error);
      }
      continue;
    }
    jobs[count] = {stepStart, stepEnd, satellite.state, orbit::IntegrationOutcome::Reached};
    satelliteOfJob[count++] = k;
  }
  orbit::IntegrateRkf78Together(std::span(jobs.data(), count), kInitialStepGuess_s, kTolerance);
  for (std::size_t n = 0; n < count; ++n) {
    const int k = satelliteOfJob[n];
    program.satellites.record(k).state = jobs[n].x;
    if (jobs[n].outcome != orbit::IntegrationOutcome::Reached) {
      lost[static_cast<std::size_t>(k - 1)] = true;
      ReportLostSatellite(program.machine, k, jobs[n].t_s, jobs[n].outcome);
    }
  }
}

}  // namespace

void PrintStepCaption(Program& program, double stepEnd_s, StepCaption& caption) {
  const double jd = stepEnd_s / kSecondsPerDay + program.settings.epochJd;
  const time::CivilDay civilDay = time::CivilDayOf(jd);
  bool dateChanged = false;
  if (civilDay.number != caption.dayNumber) {
    caption.dayNumber = civilDay.number;
    caption.dayStart = time::CalendarDayStart(civilDay.number);
    dateChanged = true;
  }
  // The day of the month with its fraction, as JulianToCalendar gives it.
  const double day = caption.dayStart.day + civilDay.fraction;
  const double wholeDay = std::floor(day);
  if (dateChanged || wholeDay != caption.wholeDay) {
    caption.wholeDay = wholeDay;
    caption.date = time::DateCaption(program.monthNames, caption.dayStart.month, wholeDay,
                                     caption.dayStart.year);
  }
  const time::ClockText clock =
      time::ClockCaptionText((day - wholeDay) * 24, time::ClockForm::Units);
  program.caption.Print(program.machine, caption.date, clock.view(), kLoopDateBlank);
}

void PrintStepCaption(Program& program, double stepEnd_s) {
  StepCaption caption;
  PrintStepCaption(program, stepEnd_s, caption);
}

double StepEnd(const SelectionSettings& s, double step) {
  // A step end closer to the final time than this fraction of a step is the final time:
  // no sliver step shows an instant twice.
  constexpr double kSliverFraction = 1e-6;
  const double end = step * s.stepTime;
  return s.finalTime - end < kSliverFraction * s.stepTime ? s.finalTime : end;
}

void RunDisplayLoop(Program& program) {
  platform::Machine& machine = program.machine;
  const SelectionSettings& s = program.settings;
  std::array<bool, orbit::MaxSatellites> lost{};
  std::array<ShadowTally, orbit::MaxSatellites> shadows{};
  const bool needsSun = program.needsSun();
  StepCaption caption;

  // Step k ends at k stepTime, the last at finalTime: the displayed instants are the
  // whole multiples of the step in the window, and the final time.
  double stepEnd = 0;
  for (double step = 1;; ++step) {
    const double stepStart = stepEnd;
    stepEnd = StepEnd(s, step);
    const bool inWindow = s.initialTime <= stepEnd && stepEnd <= s.finalTime;
    const double jd = stepEnd / kSecondsPerDay + s.epochJd;
    const std::array<double, 3> sun = needsSun ? time::SunPosition(jd) : std::array<double, 3>{};
    // The Earth's rotation at the step end, the same for every satellite: one cosine and
    // sine per step.
    const orbit::EarthTurn turn =
        orbit::EarthTurnBy(time::ReduceAngle(s.epochSiderealAngle + EarthRotationRate * stepEnd));

    // The caption depends on the step end alone, so propagating every satellite before
    // it leaves the screen as it was when each satellite was propagated in its turn.
    PropagateToStepEnd(program, stepStart, stepEnd, lost);
    if (inWindow) program.picture.BeginStep(program, stepEnd, false);
    if (program.satellites.count > 0) PrintStepCaption(program, stepEnd, caption);
    for (int k = 1; k <= program.satellites.count; ++k) {
      const orbit::SatelliteRecord& satellite = program.satellites.record(k);
      const auto& gpSatellite = program.gpSatellites[static_cast<std::size_t>(k - 1)];
      if (lost[static_cast<std::size_t>(k - 1)]) continue;

      const auto position = orbit::EarthFixedPosition(satellite.state, turn);
      const double sunlit = needsSun ? SunlitFraction(satellite.state, sun) : 1;
      const bool drawn =
          inWindow && program.picture.Mark(program, k, position,
                                           MarkerColour(program.sun, satellite.colour, sunlit));
      if (program.sun && inWindow)
        shadows[static_cast<std::size_t>(k - 1)].Add(stepEnd - stepStart, sunlit);
      if (program.ephemeris) {
        program.ephemeris->Record(stepEnd, jd, k, satellite.state, position, drawn,
                                  gpSatellite ? gpSatellite->name : "", sunlit);
      }
    }
    // Keep the window responsive even when a step draws nothing, and say how far the run is.
    machine.Refresh(stepEnd / s.finalTime);

    if (s.singleStep && inWindow) {
      if (stepEnd == s.finalTime) machine.MarkPictureFinished();
      if (platform::UpperCase(machine.WaitKey(platform::KeyWait::NextStep)) == "X") break;
    }
    if (stepEnd == s.finalTime) break;
  }
  if (program.sun) {
    for (int k = 1; k <= program.satellites.count; ++k) {
      machine.Notice(ShadowSummary(k, shadows[static_cast<std::size_t>(k - 1)]));
    }
  }
}

}  // namespace orbigon::app
