#include "frontends/startup/headless_host.hpp"

#include "frontends/startup/report.hpp"
#include "frontends/startup/stop_signals.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"

namespace orbigon::frontends {

HeadlessHost::HeadlessHost(KeySequence keys, SnapshotWriter* snapshots)
    : common_(std::move(keys), snapshots) {}

void HeadlessHost::WaitBegins(const platform::Machine& machine) {
  EndOnStopSignal();
  common_.Snapshot(machine);
}

std::optional<std::string> HeadlessHost::NextKey(const platform::Machine&, bool wait) {
  EndOnStopSignal();
  if (std::optional<std::string> key = common_.NextScriptKey()) return key;
  if (!wait) return std::nullopt;
  // Nothing will ever arrive: end now rather than hang. The final snapshot shows what
  // was typed of the line so far.
  throw platform::ProgramEnd{platform::kExitScriptExhausted,
                             "key script ended while waiting for input"};
}

std::optional<platform::Input> HeadlessHost::NextInput(const platform::Machine& machine,
                                                       bool wait) {
  if (machine.keyWait() != platform::KeyWait::Picture) {
    std::optional<std::string> key = NextKey(machine, wait);
    if (!key) return std::nullopt;
    return platform::Input(std::move(*key));
  }
  EndOnStopSignal();
  if (std::optional<platform::Input> input = common_.NextScriptInput()) return input;
  if (!wait) return std::nullopt;
  throw platform::ProgramEnd{platform::kExitScriptExhausted,
                             "key script ended while waiting for input"};
}

void HeadlessHost::ScreenChanged(const platform::Machine&) {
  EndOnStopSignal();
}

void HeadlessHost::Notice(std::string_view message) {
  Report(message);
}

void HeadlessHost::ProgramEnds(const platform::Machine& machine, int) {
  common_.Snapshot(machine);
}

}  // namespace orbigon::frontends
