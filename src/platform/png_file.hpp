// PNG writing onto an open stream, behind WritePng.
#pragma once

#include <cstdio>
#include <string>

#include "platform/render.hpp"

namespace orbigon::platform {

// Writes `image` as an 8-bit RGB PNG to `file` (left open); false with a reason in `error`.
bool WritePngStream(std::FILE* file, const RgbImage& image, std::string* error);

}  // namespace orbigon::platform
