// The observer's place on the globe: a small white cross.
#pragma once

#include <array>

#include "display/matrix.hpp"
#include "platform/machine.hpp"

namespace orbigon::display {

inline constexpr int kObserverCrossArm_px = 2;  // 5 x 5 pixels
inline constexpr int kObserverColour = 15;

// Draws the cross at the Earth-fixed `position` (Earth radii) when it is on the visible
// face of the globe (in front, as a marker there would be shown).
void DrawObserverCross(platform::Machine& machine, const ViewMatrix& view,
                       const std::array<double, 3>& position);

}  // namespace orbigon::display
