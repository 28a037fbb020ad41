#include "platform/picture.hpp"

#include <cmath>
#include <cstdio>

namespace orbigon::platform {
namespace {

struct Field {
  std::size_t begin = 0;
  std::size_t end = 0;  // one past the last character
  int decimals = 0;
  bool point = false;
};

// The first run of '#' with at most one '.' in or right after it (or right before it,
// as in ".##"). An empty field (begin == end) when the picture has no '#'.
Field FindField(std::string_view picture) {
  Field field;
  std::size_t i = 0;
  while (i < picture.size()) {
    if (picture[i] == '#') break;
    if (picture[i] == '.' && i + 1 < picture.size() && picture[i + 1] == '#') break;
    ++i;
  }
  if (i == picture.size()) return field;
  field.begin = i;
  while (i < picture.size() && picture[i] == '#') ++i;
  if (i < picture.size() && picture[i] == '.') {
    field.point = true;
    ++i;
    while (i < picture.size() && picture[i] == '#') ++i, ++field.decimals;
  }
  field.end = i;
  return field;
}

// The value with `decimals` decimals, correctly rounded from its binary value.
std::string FormatNumber(double value, int decimals, bool point) {
  if (value == 0.0) value = 0.0;  // no sign on a negative zero
  const int size = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
  if (point && decimals == 0 && std::isfinite(value)) text += '.';
  return text;
}

}  // namespace

std::string FormatPicture(std::string_view picture, double value) {
  const Field field = FindField(picture);
  if (field.end == field.begin) return std::string(picture);
  const std::size_t width = field.end - field.begin;

  std::string number = FormatNumber(value, field.decimals, field.point);
  std::string shown;
  if (!std::isfinite(value)) {
    shown = "%" + number;
  } else if (number.size() <= width) {
    shown = std::string(width - number.size(), ' ') + number;
  } else {
    // Below 1 the leading 0 is the first thing to go when the field is tight.
    std::string shorter = number;
    const std::size_t zero = shorter[0] == '-' ? 1 : 0;
    if (shorter.compare(zero, 2, "0.") == 0) shorter.erase(zero, 1);
    shown = shorter.size() <= width ? shorter : "%" + number;
  }
  std::string out(picture.substr(0, field.begin));
  out += shown;
  out += picture.substr(field.end);
  return out;
}

}  // namespace orbigon::platform
