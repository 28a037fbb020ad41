// Any bytes as the world map file: drawn, or refused through the fatal path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "display/globe.hpp"
#include "display/matrix.hpp"
#include "file_fuzzing.hpp"
#include "support/scripted_host.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orbigon;
  const fuzz::InputFile input("XYZMAP.DAT", data, size);
  const std::string& path = input.path();
  testing::ScriptedHost host;
  platform::Machine machine(host);
  machine.ShowGraphicsScreen();
  machine.raster().SetWindow(-4.0f / 3, -1, 4.0f / 3, 1);
  display::ViewMatrix view{};
  display::SetIdentity(3, view);
  try {
    display::DrawWorldMap(machine, view, display::GlobeColours{}, path);
  } catch (const platform::ProgramEnd& end) {
    if (end.status != platform::kExitFatal) std::abort();
  }
  return 0;
}
