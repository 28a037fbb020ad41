// The PC's underline cursor, as the window and the web page draw it over the screen.
#pragma once

#include <algorithm>

#include "platform/machine.hpp"

namespace orbigon::frontends {

// Calls paint(i) for the index i (row-major, 640 a row) of every pixel of the cursor at
// the machine's cursor cell: the cell's two pixel rows above its bottom one, within the
// first `height` rows of the picture.
template <class Paint>
void ForEachCursorPixel(const platform::Machine& machine, int height, Paint paint) {
  const int row = std::clamp(machine.textScreen().cursorRow(), 1, machine.textScreen().rows());
  const int column = std::clamp(machine.textScreen().cursorColumn(), 1, platform::kTextColumns);
  const int top = (row - 1) * platform::kCellHeight;
  const int left = (column - 1) * platform::kCellWidth;
  for (int y = top + 13; y <= top + 14 && y < height; ++y) {
    for (int x = left; x < left + platform::kCellWidth; ++x) paint(y * platform::kScreenWidth + x);
  }
}

}  // namespace orbigon::frontends
