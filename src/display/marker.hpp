// A satellite's marker: one point in its colour per position, unless the globe hides it.
#pragma once

#include <array>
#include <cstdint>

#include "display/matrix.hpp"
#include "display/view_point.hpp"
#include "platform/machine.hpp"

namespace orbigon::display {

// The previous position of one satellite in view coordinates, as the last PlotMarker left
// it. All zero before a display's first call, which counts as in front and within the disc.
struct MarkerState {
  ViewPoint last;
};

// Marks the Earth-fixed `position` (Earth radii) at window coordinates (view axis 2, view
// axis 3) when it and the previous position are both in front or both clear of the disc
// (BothInFrontOrClearOfDisc). Always records the position in `state`. Returns whether the
// point was set.
inline bool PlotMarker(platform::Machine& machine, const ViewMatrix& view, MarkerState& state,
                       const std::array<double, 3>& position, std::int16_t colour) {
  const ViewPoint point = ToViewPoint(view, RealVector(position));
  const bool shown = BothInFrontOrClearOfDisc(state.last, point);
  // Recorded member by member before the point is set, straight from the registers that
  // hold it: a copy of the whole would go through memory and stall on reading it back.
  state.last.east = point.east;
  state.last.north = point.north;
  state.last.depth = point.depth;
  state.last.radiusSquared = point.radiusSquared;
  if (shown) {
    machine.raster().SetPoint(static_cast<float>(point.east), static_cast<float>(point.north),
                              colour);
  }
  return shown;
}

// The colour a satellite of `colour` is marked in while the Earth hides any of the Sun from
// it: the bright colours 9 to 15 become their dark counterparts 1 to 7, and every other
// colour (0 and the dark colours 1 to 8, which have no darker one but black) becomes dark
// grey 8, so no eclipsed marker is black on the black sky. A colour outside 0 to 15 is
// first taken as the point operation draws it (its low 8 bits, anything above 15 as 15).
std::int16_t EclipsedColour(std::int16_t colour);

}  // namespace orbigon::display
