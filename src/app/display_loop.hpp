// The propagation and display loop of a selection.
#pragma once

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/gp_satellites.hpp"
#include "app/program.hpp"
#include "app/shadow_tally.hpp"
#include "app/sunlight.hpp"
#include "orbit/earth_fixed.hpp"
#include "orbit/rkf78_lanes.hpp"
#include "orbit/satellite_table.hpp"
#include "time/julian_date.hpp"

namespace orbigon::app {

// One satellite of a selection's display: where it comes from, its state and the colour
// of its marker, its eclipses, and whether it is lost.
struct DisplaySatellite {
  int number = 0;                            // 1 to 5
  orbit::SatelliteRecord* record = nullptr;  // its elements, marker colour and state
  GpSatellite* gp = nullptr;                 // the element set it follows, if any
  bool lost = false;                         // no longer carried or marked in this display
  // Its orbit's index among those whose states are computed ahead of the loop, or -1.
  int orbitAhead = -1;
  ShadowTally shadow{};     // its eclipses over the displayed steps (--sun)
  SettledShadow settled{};  // its share of the Sun, shown to stay a while
};

// The records of the selection's satellites, in order.
std::vector<DisplaySatellite> DisplaySatellitesOf(Selection& selection);

// One instant of the display: the epoch or a step end.
struct DisplayInstant {
  double time_s = 0;  // after the epoch
  double jd = 0;
  orbit::EarthTurn turn{};  // the Earth's rotation at the instant
  // The Earth's rotation for the satellites that follow SGP4 at every step, when it is not
  // `turn`: the sidereal time of the instant itself.
  std::optional<orbit::EarthTurn> sgp4Turn;
  InstantSun sun;                // the Sun, when the run needs it
  bool inWindow = false;         // the satellites are marked on the picture
  std::optional<double> step_s;  // the displayed step that ends here, for the eclipses
  double stride_s = 0;           // the time since the instant before, if any
};

// Shows `satellite` at `instant`: its position in the frame that turns with the Earth, how
// much of the Sun it sees, its marker when the instant is in the display window, its
// eclipses over the step, and its row of the ephemeris.
void ShowSatellite(Program& program, DisplaySatellite& satellite, const DisplayInstant& instant);

// Steps time from the epoch to `finalTime` in steps of `stepTime` (the last one cut to
// end at `finalTime`), propagates all the satellites over each step together, then
// refreshes the date and clock caption and marks each satellite inside the display
// window. In single-step mode it waits for a key after every displayed step and ends on
// "X".
//
// A satellite whose orbit the integrator cannot carry to the step end (an orbit through
// the Earth's centre, say) keeps its last good state and is neither propagated nor
// marked again in this selection; the others go on.
void RunDisplayLoop(Program& program, std::span<DisplaySatellite> satellites);

// Prints the caption of the step that ends at `stepEnd_s` over the top-left corner.
void PrintStepCaption(Program& program, double stepEnd_s);

// The texts a run of captions shares: the date is made once a day, the clock when it may
// have changed.
struct StepCaption {
  double dayNumber = std::numeric_limits<double>::quiet_NaN();  // none yet
  time::CalendarDate dayStart{};
  double wholeDay = std::numeric_limits<double>::quiet_NaN();
  std::string date;
  time::ClockText clock{};
  // The date and clock above are those of every step end from `steadyFrom_s` up to (not
  // including) `steadyUntil_s`; none when they are equal.
  double steadyFrom_s = 0;
  double steadyUntil_s = 0;
};

// The date and clock texts of the step that ends at `stepEnd_s` after the epoch at Julian
// date `epochJd`, in `caption`, one of a run of steps that share it: the same texts as a
// fresh `caption` would get.
void MakeStepCaption(const time::MonthNames& monthNames, double epochJd, double stepEnd_s,
                     StepCaption& caption);

// The width of the date caption of each of a run of step ends in increasing order: the date
// made once a day, and looked at only when a step end may be of another day.
struct StepDateWidth {
  double from_s = 0;  // the date is that of every step end from `from_s` up to `until_s`
  double until_s = 0;
  std::size_t width = 0;
  std::size_t At(const time::MonthNames& monthNames, double epochJd, double stepEnd_s);
};

// PrintStepCaption for one of a run of steps that share `caption`.
void PrintStepCaption(Program& program, double stepEnd_s, StepCaption& caption);

// The end of step `step` (1, 2, ...) of the loop, seconds after the epoch: `step` times
// `stepTime`, or `finalTime` for the step that reaches it or comes within a sliver of it.
double StepEnd(const SelectionSettings& s, double step);

// An integrated orbit carried over the loop's steps apart from the loop, as RunDisplayLoop
// carries it: `job.x` its state at the end of the step before, `job.outcome` Reached
// while it can be carried; once it cannot, `job` as the integrator left it and
// `lostStep` the step at which that happened.
struct CarriedOrbit {
  orbit::Rkf78Job job{};
  double lostStep = 0;
};

// Carries `orbits` together over the steps `firstStep`, firstStep + 1, ... of the loop of
// `s`, at most `count` of them and none after the step that ends at the final time, with
// the integrator calls the loop makes, so that every state is the loop's to the bit. Orbit
// i's state at the end of step firstStep + n goes to states[(i * count + n) * 6] on; an
// orbit lost stops there (its last good state written for the step it was lost in).
// Returns the number of steps carried: fewer than `count` once the last step is carried
// or every orbit is lost (none when that was before `firstStep`).
std::size_t CarryOverSteps(const SelectionSettings& s, double firstStep, std::size_t count,
                           std::span<CarriedOrbit> orbits, double* states);

}  // namespace orbigon::app
