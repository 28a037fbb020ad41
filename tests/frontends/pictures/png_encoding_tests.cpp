// PNG encoding: indexed colour whose decoded pixels are the screen's palette colours.
#include "frontends/pictures/png_encoding.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "frontends/pictures/snapshot_writer.hpp"
#include "frontends/test_support.hpp"
#include "platform/machine.hpp"
#include "platform/render.hpp"

namespace orbigon::frontends {
namespace {

struct Decoded {
  png_uint_32 width = 0, height = 0, format = 0;
  std::vector<png_byte> rgb;
};

Decoded Decode(const std::string& png) {
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  Decoded decoded;
  if (!png_image_begin_read_from_memory(&read, png.data(), png.size())) return decoded;
  decoded.width = read.width;
  decoded.height = read.height;
  decoded.format = read.format;
  read.format = PNG_FORMAT_RGB;
  decoded.rgb.resize(PNG_IMAGE_SIZE(read));
  if (!png_image_finish_read(&read, nullptr, decoded.rgb.data(), 0, nullptr)) decoded.rgb.clear();
  return decoded;
}

TEST(PngEncoding, DecodedPixelsAreThePaletteColoursOfTheScreen) {
  testing::SilentHost host;
  platform::Machine machine(host);
  machine.ShowGraphicsScreen();
  for (int colour = 0; colour < 16; ++colour) {
    machine.raster().Line(static_cast<float>(colour * 40), 0, static_cast<float>(colour * 40 + 39),
                          479, colour);
  }
  machine.raster().SetPoint(639, 0, 9);  // an odd column: the low nibble of its byte
  machine.textScreen().Print("ORBIGON");
  const platform::IndexedImage image = platform::RenderScreen(machine);
  const Decoded decoded = Decode(ScreenPng(machine));
  ASSERT_EQ(decoded.width, 640u);
  ASSERT_EQ(decoded.height, 480u);
  EXPECT_NE(decoded.format & PNG_FORMAT_FLAG_COLORMAP, 0u) << "indexed colour";
  ASSERT_EQ(decoded.rgb.size(), image.pixels.size() * 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const platform::Rgb& p = platform::PaletteColour(image.pixels[i]);
    ASSERT_EQ(decoded.rgb[3 * i], p.r) << i;
    ASSERT_EQ(decoded.rgb[3 * i + 1], p.g) << i;
    ASSERT_EQ(decoded.rgb[3 * i + 2], p.b) << i;
  }

  // The text screen at its own size.
  machine.ShowTextScreen();
  machine.textScreen().Print("text");
  const Decoded text = Decode(ScreenPng(machine));
  EXPECT_EQ(text.width, 640u);
  EXPECT_EQ(text.height, 400u);
  EXPECT_FALSE(text.rgb.empty());
}

TEST(PngEncoding, AnImageWithTheWrongNumberOfPixelsGivesNothing) {
  EXPECT_EQ(EncodePng(platform::IndexedImage{4, 4, std::vector<std::uint8_t>(3)}), "");
  EXPECT_EQ(EncodePng(platform::IndexedImage{}), "");
  EXPECT_FALSE(EncodePng(platform::IndexedImage{3, 1, {1, 2, 3}}).empty());
}

}  // namespace
}  // namespace orbigon::frontends
