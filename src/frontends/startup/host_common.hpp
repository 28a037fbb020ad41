// What both hosts do alike: serve the key script's keys first, and write snapshots.
#pragma once

#include <optional>
#include <string>

#include "frontends/startup/key_script.hpp"
#include "platform/host.hpp"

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

  // The script's next key, passing over gestures (ignored at a wait that takes none);
  // std::nullopt once the script's keys are used up.
  std::optional<std::string> NextScriptKey();
  // The script's next key or gesture; std::nullopt once the script is used up.
  std::optional<platform::Input> NextScriptInput();
  // Writes the next snapshot when snapshots are on.
  void Snapshot(const platform::Machine& machine);

 private:
  KeySequence scriptKeys_;
  SnapshotWriter* snapshots_;
};

}  // namespace orbigon::frontends
