// Turns the virtual PC's screen into pixels of the sixteen-colour palette.
#pragma once

#include <cstdint>
#include <vector>

namespace orbigon::platform {

class Machine;

struct Rgb {
  std::uint8_t r, g, b;
};

inline constexpr int kPaletteSize = 16;

// The standard sixteen-colour palette (0 black, 7 light grey, 8 dark grey, 15 white).
const Rgb& PaletteColour(int index);

// Palette indices 0..15, row-major.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The screen as shown: the graphics screen at 640 x 480, one pixel per frame-buffer
// pixel; the text screen as its 8 x 16 glyph rendering, 640 x 400.
IndexedImage RenderScreen(const Machine& machine);

}  // namespace orbigon::platform
