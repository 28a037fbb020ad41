// Any bytes as a key script: parsed into keys or refused with an offset inside the script.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "frontends/startup/key_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const auto result = orbigon::frontends::ParseKeyScript(script);
  if (const auto* parsed = std::get_if<orbigon::frontends::KeySequence>(&result)) {
    orbigon::frontends::KeySequence keys = *parsed;
    if (keys.size() > size) std::abort();
    while (!keys.empty()) {
      const orbigon::platform::Input input = keys.PopInput();
      const auto* key = std::get_if<std::string>(&input);
      if (key == nullptr) continue;  // a drag or wheel notches
      if (key->empty() || key->size() > 2 || (key->size() == 2 && (*key)[0] != '\0')) {
        std::abort();
      }
    }
  } else if (std::get<orbigon::frontends::KeyScriptError>(result).offset > size) {
    std::abort();
  }
  return 0;
}
