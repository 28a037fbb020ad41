#include "display/observer_mark.hpp"

#include "display/view_point.hpp"

namespace orbigon::display {

void DrawObserverCross(platform::Machine& machine, const ViewMatrix& view,
                       const std::array<double, 3>& position) {
  const ViewPoint point = ToViewPoint(view, RealVector(position));
  // The markers' rule for a point on its own: shown when in front.
  if (!BothInFrontOrClearOfDisc(point, point)) return;
  machine.raster().Cross(static_cast<float>(point.east), static_cast<float>(point.north),
                         kObserverCrossArm_px, kObserverColour);
}

}  // namespace orbigon::display
