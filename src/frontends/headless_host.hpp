// The front end without a display: keys from a script, the screen only in snapshots.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "frontends/key_script.hpp"
#include "platform/host.hpp"

namespace orbigon::frontends {

class SnapshotWriter;

class HeadlessHost : public platform::Host {
 public:
  // `snapshots` may be null (no snapshots); it must outlive the host.
  HeadlessHost(const KeySequence& keys, SnapshotWriter* snapshots);

  // Writes the wait's snapshot.
  void WaitBegins(const platform::Machine& machine) override;
  // The next script key. Waiting on an empty script ends the program with
  // kExitScriptExhausted, after a message on standard error and the final snapshot.
  std::optional<std::string> NextKey(const platform::Machine& machine, bool wait) override;
  void ScreenChanged(const platform::Machine& machine) override;
  // Writes the final snapshot.
  void ProgramEnds(const platform::Machine& machine, int status) override;

 private:
  std::deque<std::string> keys_;
  SnapshotWriter* snapshots_;
};

}  // namespace orbigon::frontends
