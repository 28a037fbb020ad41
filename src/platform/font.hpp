// The embedded 8 x 16 screen font of the code page 437 characters.
#pragma once

#include <array>
#include <cstdint>

namespace orbigon::platform {

// Sixteen rows of eight pixels, top row first; the high bit is the leftmost pixel.
using Glyph = std::array<std::uint8_t, 16>;

const Glyph& GlyphOf(unsigned char c);

}  // namespace orbigon::platform
