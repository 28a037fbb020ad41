// Reads a snapshot PNG back as RGB pixels.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace orbigon::scenarios {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // row-major, 3 bytes a pixel

  // The colour at column x, row y as 0xRRGGBB; 0 outside the image.
  std::uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
    return (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
};

inline Pixels ReadPng(const std::filesystem::path& path) {
  Pixels pixels;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  image.format = PNG_FORMAT_RGB;
  pixels.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr)) {
    pixels.rgb.clear();
    return pixels;
  }
  pixels.width = static_cast<int>(image.width);
  pixels.height = static_cast<int>(image.height);
  return pixels;
}

// How many pixels of two 640 x 480 pictures differ; -1 when either is not such a picture.
inline int PixelsDiffering(const Pixels& a, const Pixels& b) {
  if (a.width != 640 || b.width != 640 || a.height != 480 || b.height != 480) return -1;
  int differing = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) differing += a.At(x, y) != b.At(x, y);
  }
  return differing;
}

inline int PixelsDiffering(const std::filesystem::path& a, const std::filesystem::path& b) {
  return PixelsDiffering(ReadPng(a), ReadPng(b));
}

}  // namespace orbigon::scenarios
