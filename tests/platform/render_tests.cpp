// Screen rendering and PNG files.
#include "platform/render.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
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

std::uint32_t Hex(const Rgb& c) {
  return (c.r << 16) | (c.g << 8) | c.b;
}

const Rgb& At(const RgbImage& image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y) * image.width + x];
}

TEST(Render, PaletteIsTheVgaPalette) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Hex(PaletteColour(i)), kVga[i]) << "colour " << i;
}

TEST(Render, GraphicsScreenIsOnePixelPerFrameBufferPixel) {
  FakeHost host;
  Machine machine{host};
  machine.ShowGraphicsScreen();
  for (int colour = 0; colour < 16; ++colour) {
    machine.SetPoint(static_cast<float>(10 + colour), 300, colour);
  }
  machine.SetPoint(639, 479, 12);
  const RgbImage image = RenderScreen(machine);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  ASSERT_EQ(image.pixels.size(), 640u * 480u);
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(Hex(At(image, 10 + colour, 300)), kVga[colour]) << "colour " << colour;
  }
  EXPECT_EQ(Hex(At(image, 639, 479)), 0xFF5555u);
  EXPECT_EQ(Hex(At(image, 9, 300)), 0u);
}

TEST(Render, TextScreenIsLightGreyGlyphsOnBlack) {
  FakeHost host;
  Machine machine{host};
  machine.Locate(25, 80);
  machine.Print("\xdb");  // the full block lights its whole cell
  machine.Locate(2, 3);
  machine.Print("g");
  const RgbImage image = RenderScreen(machine);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  for (int y = 384; y < 400; ++y) {
    for (int x = 632; x < 640; ++x) ASSERT_EQ(Hex(At(image, x, y)), 0xAAAAAAu) << x << "," << y;
  }
  const Glyph& g = GlyphOf('g');
  int lit = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 632; ++x) {
      const bool inCell = x >= 16 && x < 24 && y >= 16 && y < 32;
      const bool on = inCell && ((g[y - 16] >> (7 - (x - 16))) & 1);
      lit += on;
      ASSERT_EQ(Hex(At(image, x, y)), on ? 0xAAAAAAu : 0u) << x << "," << y;
    }
  }
  EXPECT_GT(lit, 10);
}

class PngFile : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ =
        std::filesystem::temp_directory_path() / ("orbigon-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::filesystem::path directory_;
};

TEST_F(PngFile, WrittenPixelsReadBackExactly) {
  FakeHost host;
  Machine machine{host};
  machine.ShowGraphicsScreen();
  for (int colour = 0; colour < 16; ++colour) {
    machine.Line(static_cast<float>(colour * 40), 0, static_cast<float>(colour * 40 + 39), 479,
                 colour);
  }
  machine.Print("ORBIGON");
  const RgbImage image = RenderScreen(machine);
  const std::string path = (directory_ / "screen.png").string();
  std::string error;
  ASSERT_TRUE(WritePng(path, image, &error)) << error;

  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&read, path.c_str())) << read.message;
  EXPECT_EQ(read.width, 640u);
  EXPECT_EQ(read.height, 480u);
  EXPECT_EQ(read.format & PNG_FORMAT_FLAG_COLOR, PNG_FORMAT_FLAG_COLOR);
  EXPECT_EQ(read.format & PNG_FORMAT_FLAG_ALPHA, 0u);
  read.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(read));
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, bytes.data(), 0, nullptr)) << read.message;
  ASSERT_EQ(bytes.size(), image.pixels.size() * 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const Rgb& p = image.pixels[i];
    ASSERT_EQ(bytes[3 * i], p.r) << i;
    ASSERT_EQ(bytes[3 * i + 1], p.g) << i;
    ASSERT_EQ(bytes[3 * i + 2], p.b) << i;
  }
  // Every palette colour made it into the file.
  for (int colour = 0; colour < 16; ++colour) {
    const std::size_t i = static_cast<std::size_t>(240) * 640 + colour * 40 + 20;
    EXPECT_EQ((bytes[3 * i] << 16) | (bytes[3 * i + 1] << 8) | bytes[3 * i + 2],
              static_cast<int>(kVga[colour]))
        << "colour " << colour;
  }
}

TEST_F(PngFile, FailureIsReportedNotThrown) {
  RgbImage image{2, 2, std::vector<Rgb>(4, Rgb{1, 2, 3})};
  std::string error;
  EXPECT_FALSE(WritePng((directory_ / "no/such/dir/x.png").string(), image, &error));
  EXPECT_FALSE(error.empty());
  RgbImage broken{4, 4, std::vector<Rgb>(3)};
  error.clear();
  EXPECT_FALSE(WritePng((directory_ / "broken.png").string(), broken, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace orbigon::platform
