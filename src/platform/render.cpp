#include "platform/render.hpp"

#include <png.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "platform/font.hpp"
#include "platform/machine.hpp"
#include "platform/png_file.hpp"

namespace orbigon::platform {
namespace {

constexpr std::array<Rgb, 16> kPalette = {{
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

RgbImage RenderText(const Machine& machine) {
  RgbImage image;
  image.width = kScreenWidth;
  image.height = kTextRows * kCellHeight;
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height,
                      kPalette[kTextBackground]);
  const Rgb& ink = kPalette[kTextScreenForeground];
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const Glyph& glyph = GlyphOf(machine.text()[row][column]);
      for (int y = 0; y < kCellHeight; ++y) {
        const std::size_t line = static_cast<std::size_t>(row * kCellHeight + y) * image.width;
        for (int x = 0; x < kCellWidth; ++x) {
          if (glyph[y] & (0x80 >> x)) image.pixels[line + column * kCellWidth + x] = ink;
        }
      }
    }
  }
  return image;
}

RgbImage RenderGraphics(const Machine& machine) {
  RgbImage image;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.pixels.reserve(machine.frame().size());
  for (std::uint8_t index : machine.frame()) image.pixels.push_back(kPalette[index & 15]);
  return image;
}

struct PngFailure {
  std::jmp_buf jump;
  char message[256];
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

const Rgb& PaletteColour(int index) {
  return kPalette[static_cast<std::size_t>(index & 15)];
}

RgbImage RenderScreen(const Machine& machine) {
  return machine.mode() == ScreenMode::Graphics ? RenderGraphics(machine) : RenderText(machine);
}

bool WritePngStream(std::FILE* file, const RgbImage& image, std::string* error) {
  static_assert(sizeof(Rgb) == 3, "rows are handed to libpng as packed RGB bytes");
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    if (error) *error = "image has no pixels or the wrong number of them";
    return false;
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    // libpng only reads the rows when writing, whatever its prototype says.
    rows[y] = reinterpret_cast<png_bytep>(
        const_cast<Rgb*>(image.pixels.data() + static_cast<std::size_t>(y) * image.width));
  }

  PngFailure failure{};
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    if (error) *error = "out of memory";
    return false;
  }
  if (setjmp(failure.jump)) {
    png_destroy_write_struct(&png, &info);
    if (error) *error = failure.message;
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file) != 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const RgbImage& image, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  }
  bool written = WritePngStream(file, image, error);
  if (std::fclose(file) != 0 && written) {
    if (error) *error = path + ": " + std::strerror(errno);
    written = false;
  }
  return written;
}

}  // namespace orbigon::platform
