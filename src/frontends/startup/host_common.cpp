#include "frontends/startup/host_common.hpp"

#include "frontends/pictures/snapshot_writer.hpp"

namespace orbigon::frontends {

std::optional<std::string> HostCommon::NextScriptKey() {
  return scriptKeys_.PopKey();
}

std::optional<platform::Input> HostCommon::NextScriptInput() {
  if (scriptKeys_.empty()) return std::nullopt;
  return scriptKeys_.PopInput();
}

void HostCommon::Snapshot(const platform::Machine& machine) {
  if (snapshots_ != nullptr) snapshots_->Write(machine);
}

}  // namespace orbigon::frontends
