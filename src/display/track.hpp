// What makes a picture readable beyond its points: the legend of names in the bottom-left
// corner, tracks joined by lines, and a ring about each satellite's last position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "display/view_point.hpp"
#include "platform/machine.hpp"

namespace orbigon::display {

inline constexpr std::size_t kLegendNameLength = 30;
inline constexpr int kNowRingRadius_px = 3;

struct LegendRow {
  std::string name;     // UTF-8, as the element set gives it
  std::int16_t colour;  // the satellite's colour
  int flyingWith = 0;   // the earlier satellite whose points it shares, 0 for none
};

// The legend row's text in code page 437: the name cut to kLegendNameLength characters
// (characters the code page lacks, control characters and malformed UTF-8 as "?"),
// followed by "  = with N" when the satellite flies with satellite N.
std::string LegendText(const LegendRow& row);

// Prints one row of the graphics text grid per entry, the last entry on the bottom row and
// the first highest, each from column 1 in the entry's colour. The text colour is white
// again afterwards.
void DrawLegend(platform::Machine& machine, std::span<const LegendRow> rows);

// One satellite's track as a line: its point of the previous displayed step, if drawn.
struct TrackLine {
  bool lastDrawn = false;
  ViewPoint last;
  std::int16_t lastColour = 0;  // the colour its marker was set in
};

// After the marker of a displayed step (at `point`, set in `markerColour` when `drawn`):
// when it and the previous step's marker are both drawn, joins them by a line in
// `lineColour`, then sets both markers again in their own colours where those differ, so
// that the points look as they would without the line. Remembers the step's point.
void JoinTrack(platform::Machine& machine, TrackLine& line, const ViewPoint& point, bool drawn,
               std::int16_t lineColour, std::int16_t markerColour);

// The ring of kNowRingRadius_px pixels about a marker at `point`.
void DrawNowRing(platform::Machine& machine, const ViewPoint& point, std::int16_t colour);

}  // namespace orbigon::display
