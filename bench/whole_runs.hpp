// Whole runs of the real program, headless, timed from outside.
#pragma once

#include <string>
#include <vector>

namespace orbigon::bench {

// One selection of the five sample satellites: its span and step (minutes), and
// whether the world map is drawn.
struct Selection {
  std::string finalMinutes;
  std::string stepMinutes;
  bool worldMap = false;
};

// The processor seconds (user and system) of one run of build/orbigon --headless, started
// by itself (no shell), through `selection` and back to the end, in a fresh directory
// holding data/FIVESAT.DAT (and data/XYZMAP.DAT when the map is drawn), with `--ephemeris`
// when `ephemeris`; negative when the run did not end normally. Processor time, not the
// wall clock: what other processes on the machine take between the run's own turns is not
// counted.
double TimeWholeRun(const Selection& selection, bool ephemeris);

}  // namespace orbigon::bench
