#include "display/marker.hpp"

namespace orbigon::display {

bool PlotMarker(platform::Machine& machine, const ViewMatrix& view, MarkerState& state,
                const std::array<double, 3>& position, std::int16_t colour) {
  const ViewPoint point = ToViewPoint(view, RealVector(position));
  const bool shown = BothInFrontOrClearOfDisc(state.last, point);
  if (shown)
    machine.SetPoint(static_cast<float>(point.east), static_cast<float>(point.north), colour);
  state.last = point;
  return shown;
}

}  // namespace orbigon::display
