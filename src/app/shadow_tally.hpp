// The eclipses of one satellite over a display: how many, the longest, the time in shadow.
#pragma once

#include <algorithm>
#include <string>

namespace orbigon::app {

class ShadowTally {
 public:
  // One displayed step of `step_s` seconds whose end the satellite saw `sunlit` of the Sun
  // at. A step counts as in shadow when any of the Sun is hidden; consecutive such steps
  // are one eclipse, and the first of them begins it.
  void Add(double step_s, double sunlit) {
    span_s_ += step_s;
    if (sunlit >= 1) {
      current_s_ = -1;
      return;
    }
    if (current_s_ < 0) {
      ++eclipses_;
      current_s_ = 0;
    }
    current_s_ += step_s;
    shadow_s_ += step_s;
    longest_s_ = std::max(longest_s_, current_s_);
  }

  int eclipses() const { return eclipses_; }
  double longest_s() const { return longest_s_; }
  // The share of the displayed time spent in shadow, 0 to 1 (0 for no time at all).
  double shadowShare() const { return span_s_ > 0 ? shadow_s_ / span_s_ : 0; }

 private:
  int eclipses_ = 0;
  double current_s_ = -1;  // the eclipse in progress so far; negative in sunlight
  double longest_s_ = 0;
  double shadow_s_ = 0;
  double span_s_ = 0;
};

// "satellite K: N eclipses, longest M min, P % of the time in shadow".
std::string ShadowSummary(int satellite, const ShadowTally& tally);

}  // namespace orbigon::app
