// Any typed line, against any list of expected items: the parser must refuse or accept
// it without fault, and never hand out a non-finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "platform/answer_line.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orbigon::platform::ItemKind;
  if (size == 0) return 0;
  // The first byte chooses up to four item kinds, the rest is the typed line.
  std::vector<ItemKind> kinds;
  const int count = data[0] & 3;
  for (int i = 0; i <= count; ++i) {
    kinds.push_back((data[0] >> (2 + i)) & 1 ? ItemKind::Text : ItemKind::Real);
  }
  const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto items = orbigon::platform::ParseAnswerLine(line, kinds);
  if (items) {
    if (items->size() != kinds.size()) std::abort();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      const auto* real = std::get_if<double>(&(*items)[i]);
      if ((kinds[i] == ItemKind::Real) != (real != nullptr)) std::abort();
      if (real && !std::isfinite(*real)) std::abort();
    }
  }
  if (const auto number = orbigon::platform::ParseNumber(line); number && !std::isfinite(*number)) {
    std::abort();
  }
  return 0;
}
