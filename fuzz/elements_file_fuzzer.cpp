// Any bytes as an orbital elements file: read, or refused through the fatal path.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "file_fuzzing.hpp"
#include "orbit/elements_file.hpp"
#include "orbit/elements_to_state.hpp"
#include "support/scripted_host.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orbigon;
  const fuzz::InputFile input("SAT.DAT", data, size);
  const std::string& path = input.path();
  testing::ScriptedHost host;
  platform::Machine machine(host);
  orbit::SatelliteTable table;
  try {
    const double aspect = orbit::ReadElementsFile(machine, path, table);
    if (!(aspect > 0) || !std::isfinite(aspect)) std::abort();
    if (table.count < 0 || table.count > orbit::MaxSatellites) std::abort();
    for (int k = 1; k <= table.count; ++k) {
      if (const auto state = orbit::ElementsToState(table.record(k).elements)) {
        for (double v : *state) {
          if (!std::isfinite(v)) std::abort();
        }
      }
    }
  } catch (const platform::ProgramEnd& end) {
    if (end.status != platform::kExitFatal) std::abort();
  }
  return 0;
}
