#include "platform/render.hpp"

#include <array>

#include "platform/font.hpp"
#include "platform/machine.hpp"

namespace orbigon::platform {
namespace {

constexpr std::array<Rgb, kPaletteSize> kPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

IndexedImage RenderText(const Machine& machine) {
  IndexedImage image;
  image.width = kScreenWidth;
  image.height = kTextRows * kCellHeight;
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, kTextBackground);
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const Glyph& glyph = GlyphOf(machine.textScreen().text()[row][column]);
      for (int y = 0; y < kCellHeight; ++y) {
        const std::size_t line = static_cast<std::size_t>(row * kCellHeight + y) * image.width;
        for (int x = 0; x < kCellWidth; ++x) {
          if (glyph[y] & (0x80 >> x))
            image.pixels[line + column * kCellWidth + x] = kTextScreenForeground;
        }
      }
    }
  }
  return image;
}

IndexedImage RenderGraphics(const Machine& machine) {
  IndexedImage image;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.pixels.reserve(machine.raster().frame().size());
  for (std::uint8_t index : machine.raster().frame()) image.pixels.push_back(index & 15);
  return image;
}

}  // namespace

const Rgb& PaletteColour(int index) {
  return kPalette[static_cast<std::size_t>(index & 15)];
}

IndexedImage RenderScreen(const Machine& machine) {
  return machine.mode() == ScreenMode::Graphics ? RenderGraphics(machine) : RenderText(machine);
}

}  // namespace orbigon::platform
