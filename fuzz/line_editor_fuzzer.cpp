// Any key script typed into answer lines from any cursor position: Backspace, Esc, the
// wrap past column 80 and the scroll on the last row keep the cursor on the screen and
// every line within its length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "frontends/startup/key_script.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"
#include "support/scripted_host.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orbigon;
  if (size == 0) return 0;
  // The first byte places the cursor; the rest is the key script.
  const std::string_view script(reinterpret_cast<const char*>(data + 1), size - 1);
  auto parsed = frontends::ParseKeyScript(script);
  auto* keys = std::get_if<frontends::KeySequence>(&parsed);
  if (keys == nullptr) return 0;
  testing::ScriptedHost host;
  while (std::optional<std::string> key = keys->PopKey()) host.Press(*key);

  platform::Machine machine(host);
  if (data[0] & 0x80) machine.ShowGraphicsScreen();
  machine.textScreen().Locate((data[0] & 0x1F) % machine.textScreen().rows() + 1,
                              (data[0] * 37) % platform::kTextColumns + 1);
  try {
    for (;;) {
      const std::string line = machine.InputText();
      if (line.size() > 255) std::abort();
      if (machine.textScreen().cursorRow() < 1 ||
          machine.textScreen().cursorRow() > machine.textScreen().rows())
        std::abort();
      if (machine.textScreen().cursorColumn() < 1 ||
          machine.textScreen().cursorColumn() > platform::kTextColumns) {
        std::abort();
      }
    }
  } catch (const platform::ProgramEnd& end) {
    if (end.status != platform::kExitScriptExhausted) std::abort();
  }
  return 0;
}
