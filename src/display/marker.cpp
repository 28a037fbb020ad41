#include "display/marker.hpp"

namespace orbigon::display {

bool PlotMarker(platform::Machine& machine, const ViewMatrix& view, MarkerState& state,
                const std::array<double, 3>& position, std::int16_t colour) {
  const ViewPoint point = ToViewPoint(view, RealVector(position));
  const bool shown = BothInFrontOrClearOfDisc(state.last, point);
  // Recorded member by member before the point is set, straight from the registers that
  // hold it: a copy of the whole would go through memory and stall on reading it back.
  state.last.east = point.east;
  state.last.north = point.north;
  state.last.depth = point.depth;
  state.last.radiusSquared = point.radiusSquared;
  if (shown)
    machine.raster().SetPoint(static_cast<float>(point.east), static_cast<float>(point.north),
                              colour);
  return shown;
}

std::int16_t EclipsedColour(std::int16_t colour) {
  const int low = colour & 0xFF;
  const int drawn = low > 15 ? 15 : low;
  return static_cast<std::int16_t>(drawn >= 9 ? drawn - 8 : 8);
}

}  // namespace orbigon::display
