// Day and night on the globe: the line between them and the point under the Sun.
#pragma once

#include <array>
#include <cstdint>

#include "display/matrix.hpp"
#include "platform/machine.hpp"

namespace orbigon::display {

inline constexpr std::int16_t kDayNightColour = 14;                     // yellow
inline constexpr double kDayNightDotStep_rad = 0.05235987755982989;     // 3 degrees
inline constexpr double kSubsolarRingRadius_rad = 0.05235987755982989;  // 3 degrees

// Draws the day-night line for the Sun in Earth-fixed direction `towardSun` (any length):
// the great circle 90 degrees from the subsolar point, as a dot every 3 degrees wherever it
// faces the viewer (depth >= 0). When the subsolar point itself faces the viewer, it is
// marked by a point and a ring 3 degrees about it, drawn with the graticule's far-side rule.
void DrawDayNightLine(platform::Machine& machine, const ViewMatrix& view,
                      const std::array<double, 3>& towardSun);

}  // namespace orbigon::display
