#include "app/display_loop.hpp"

#include <algorithm>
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
#include "app/passes.hpp"
#include "app/picture.hpp"
#include "app/picture_marks.hpp"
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

// The integrator's jobs of the loop, one for each integrated satellite not yet lost, kept
// from step to step: each job's state is its satellite's, as the last step left it.
struct LoopJobs {
  std::array<orbit::Rkf78Job, orbit::MaxSatellites> jobs;
  std::array<DisplaySatellite*, orbit::MaxSatellites> satelliteOfJob{};
  std::size_t count = 0;
  bool made = false;  // false until made, and again once a satellite is lost
};

// Each job's state written to its satellite's record.
void StoreJobStates(LoopJobs& loopJobs) {
  for (std::size_t n = 0; n < loopJobs.count; ++n) {
    // Element by element: the integrator leaves the state one element at a time, and
    // wider loads of it would wait for those stores to retire.
    const orbit::StateVector& x = loopJobs.jobs[n].x;
    orbit::StateVector& state = loopJobs.satelliteOfJob[n]->record->state;
    state[0] = x[0];
    state[1] = x[1];
    state[2] = x[2];
    state[3] = x[3];
    state[4] = x[4];
    state[5] = x[5];
  }
}

// Carries every satellite not yet lost from stepStart to stepEnd: those that follow their
// element set at every step by SGP4, the others all together by the integrator. A
// satellite that cannot be carried there is reported and marked lost.
// `equinoxes` is the equation of the equinoxes at the step end (for SGP4).
// With `ahead`, the integrated orbits' states are taken from it instead. The integrated
// satellites' records have their states at each step with `statesEachStep`, and otherwise
// after a loss; StoreJobStates writes them.
void PropagateToStepEnd(Program& program, double stepStart, double stepEnd, double equinoxes,
                        std::span<DisplaySatellite> satellites, LoopJobs& loopJobs,
                        orbit::StatesAhead* ahead, bool statesEachStep) {
  auto& jobs = loopJobs.jobs;
  auto& satelliteOfJob = loopJobs.satelliteOfJob;
  if (!loopJobs.made) {
    loopJobs.count = 0;
    for (DisplaySatellite& satellite : satellites) {
      if (satellite.lost || (satellite.gp && program.options.sgp4AtEveryStep)) continue;
      jobs[loopJobs.count] = {0, 0, satellite.record->state, orbit::IntegrationOutcome::Reached};
      satelliteOfJob[loopJobs.count++] = &satellite;
    }
    loopJobs.made = true;
  }
  for (DisplaySatellite& satellite : satellites) {
    if (!program.options.sgp4AtEveryStep) break;  // no satellite follows SGP4 at every step
    if (satellite.lost || !satellite.gp) continue;
    const Sgp4State next = GpStateAt(*satellite.gp, stepEnd, equinoxes);
    satellite.record->state = next.state;
    if (next.error != orbit::Sgp4Error::None) {
      satellite.lost = true;
      ReportLostGpSatellite(program.machine, satellite.number, stepEnd, next.error);
    }
  }
  const std::size_t count = loopJobs.count;
  for (std::size_t n = 0; n < count; ++n) {
    jobs[n].t_s = stepStart;
    jobs[n].tf_s = stepEnd;
  }
  if (ahead == nullptr) {
    orbit::IntegrateRkf78Together(std::span(jobs.data(), count), kInitialStepGuess_s, kTolerance);
  } else {
    // The orbits whose states no longer come from `ahead` are integrated here, together.
    std::array<orbit::Rkf78Job, orbit::MaxSatellites> own;
    std::array<std::size_t, orbit::MaxSatellites> jobOfOwn{};
    std::size_t owned = 0;
    for (std::size_t n = 0; n < count; ++n) {
      int& orbit = satelliteOfJob[n]->orbitAhead;
      if (orbit >= 0 && ahead->Take(static_cast<std::size_t>(orbit), jobs[n])) continue;
      orbit = -1;
      own[owned] = jobs[n];
      jobOfOwn[owned++] = n;
    }
    if (owned > 0) {
      orbit::IntegrateRkf78Together(std::span(own.data(), owned), kInitialStepGuess_s, kTolerance);
      for (std::size_t k = 0; k < owned; ++k) jobs[jobOfOwn[k]] = own[k];
    }
  }
  bool anyLost = false;
  for (std::size_t n = 0; n < count; ++n) {
    anyLost = anyLost || jobs[n].outcome != orbit::IntegrationOutcome::Reached;
  }
  // The jobs are made again from the records after a loss.
  if (statesEachStep || anyLost) StoreJobStates(loopJobs);
  if (!anyLost) return;
  for (std::size_t n = 0; n < count; ++n) {
    if (jobs[n].outcome == orbit::IntegrationOutcome::Reached) continue;
    DisplaySatellite& satellite = *satelliteOfJob[n];
    satellite.lost = true;
    loopJobs.made = false;
    ReportLostSatellite(program.machine, satellite.number, jobs[n].t_s, jobs[n].outcome);
  }
}

// The loop's caption of its latest step end. Printed only when the screen can show it
// (TextScreen::Defer), so that a run of steps that nothing looks at between them makes and
// prints the caption of the last alone; those before it count for the blanks only.
class LoopCaption final : public platform::DeferredText {
 public:
  LoopCaption(Program& program, bool whenSeen) : program_(program), whenSeen_(whenSeen) {}
  LoopCaption(const LoopCaption&) = delete;
  LoopCaption& operator=(const LoopCaption&) = delete;
  // Left as it would have been printed, however the loop ends. A caption that cannot be
  // printed while the program ends for another reason is left out.
  ~LoopCaption() {
    try {
      Settle();
    } catch (...) {  // NOLINT(bugprone-empty-catch): the first reason for the end stands
    }
  }

  // The caption of the step that ends at `stepEnd_s` is to stand over the corner.
  void Show(double stepEnd_s) {
    if (!whenSeen_) {
      PrintStepCaption(program_, stepEnd_s, texts_);
      return;
    }
    CaptionPrinter& printer = program_.selection.caption;
    constexpr std::size_t kClockWidth = time::ClockCaptionWidth(time::ClockForm::Units);
    const std::size_t dateWidth =
        dates_.At(program_.startUp.monthNames, program_.selection.epoch.epochJd, stepEnd_s);
    if (pending_) printer.Passed(pendingDateWidth_, kClockWidth, kLoopDateBlank);
    pending_ = true;
    pendingEnd_s_ = stepEnd_s;
    pendingDateWidth_ = dateWidth;
    const std::size_t columns = printer.columnsReached(dateWidth, kClockWidth, kLoopDateBlank);
    // A caption that would reach the last column may wrap onto the next row: printed now.
    if (columns >= static_cast<std::size_t>(platform::kTextColumns)) {
      Settle();
      return;
    }
    program_.machine.textScreen().Defer(*this, 3, static_cast<int>(columns));
  }
  // The caption printed now, if it waits.
  void Settle() {
    if (pending_) program_.machine.textScreen().Settle();
  }

 private:
  void PrintDeferred(platform::TextScreen&) override {
    pending_ = false;
    PrintStepCaption(program_, pendingEnd_s_, texts_);
  }

  Program& program_;
  const bool whenSeen_;
  StepCaption texts_;
  StepDateWidth dates_;
  bool pending_ = false;
  double pendingEnd_s_ = 0;
  std::size_t pendingDateWidth_ = 0;
};

// Offers the integrated orbits to the front end's computation ahead of the loop; the
// StatesAhead that will give their states, or null when the loop integrates them.
orbit::StatesAhead* BeginStatesAhead(Program& program, std::span<DisplaySatellite> satellites) {
  orbit::StatesAhead* ahead = program.options.statesAhead;
  std::array<orbit::StateVector, orbit::MaxSatellites> orbits{};
  std::size_t count = 0;
  for (DisplaySatellite& satellite : satellites) {
    satellite.orbitAhead = -1;
    if (satellite.lost || (satellite.gp && program.options.sgp4AtEveryStep)) continue;
    satellite.orbitAhead = static_cast<int>(count);
    orbits[count++] = satellite.record->state;
  }
  const SelectionSettings& s = program.selection.settings;
  if (ahead == nullptr || count == 0 ||
      !ahead->Begin(std::span(orbits.data(), count), s.stepTime, s.finalTime)) {
    return nullptr;
  }
  return ahead;
}

// The markers of a displayed step of a run that asks nothing but markers of its satellites
// (no Sun, passes, ephemeris or SGP4 at every step, so every satellite is integrated):
// ShowSatellite's for each satellite not lost, at its job's state, without asking again at
// each what else it is to do.
void MarkPlainStep(Program& program, const LoopJobs& loopJobs, const orbit::EarthTurn& turn) {
  for (std::size_t n = 0; n < loopJobs.count; ++n) {
    const DisplaySatellite& satellite = *loopJobs.satelliteOfJob[n];
    if (satellite.lost) continue;
    const auto position = orbit::EarthFixedPosition(loopJobs.jobs[n].x, turn);
    program.selection.picture.Mark(program, satellite.number, position, false);
  }
}

}  // namespace

std::size_t StepDateWidth::At(const time::MonthNames& monthNames, double epochJd,
                              double stepEnd_s) {
  if (stepEnd_s >= from_s && stepEnd_s < until_s) return width;
  const double jd = stepEnd_s / kSecondsPerDay + epochJd;
  const time::CivilDay civilDay = time::CivilDayOf(jd);
  const time::CalendarDate dayStart = time::CalendarDayStart(civilDay.number);
  const double wholeDay = std::floor(dayStart.day + civilDay.fraction);
  width = time::DateCaption(monthNames, dayStart.month, wholeDay, dayStart.year).size();
  // A later step end has a Julian date and, in the same day, a fraction of the day no
  // smaller. While that fraction stays short of 1 by more than the rounding of the Julian
  // date and of the day of the month with its fraction (as MakeStepCaption holds back for
  // the clock), neither the day nor the whole day of the month changes.
  const double roundings_days =
      (std::abs(jd) + std::abs(stepEnd_s) / kSecondsPerDay + 32) * 0x1p-52;
  const double margin_s = 4 * 2 * roundings_days * kSecondsPerDay + 1e-6;
  const double left_s = (1 - civilDay.fraction) * kSecondsPerDay;
  from_s = stepEnd_s;
  until_s = left_s > margin_s ? stepEnd_s + (left_s - margin_s) : stepEnd_s;
  return width;
}

std::size_t CarryOverSteps(const SelectionSettings& s, double firstStep, std::size_t count,
                           std::span<CarriedOrbit> orbits, double* states) {
  std::array<orbit::Rkf78Job, orbit::MaxSatellites> jobs;
  std::array<std::size_t, orbit::MaxSatellites> orbitOfJob{};
  const std::size_t n = std::min(orbits.size(), jobs.size());
  std::size_t carried = 0;
  double stepEnd = firstStep > 1 ? StepEnd(s, firstStep - 1) : 0;
  // Past the last step there is nothing: every later step number would end at the final
  // time again.
  if (firstStep > 1 && stepEnd == s.finalTime) return 0;
  while (carried < count) {
    const double step = firstStep + static_cast<double>(carried);
    const double stepStart = stepEnd;
    stepEnd = StepEnd(s, step);
    std::size_t live = 0;
    for (std::size_t i = 0; i < n; ++i) {
      CarriedOrbit& orbit = orbits[i];
      if (orbit.job.outcome != orbit::IntegrationOutcome::Reached) continue;
      jobs[live] = {stepStart, stepEnd, orbit.job.x, orbit::IntegrationOutcome::Reached};
      orbitOfJob[live++] = i;
    }
    if (live == 0) break;
    // One orbit alone goes fastest on the scalar path (lanes step a whole block); the
    // bits are the same on every path.
    orbit::IntegrateRkf78Together(std::span(jobs.data(), live), kInitialStepGuess_s, kTolerance,
                                  live == 1 ? orbit::Rkf78Path::Scalar : orbit::FastestRkf78Path());
    for (std::size_t j = 0; j < live; ++j) {
      CarriedOrbit& orbit = orbits[orbitOfJob[j]];
      orbit.job = jobs[j];
      if (orbit.job.outcome != orbit::IntegrationOutcome::Reached) orbit.lostStep = step;
      double* out = states + (orbitOfJob[j] * count + carried) * 6;
      for (std::size_t e = 0; e < 6; ++e) out[e] = orbit.job.x[e];
    }
    ++carried;
    if (stepEnd == s.finalTime) break;
  }
  return carried;
}

std::vector<DisplaySatellite> DisplaySatellitesOf(Selection& selection) {
  std::vector<DisplaySatellite> satellites;
  for (int k = 1; k <= selection.satellites.count; ++k) {
    auto& gp = selection.gpSatellites[static_cast<std::size_t>(k - 1)];
    satellites.push_back(
        {.number = k, .record = &selection.satellites.record(k), .gp = gp ? &*gp : nullptr});
  }
  return satellites;
}

void ShowSatellite(Program& program, DisplaySatellite& satellite, const DisplayInstant& instant) {
  const orbit::StateVector& state = satellite.record->state;
  const bool followsSgp4 = satellite.gp && program.options.sgp4AtEveryStep;
  const orbit::EarthTurn& turn = followsSgp4 && instant.sgp4Turn ? *instant.sgp4Turn : instant.turn;
  const auto position = orbit::EarthFixedPosition(state, turn);
  // A satellite that follows the integrated orbit high enough above the ground for a few
  // steps at orbital speed is shown to keep its full sunlight or umbra for as long as it
  // surely does, and not looked at meanwhile; the proof for a lower one would seldom cover
  // more than the next step or two, which cost less than it to look at.
  constexpr double kProofSpeed_km_s = 4 * 7.9;
  const double sunlit = !program.needsSun() ? 1
                        : followsSgp4
                            ? instant.sun.SunlitFraction(state)
                            : instant.sun.SunlitFraction(state, satellite.settled,
                                                         kProofSpeed_km_s * instant.stride_s);
  // Shown in the satellite's eclipsed colour while the Earth hides any of the Sun from it.
  const bool eclipsed = program.options.sun && sunlit < 1;
  const bool drawn = instant.inWindow &&
                     program.selection.picture.Mark(program, satellite.number, position, eclipsed);
  if (program.options.sun && instant.step_s) satellite.shadow.Add(*instant.step_s, sunlit);
  if (PassFinder* passFinder = program.selection.passFinder) {
    passFinder->Add(program.selection, satellite.number, instant.time_s, state, &turn);
  }
  if (EphemerisLog* ephemeris = program.outputs.ephemeris) {
    ephemeris->Record({.time_s = instant.time_s,
                       .jd = instant.jd,
                       .satellite = satellite.number,
                       .state = state,
                       .earthFixed = position,
                       .drawn = drawn,
                       .name = satellite.gp ? satellite.gp->name : "",
                       .sunlit = sunlit,
                       .look = LookFrom(program.options.observer, state, turn)});
  }
}

void MakeStepCaption(const time::MonthNames& monthNames, double epochJd, double stepEnd_s,
                     StepCaption& caption) {
  // Between two step ends the time of day grows by their difference, as the texts do
  // with it; only the rounding of the Julian date and of the day's fraction stands
  // between the time the clock is made from and the step end.
  if (stepEnd_s >= caption.steadyFrom_s && stepEnd_s < caption.steadyUntil_s) return;
  const double jd = stepEnd_s / kSecondsPerDay + epochJd;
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
    caption.date =
        time::DateCaption(monthNames, caption.dayStart.month, wholeDay, caption.dayStart.year);
  }
  const time::ClockTextAhead clock =
      time::ClockCaptionTextAhead((day - wholeDay) * 24, time::ClockForm::Units);
  caption.clock = clock.text;
  // The time the clock was made from may lie off the step end's by the rounding of the
  // Julian date (the step end's day fraction added to the epoch's) and of the day of the
  // month with its fraction, a few units in the last place of each, in days; at either
  // end of the steady span. Four times that, and a microsecond, are held back.
  const double roundings_days =
      (std::abs(jd) + std::abs(stepEnd_s) / kSecondsPerDay + 32) * 0x1p-52;
  const double margin_s = 4 * 2 * roundings_days * kSecondsPerDay + 1e-6;
  caption.steadyFrom_s = stepEnd_s;
  caption.steadyUntil_s =
      clock.steady_s > margin_s ? stepEnd_s + (clock.steady_s - margin_s) : stepEnd_s;
}

void PrintStepCaption(Program& program, double stepEnd_s, StepCaption& caption) {
  MakeStepCaption(program.startUp.monthNames, program.selection.epoch.epochJd, stepEnd_s, caption);
  program.selection.caption.Print(program.machine, caption.date, caption.clock.view(),
                                  kLoopDateBlank);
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

void RunDisplayLoop(Program& program, std::span<DisplaySatellite> satellites) {
  platform::Machine& machine = program.machine;
  const SelectionSettings& s = program.selection.settings;
  const EpochValues& epoch = program.selection.epoch;
  const bool sgp4AtEveryStep = program.options.sgp4AtEveryStep;
  const bool needsSun = program.needsSun();
  // Steps well inside the Sun's node interval take the Sun between its nodes, and its
  // exact position only where a shadow needs it; longer ones the exact Sun at every step.
  std::optional<ShadowsBetweenNodes> sunNodes;
  if (needsSun && 4 * s.stepTime <= time::kSunNodeInterval_s) sunNodes.emplace(epoch.epochJd);
  const bool needsEquinox = (needsSun && !sunNodes) || sgp4AtEveryStep;
  LoopCaption caption(program, program.options.captionsWhenSeen);
  bool displayedAny = false;
  LoopJobs jobs;
  orbit::StatesAhead* ahead = BeginStatesAhead(program, satellites);
  DisplayInstant instant;
  const bool plainMarks = !needsSun && program.selection.passFinder == nullptr && !sgp4AtEveryStep;

  // Step k ends at k stepTime, the last at finalTime: the displayed instants are the
  // whole multiples of the step in the window, and the final time.
  double stepEnd = 0;
  for (double step = 1;; ++step) {
    const double stepStart = stepEnd;
    stepEnd = StepEnd(s, step);
    const bool inWindow = s.initialTime <= stepEnd && stepEnd <= s.finalTime;
    // Markers alone have no use for the Julian date.
    const double jd = plainMarks ? 0 : stepEnd / kSecondsPerDay + epoch.epochJd;
    // The nutation and obliquity of the step end, once for the exact Sun, the sidereal time
    // and the equation of the equinoxes of every satellite that follows SGP4.
    const time::EquinoxTerms equinox =
        needsEquinox ? time::EquinoxTermsAt(jd) : time::EquinoxTerms{};
    // The Earth's rotation at the step end, the same for every satellite, one cosine and
    // sine per step: the epoch's sidereal angle turned at the constant rate for the
    // integrated orbits, the sidereal time of the instant itself for those that follow SGP4
    // at every step (their states are in the equator and equinox of each instant). The
    // instant's members are set one by one: the Sun's, a large one, only when it is needed.
    instant.time_s = stepEnd;
    instant.jd = jd;
    orbit::TurnEarthBy(instant.turn,
                       time::ReduceAngle(epoch.epochSiderealAngle + EarthRotationRate * stepEnd));
    if (sgp4AtEveryStep) {
      instant.sgp4Turn.emplace();
      orbit::TurnEarthBy(*instant.sgp4Turn, time::GreenwichSiderealTime(jd, equinox));
    }
    if (needsSun) {
      instant.sun = sunNodes ? InstantSun(jd, *sunNodes, stepEnd)
                             : InstantSun(stepEnd, time::SunPosition(equinox));
    }
    instant.inWindow = inWindow;
    instant.step_s = inWindow ? std::optional<double>(stepEnd - stepStart) : std::nullopt;
    instant.stride_s = std::abs(stepEnd - stepStart);

    // The caption depends on the step end alone, so propagating every satellite before
    // it leaves the screen as it was when each satellite was propagated in its turn.
    PropagateToStepEnd(program, stepStart, stepEnd, time::EquationOfEquinoxes(equinox), satellites,
                       jobs, ahead, !plainMarks);
    if (inWindow) {
      // The picture keeps the caption printer as it stands before its first displayed step.
      if (!displayedAny) caption.Settle();
      displayedAny = true;
      program.selection.picture.BeginStep(program, stepEnd, false);
    }
    if (!satellites.empty()) caption.Show(stepEnd);
    if (plainMarks) {
      // Out of the window a plain step asks nothing of its satellites.
      if (inWindow) MarkPlainStep(program, jobs, instant.turn);
    } else {
      for (DisplaySatellite& satellite : satellites) {
        if (!satellite.lost) ShowSatellite(program, satellite, instant);
      }
    }
    // Keep the window responsive even when a step draws nothing, and say how far the run is.
    machine.Refresh(stepEnd / s.finalTime);
    if (inWindow && program.outputs.animation) program.outputs.animation->Step(machine);

    if (s.singleStep && inWindow) {
      if (stepEnd == s.finalTime) machine.MarkPictureFinished();
      if (platform::UpperCase(machine.WaitKey(platform::KeyWait::NextStep)) == "X") break;
    }
    if (stepEnd == s.finalTime) break;
  }
  StoreJobStates(jobs);
  caption.Settle();
  if (ahead != nullptr) ahead->End();
  if (program.options.sun) {
    for (const DisplaySatellite& satellite : satellites) {
      machine.Notice(ShadowSummary(satellite.number, satellite.shadow));
    }
  }
}

}  // namespace orbigon::app
