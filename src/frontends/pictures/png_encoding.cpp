#include "frontends/pictures/png_encoding.hpp"

#include <png.h>

#include <array>
#include <csetjmp>
#include <vector>

namespace orbigon::frontends {
namespace {

// Deflate level 1: a snapshot is written at every wait, so speed matters more than size.
constexpr int kCompressionLevel = 1;

struct Encoding {
  std::jmp_buf jump;
  std::string bytes;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* encoding = static_cast<Encoding*>(png_get_io_ptr(png));
  encoding->bytes.append(reinterpret_cast<const char*>(data), size);
}

void FlushNothing(png_structp) {}

void OnError(png_structp png, png_const_charp) {
  std::longjmp(static_cast<Encoding*>(png_get_error_ptr(png))->jump, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Two palette indices to a byte, the left pixel in the high nibble.
std::vector<png_byte> PackedRows(const platform::IndexedImage& image) {
  const std::size_t rowBytes = (static_cast<std::size_t>(image.width) + 1) / 2;
  std::vector<png_byte> packed(rowBytes * static_cast<std::size_t>(image.height), 0);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    png_byte* out = packed.data() + static_cast<std::size_t>(y) * rowBytes;
    for (int x = 0; x < image.width; ++x) {
      const auto index = static_cast<png_byte>(row[x] & 0x0F);
      out[x / 2] |= static_cast<png_byte>(x % 2 == 0 ? index << 4 : index);
    }
  }
  return packed;
}

}  // namespace

std::string EncodePng(const platform::IndexedImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    return {};
  }
  std::vector<png_byte> packed = PackedRows(image);
  const std::size_t rowBytes = (static_cast<std::size_t>(image.width) + 1) / 2;
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = packed.data() + y * rowBytes;

  std::array<png_color, platform::kPaletteSize> palette{};
  for (int i = 0; i < platform::kPaletteSize; ++i) {
    const platform::Rgb& colour = platform::PaletteColour(i);
    palette[static_cast<std::size_t>(i)] = png_color{colour.r, colour.g, colour.b};
  }

  Encoding encoding;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoding, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  if (setjmp(encoding.jump)) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &encoding, AppendBytes, FlushNothing);
  png_set_compression_level(png, kCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::move(encoding.bytes);
}

}  // namespace orbigon::frontends
