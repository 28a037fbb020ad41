#include "display/marker.hpp"

#include <cmath>

namespace orbigon::display {

bool PlotMarker(platform::Machine& machine, const ViewMatrix& view, MarkerState& state,
                const std::array<double, 3>& position, std::int16_t colour) {
  const RealVector earthFixed(position);
  RealVector w;
  MatrixTimesVector(view, earthFixed, w, 3, 3);
  const double radius = std::sqrt(w(2) * w(2) + w(3) * w(3));

  const bool bothInFront = w(1) >= 0.0 && state.lastDepth >= 0.0;
  const bool bothClearOfDisc = radius >= 1.0 && state.lastRadius >= 1.0;
  const bool shown = bothInFront || bothClearOfDisc;
  if (shown) machine.SetPoint(static_cast<float>(w(2)), static_cast<float>(w(3)), colour);

  state.lastEast = w(2);
  state.lastNorth = w(3);
  state.lastDepth = w(1);
  state.lastRadius = std::sqrt(state.lastEast * state.lastEast + state.lastNorth * state.lastNorth);
  return shown;
}

std::int16_t EclipsedColour(std::int16_t colour) {
  const int low = colour & 0xFF;
  const int drawn = low > 15 ? 15 : low;
  return static_cast<std::int16_t>(drawn >= 9 ? drawn - 8 : 8);
}

}  // namespace orbigon::display
