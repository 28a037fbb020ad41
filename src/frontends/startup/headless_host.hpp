// The front end without a display: keys from a script, the screen only in snapshots.
#pragma once

#include <optional>
#include <string>

#include "frontends/startup/host_common.hpp"
#include "frontends/startup/key_script.hpp"
#include "platform/host.hpp"

namespace orbigon::frontends {

class SnapshotWriter;

class HeadlessHost : public platform::Host {
 public:
  // `snapshots` may be null (no snapshots); it must outlive the host.
  HeadlessHost(KeySequence keys, SnapshotWriter* snapshots);

  // Writes the wait's snapshot.
  void WaitBegins(const platform::Machine& machine) override;
  // The next script key. Waiting on an empty script ends the program with
  // kExitScriptExhausted and a message.
  std::optional<std::string> NextKey(const platform::Machine& machine, bool wait) override;
  // The next script key or gesture at the finished picture's wait, as NextKey elsewhere.
  std::optional<platform::Input> NextInput(const platform::Machine& machine, bool wait) override;
  // Ends the program on a stop signal.
  void ScreenChanged(const platform::Machine& machine) override;
  void Notice(std::string_view message) override;
  // Writes the final snapshot.
  void ProgramEnds(const platform::Machine& machine, int status) override;

 private:
  HostCommon common_;
};

}  // namespace orbigon::frontends
