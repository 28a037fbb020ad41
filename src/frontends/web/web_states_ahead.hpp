// The page's helper workers as the display loop's source of integrated states: where the
// page has helpers (see ahead.js), each orbit of a long run is carried in one of them while
// the program draws, and the program takes its states in chunks as they come.
// Emscripten itself stays inside web_states_ahead.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "orbit/states_ahead.hpp"

namespace orbigon::frontends {

// Module.ahead, when the page gives the program one, takes the loop's orbits
// (begin(states, stepTime_s, finalTime_s) -> whether its helpers carry them), hands over
// the states that have come (take(i, ...), -1 when none will come: the helper failed),
// resolves wait() when more come or a helper fails, and drops the rest at end(). A run of fewer
// than kLeastSteps steps is left to the loop: starting the helpers would cost more than they save.
class WebStatesAhead : public orbit::StatesAhead {
 public:
  static constexpr double kLeastSteps = 10000;

  bool Begin(std::span<const orbit::StateVector> orbits, double stepTime_s,
             double finalTime_s) override;
  // Takes the next chunk of orbit i from the page when its own is used up, sleeping
  // (through ASYNCIFY) until one comes; false once the orbit's helper has failed and
  // every state it sent is taken.
  bool Take(std::size_t i, orbit::Rkf78Job& job) override;
  void End() override;

 private:
  static constexpr std::size_t kChunkSteps = 4096;
  struct Orbit {
    std::vector<double> states = std::vector<double>(kChunkSteps * 6);
    std::size_t next = 0;   // the next step in `states`
    std::size_t steps = 0;  // steps in `states`
    // [1 when the last step in `states` is the one the orbit was lost in, its time, the
    // outcome]
    std::array<double, 3> lost{};
  };
  std::vector<Orbit> orbits_;
};

}  // namespace orbigon::frontends
