// Screen rendering.
#include "platform/render.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fake_host.hpp"
#include "platform/font.hpp"
#include "platform/machine.hpp"

namespace orbigon::platform {
namespace {

using testing::FakeHost;

// The standard VGA sixteen-colour palette, as published.
constexpr std::uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                    0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Packs a colour as 0xRRGGBB, the layout of the kVga entries.
std::uint32_t Hex(const Rgb& c) {
  return (c.r << 16) | (c.g << 8) | c.b;
}

// Pixels lie row by row, so the index is y * width + x, and each holds a palette number. Nothing
// checks the range here: callers keep x and y inside the image.
const Rgb& At(const IndexedImage& image, int x, int y) {
  return PaletteColour(image.pixels[static_cast<std::size_t>(y) * image.width + x]);
}

TEST(Render, PaletteIsTheVgaPalette) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Hex(PaletteColour(i)), kVga[i]) << "colour " << i;
}

TEST(Render, GraphicsScreenIsOnePixelPerFrameBufferPixel) {
  FakeHost host;
  Machine machine{host};
  machine.ShowGraphicsScreen();
  for (int colour = 0; colour < 16; ++colour) {
    machine.raster().SetPoint(static_cast<float>(10 + colour), 300, colour);
  }
  // The bottom right corner is the last pixel of the image, index 307199, so a wrong row length or
  // size would show here.
  machine.raster().SetPoint(639, 479, 12);
  const IndexedImage image = RenderScreen(machine);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  ASSERT_EQ(image.pixels.size(), 640u * 480u);
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(Hex(At(image, 10 + colour, 300)), kVga[colour]) << "colour " << colour;
  }
  EXPECT_EQ(Hex(At(image, 639, 479)), 0xFF5555u);
  // The pixel just left of the sixteen coloured ones, black unless the row is shifted.
  EXPECT_EQ(Hex(At(image, 9, 300)), 0u);
}

TEST(Render, TextScreenIsLightGreyGlyphsOnBlack) {
  FakeHost host;
  Machine machine{host};
  // Rows and columns count from 1, so this is the last cell: x from 632 to 639 and y from 384 to
  // 399.
  machine.textScreen().Locate(25, 80);
  machine.textScreen().Print("\xdb");  // the full block lights its whole cell
  machine.textScreen().Locate(2, 3);
  machine.textScreen().Print("g");
  const IndexedImage image = RenderScreen(machine);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  for (int y = 384; y < 400; ++y) {
    for (int x = 632; x < 640; ++x) ASSERT_EQ(Hex(At(image, x, y)), 0xAAAAAAu) << x << "," << y;
  }
  const Glyph& g = GlyphOf('g');
  int lit = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 632; ++x) {
      // Row 2, column 3 with cells 8 wide and 16 high: x starts at (3 - 1) * 8 = 16 and y at (2 -
      // 1) * 16 = 16.
      const bool inCell = x >= 16 && x < 24 && y >= 16 && y < 32;
      // Each glyph row is a byte whose highest bit is the leftmost pixel: x = 16 tests bit 7, x =
      // 23 tests bit 0.
      const bool on = inCell && ((g[y - 16] >> (7 - (x - 16))) & 1);
      lit += on;
      ASSERT_EQ(Hex(At(image, x, y)), on ? 0xAAAAAAu : 0u) << x << "," << y;
    }
  }
  // Without this a blank glyph would pass the loop above with nothing drawn.
  EXPECT_GT(lit, 10);
}

}  // namespace
}  // namespace orbigon::platform
