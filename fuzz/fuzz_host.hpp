// A host for the fuzz harnesses: no display, no keys, nothing shown.
#pragma once

#include <optional>
#include <string>

#include "platform/host.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"

namespace orbigon::fuzz {

class SilentHost : public platform::Host {
 public:
  void WaitBegins(const platform::Machine&) override {}
  std::optional<std::string> NextKey(const platform::Machine&, bool wait) override {
    if (wait) throw platform::ProgramEnd{platform::kExitScriptExhausted};
    return std::nullopt;
  }
  void ScreenChanged(const platform::Machine&) override {}
  void ProgramEnds(const platform::Machine&, int) override {}
};

}  // namespace orbigon::fuzz
