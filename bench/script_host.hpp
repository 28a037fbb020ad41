// A host that types a fixed key script into the machine and shows nothing, for benchmarks
// that run whole selections in the process.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"

namespace orbigon::bench {

// Types `keys` (a line feed is Enter); once they are used up, a wait ends the program as a
// headless run's exhausted script does. Notices are dropped unless a subclass counts them.
class ScriptHost : public platform::Host {
 public:
  explicit ScriptHost(const std::string& keys) {
    for (char c : keys) keys_.emplace_back(1, c == '\n' ? '\r' : c);
  }
  void WaitBegins(const platform::Machine&) override {}
  std::optional<std::string> NextKey(const platform::Machine&, bool wait) override {
    if (keys_.empty()) {
      if (wait) throw platform::ProgramEnd{platform::kExitScriptExhausted, {}};
      return std::nullopt;
    }
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void ScreenChanged(const platform::Machine&) override {}
  void Notice(std::string_view) override {}
  void ProgramEnds(const platform::Machine&, int) override {}

 private:
  std::deque<std::string> keys_;
};

}  // namespace orbigon::bench
