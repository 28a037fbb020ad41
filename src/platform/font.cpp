#include "platform/font.hpp"

namespace orbigon::platform {
namespace {

constexpr std::array<Glyph, 256> kFont = {{
#include "platform/font_cp437.inc"
}};

}  // namespace

const Glyph& GlyphOf(unsigned char c) {
  return kFont[c];
}

}  // namespace orbigon::platform
