// The screen's pixels as PNG bytes: indexed colour over the sixteen-colour palette.
#pragma once

#include <string>

#include "platform/render.hpp"

namespace orbigon::frontends {

// `image` as a 4-bit indexed-colour PNG with the palette's sixteen entries, compressed
// at a fast level. An empty string when libpng fails (it only can for lack of memory)
// or the image has no pixels or the wrong number of them.
std::string EncodePng(const platform::IndexedImage& image);

}  // namespace orbigon::frontends
