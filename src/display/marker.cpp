#include "display/marker.hpp"

namespace orbigon::display {

std::int16_t EclipsedColour(std::int16_t colour) {
  const int low = colour & 0xFF;
  const int drawn = low > 15 ? 15 : low;
  return static_cast<std::int16_t>(drawn >= 9 ? drawn - 8 : 8);
}

}  // namespace orbigon::display
