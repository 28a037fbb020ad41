#include "app/shadow_tally.hpp"

#include <cstdio>

namespace orbigon::app {

std::string ShadowSummary(int satellite, const ShadowTally& tally) {
  char text[160];
  std::snprintf(text, sizeof text,
                "satellite %d: %d eclipse%s, the longest %.1f min, %.1f %% of the time in shadow",
                satellite, tally.eclipses(), tally.eclipses() == 1 ? "" : "s",
                tally.longest_s() / 60, 100 * tally.shadowShare());
  return text;
}

}  // namespace orbigon::app
