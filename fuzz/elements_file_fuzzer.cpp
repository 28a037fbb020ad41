// Any bytes as an orbital elements file: read, or refused through the fatal path, and in
// agreement with the pure reader over the same bytes in memory.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

#include "file_fuzzing.hpp"
#include "orbit/elements_to_state.hpp"
#include "orbit/files/elements_file.hpp"
#include "platform/item_scanner.hpp"
#include "support/scripted_host.hpp"

namespace {

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orbigon;
  const fuzz::InputFile input("SAT.DAT", data, size);
  const std::string& path = input.path();
  platform::StringSource source(std::string_view(reinterpret_cast<const char*>(data), size));
  platform::ItemScanner items(source);
  const auto pure = orbit::ReadElementsItems(items, {});

  testing::ScriptedHost host;
  platform::Machine machine(host);
  orbit::SatelliteTable table;
  try {
    const double aspect = orbit::ReadElementsFile(machine, path, table);
    if (!(aspect > 0) || !std::isfinite(aspect)) std::abort();
    if (table.count < 0 || table.count > orbit::MaxSatellites) std::abort();
    const auto* contents = std::get_if<orbit::ElementsFileContents>(&pure);
    if (!contents || !SameBits(contents->aspectRatio, aspect)) std::abort();
    if (contents->table.count != table.count) std::abort();
    for (int k = 1; k <= table.count; ++k) {
      const orbit::ElementSet& e = table.record(k).elements;
      const orbit::ElementSet& p = contents->table.record(k).elements;
      if (contents->table.record(k).colour != table.record(k).colour ||
          !SameBits(p.semimajorAxis, e.semimajorAxis) || !SameBits(p.trueAnomaly, e.trueAnomaly)) {
        std::abort();
      }
      if (const auto state = orbit::ElementsToState(e)) {
        for (double v : *state) {
          if (!std::isfinite(v)) std::abort();
        }
      }
    }
  } catch (const platform::ProgramEnd& end) {
    if (end.status != platform::kExitFatal) std::abort();
    if (!std::holds_alternative<orbit::ElementsFault>(pure)) std::abort();
  }
  return 0;
}
