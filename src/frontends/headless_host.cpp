#include "frontends/headless_host.hpp"

#include <iostream>

#include "frontends/snapshot_writer.hpp"
#include "platform/program_end.hpp"

namespace orbigon::frontends {

HeadlessHost::HeadlessHost(const KeySequence& keys, SnapshotWriter* snapshots)
    : keys_(keys.begin(), keys.end()), snapshots_(snapshots) {}

void HeadlessHost::WaitBegins(const platform::Machine& machine) {
  if (snapshots_ != nullptr) snapshots_->Write(machine);
}

std::optional<std::string> HeadlessHost::NextKey(const platform::Machine& machine, bool wait) {
  if (!keys_.empty()) {
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }
  if (!wait) return std::nullopt;
  // Nothing will ever arrive: end now rather than hang. The final snapshot shows what
  // was typed of the line so far.
  std::cerr << "orbigon: key script ended while waiting for input\n";
  ProgramEnds(machine, platform::kExitScriptExhausted);
  throw platform::ProgramEnd{platform::kExitScriptExhausted};
}

void HeadlessHost::ScreenChanged(const platform::Machine&) {}

void HeadlessHost::ProgramEnds(const platform::Machine& machine, int) {
  if (snapshots_ != nullptr) snapshots_->Write(machine);
}

}  // namespace orbigon::frontends
