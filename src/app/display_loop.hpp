// The propagation and display loop of a selection.
#pragma once

#include <limits>
#include <string>

#include "app/program.hpp"
#include "time/julian_date.hpp"

namespace orbigon::app {

// Steps time from the epoch to `finalTime` in steps of `stepTime` (the last one cut to
// end at `finalTime`), propagates all the satellites over each step together, then
// refreshes the date and clock caption and marks each satellite inside the display
// window. In single-step mode it waits for a key after every displayed step and ends on
// "X".
//
// A satellite whose orbit the integrator cannot carry to the step end (an orbit through
// the Earth's centre, say) keeps its last good state and is neither propagated nor
// marked again in this selection; the others go on.
void RunDisplayLoop(Program& program);

// Prints the caption of the step that ends at `stepEnd_s` over the top-left corner.
void PrintStepCaption(Program& program, double stepEnd_s);

// The texts a run of captions shares: the date is made once a day, the clock at every step.
struct StepCaption {
  double dayNumber = std::numeric_limits<double>::quiet_NaN();  // none yet
  time::CalendarDate dayStart{};
  double wholeDay = std::numeric_limits<double>::quiet_NaN();
  std::string date;
};

// As above, for one of a run of steps that share `caption`.
void PrintStepCaption(Program& program, double stepEnd_s, StepCaption& caption);

// The end of step `step` (1, 2, ...) of the loop, seconds after the epoch: `step` times
// `stepTime`, or `finalTime` for the step that reaches it or comes within a sliver of it.
double StepEnd(const SelectionSettings& s, double step);

}  // namespace orbigon::app
