// What both hosts do alike: serve the key script's keys first, and write snapshots.
#pragma once

#include <optional>
#include <string>

#include "frontends/startup/key_script.hpp"

namespace orbigon::platform {
class Machine;
}

namespace orbigon::frontends {

class SnapshotWriter;

class HostCommon {
 public:
  // `snapshots` may be null (no snapshots); it must outlive this.
  HostCommon(KeySequence scriptKeys, SnapshotWriter* snapshots)
      : scriptKeys_(std::move(scriptKeys)), snapshots_(snapshots) {}

  // The script's next key; std::nullopt once the script is used up.
  std::optional<std::string> NextScriptKey();
  // Writes the next snapshot when snapshots are on.
  void Snapshot(const platform::Machine& machine);

 private:
  KeySequence scriptKeys_;
  SnapshotWriter* snapshots_;
};

}  // namespace orbigon::frontends
