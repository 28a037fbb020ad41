// Turns the virtual PC's screen into RGB pixels, and writes PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orbigon::platform {

class Machine;

struct Rgb {
  std::uint8_t r, g, b;
};

// The standard sixteen-colour palette (0 black, 7 light grey, 8 dark grey, 15 white).
const Rgb& PaletteColour(int index);

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row-major
};

// The screen as shown: the graphics screen at 640 x 480, one pixel per frame-buffer
// pixel; the text screen as its 8 x 16 glyph rendering, 640 x 400.
RgbImage RenderScreen(const Machine& machine);

// Writes `image` as an 8-bit RGB PNG; false (with errno-style detail in `error`) on failure.
bool WritePng(const std::string& path, const RgbImage& image, std::string* error = nullptr);

}  // namespace orbigon::platform
