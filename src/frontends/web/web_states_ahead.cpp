#include "frontends/web/web_states_ahead.hpp"

#include <emscripten.h>

#include <cmath>

// The bodies below are JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(int, orbigon_ahead_begin, (const double* states, int count, double stepTime_s,
                                 double finalTime_s), {
  if (!Module['ahead']) return 0;
  return Module['ahead'].begin(HEAPF64.slice(states >> 3, (states >> 3) + 6 * count),
                               stepTime_s, finalTime_s) ? 1 : 0;
});

// Copies up to `capacity` steps of orbit i (six doubles each) to `states`; the number
// copied, or -1 when no more will come (its helper failed). `lost` gets [1, time,
// outcome] when the last of them is the step it was lost in.
EM_JS(int, orbigon_ahead_take, (int i, double* states, int capacity, double* lost), {
  return Module['ahead'].take(i, HEAPF64, states >> 3, capacity, lost >> 3);
});

// Resolves when more states have come, or a helper failed.
EM_ASYNC_JS(void, orbigon_ahead_wait, (), {
  await Module['ahead'].wait();
});

EM_JS(void, orbigon_ahead_end, (), {
  if (Module['ahead']) Module['ahead'].end();
});
// clang-format on

namespace orbigon::frontends {

bool WebStatesAhead::Begin(std::span<const orbit::StateVector> orbits, double stepTime_s,
                           double finalTime_s) {
  orbits_.clear();
  if (!(stepTime_s > 0) || !(finalTime_s / stepTime_s >= kLeastSteps)) return false;
  std::vector<double> states;
  for (const orbit::StateVector& x : orbits) states.insert(states.end(), x.begin(), x.end());
  if (orbigon_ahead_begin(states.data(), static_cast<int>(orbits.size()), stepTime_s,
                          finalTime_s) == 0) {
    return false;
  }
  orbits_.resize(orbits.size());
  return true;
}

bool WebStatesAhead::Take(std::size_t i, orbit::Rkf78Job& job) {
  Orbit& orbit = orbits_.at(i);
  while (orbit.next == orbit.steps) {
    orbit.next = 0;
    orbit.steps = 0;
    orbit.lost = {};
    const int steps = orbigon_ahead_take(static_cast<int>(i), orbit.states.data(),
                                         static_cast<int>(kChunkSteps), orbit.lost.data());
    if (steps < 0) return false;
    orbit.steps = static_cast<std::size_t>(steps);
    if (orbit.steps == 0) orbigon_ahead_wait();
  }
  const double* x = orbit.states.data() + orbit.next * 6;
  for (std::size_t e = 0; e < 6; ++e) job.x[e] = x[e];
  ++orbit.next;
  if (orbit.next == orbit.steps && orbit.lost[0] != 0) {
    job.t_s = orbit.lost[1];
    job.outcome = static_cast<orbit::IntegrationOutcome>(static_cast<int>(orbit.lost[2]));
  } else {
    job.outcome = orbit::IntegrationOutcome::Reached;
  }
  return true;
}

void WebStatesAhead::End() {
  orbits_.clear();
  orbigon_ahead_end();
}

}  // namespace orbigon::frontends
