#include "frontends/window/picture_fit.hpp"

#include <algorithm>

#include "platform/machine.hpp"

namespace orbigon::frontends {

using platform::kScreenHeight;
using platform::kScreenWidth;

PictureRect FitPicture(int outputWidth, int outputHeight) {
  if (outputWidth <= 0 || outputHeight <= 0) return PictureRect{};
  const int scale = std::min(outputWidth / kScreenWidth, outputHeight / kScreenHeight);
  int width = kScreenWidth * scale;
  int height = kScreenHeight * scale;
  if (scale == 0) {
    // Too small for one to one: shrink, keeping the 4:3 shape.
    width = std::min(outputWidth, outputHeight * kScreenWidth / kScreenHeight);
    height = width * kScreenHeight / kScreenWidth;
  }
  return PictureRect{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

int InitialWindowScale(int usableWidth, int usableHeight) {
  return (usableWidth >= 2 * kScreenWidth && usableHeight >= 2 * kScreenHeight) ? 2 : 1;
}

}  // namespace orbigon::frontends
