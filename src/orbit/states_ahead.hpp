// Integrated orbits carried elsewhere, ahead of the display loop that shows them: a front
// end with processors to spare (the web page's helper workers) computes each orbit's
// states at the loop's step ends by the same integrator calls the loop makes, and the loop
// takes them in order instead of integrating them itself. An orbit's state at a step end
// depends on its state at the step's start and the two times alone (the integrator starts
// every step from the same guess, and lanes do not share results), so the states are the
// same bits wherever they are computed.
#pragma once

#include <cstddef>
#include <span>

#include "orbit/rkf78_lanes.hpp"
#include "orbit/state_vector.hpp"

namespace orbigon::orbit {

class StatesAhead {
 public:
  virtual ~StatesAhead() = default;

  // The loop is about to carry `orbits` (their states at time 0) over its steps: step k
  // ends at k * stepTime_s, the last at finalTime_s. True when their states will be taken
  // from here, in order, until the loop ends; false leaves the loop to integrate them.
  virtual bool Begin(std::span<const StateVector> orbits, double stepTime_s,
                     double finalTime_s) = 0;

  // Orbit i's next step, `job` the loop's integrator job for it (the step's start and end,
  // the state at its start). True when `job` is then as the loop's own integration would
  // leave it: `x` the state at the step end and `outcome` Reached, or the orbit's last
  // good state, its time `t_s` and the outcome that stopped it (the orbit is then not
  // asked for again). False, `job` untouched, when the orbit's states can no longer come
  // from here (what computed them failed): the loop integrates it itself from then on.
  virtual bool Take(std::size_t i, Rkf78Job& job) = 0;

  // The loop has ended (its final step, or "X" in single-step mode): what is still being
  // computed for it is dropped.
  virtual void End() = 0;
};

}  // namespace orbigon::orbit
