// The front end in a desktop window (SDL2). SDL itself stays inside sdl_host.cpp.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "frontends/key_script.hpp"
#include "platform/host.hpp"

namespace orbigon::frontends {

class SnapshotWriter;

// No display could be opened (no X server, no video driver); the text says why.
class DisplayUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A resizable window titled "ORBIGON" showing the screen integer-scaled in 4:3. Keys come
// from the script first, then from the keyboard; Alt+Enter and F11 toggle full screen and
// are not delivered. Closing the window ends the program with status 0 at any moment.
class SdlHost : public platform::Host {
 public:
  // `snapshots` may be null; it must outlive the host. Throws DisplayUnavailable.
  SdlHost(const KeySequence& scriptKeys, SnapshotWriter* snapshots);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  void WaitBegins(const platform::Machine& machine) override;
  // Blocks in the event loop (no busy waiting) while waiting, with a blinking cursor
  // during line input.
  std::optional<std::string> NextKey(const platform::Machine& machine, bool wait) override;
  // Shows the screen at most about 60 times a second, and looks for a window close.
  void ScreenChanged(const platform::Machine& machine) override;
  // Status 1 keeps the window open, showing the message, until a key or its close.
  void ProgramEnds(const platform::Machine& machine, int status) override;

 private:
  struct Window;
  std::unique_ptr<Window> window_;
};

}  // namespace orbigon::frontends
