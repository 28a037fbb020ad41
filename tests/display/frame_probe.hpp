// Looking at the graphics screen's pixels in window coordinates.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/machine.hpp"

namespace orbigon::display::testing {

// The window as handed to SetWindow: x1 maps to pixel column 0, x2 to 639, y2 to pixel
// row 0 and y1 to 479.
struct Window {
  double x1, y1, x2, y2;
};

inline double PixelColumn(const Window& w, double x) {
  return (x - w.x1) / (w.x2 - w.x1) * (platform::kScreenWidth - 1);
}
inline double PixelRow(const Window& w, double y) {
  return (w.y2 - y) / (w.y2 - w.y1) * (platform::kScreenHeight - 1);
}

inline int PixelAt(const platform::Machine& machine, int column, int row) {
  if (column < 0 || column >= platform::kScreenWidth || row < 0 || row >= platform::kScreenHeight) {
    return -1;
  }
  return machine.raster().frame()[static_cast<std::size_t>(row * platform::kScreenWidth + column)];
}

// Whether a pixel of `colour` lies within `tolerance` pixels (each way) of the window
// point (x, y).
inline bool ColourNear(const platform::Machine& machine, const Window& w, double x, double y,
                       int colour, int tolerance = 1) {
  const int column = static_cast<int>(std::lround(PixelColumn(w, x)));
  const int row = static_cast<int>(std::lround(PixelRow(w, y)));
  for (int dr = -tolerance; dr <= tolerance; ++dr) {
    for (int dc = -tolerance; dc <= tolerance; ++dc) {
      if (PixelAt(machine, column + dc, row + dr) == colour) return true;
    }
  }
  return false;
}

inline int CountColour(const platform::Machine& machine, int colour) {
  int count = 0;
  for (std::uint8_t pixel : machine.raster().frame()) count += (pixel == colour) ? 1 : 0;
  return count;
}

inline int CountLit(const platform::Machine& machine) {
  int count = 0;
  for (std::uint8_t pixel : machine.raster().frame()) count += (pixel != 0) ? 1 : 0;
  return count;
}

}  // namespace orbigon::display::testing
