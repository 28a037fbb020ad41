// The front end in a desktop window (SDL2). SDL itself stays inside sdl_host.cpp.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "frontends/startup/key_script.hpp"
#include "platform/host.hpp"

namespace orbigon::frontends {

class SnapshotWriter;

// A resizable window, never smaller than the screen at scale 1, showing the screen
// integer-scaled in 4:3 and in its title what the program is doing. Keys come from the
// script first, then from the keyboard; keyboard keys typed while the picture is drawn
// and no wait is open are dropped. Alt+Enter and F11 toggle full screen and F12 writes a
// screenshot into `screenshotFolder` the moment it is pressed; none of them is delivered.
// Closing the window ends the program with status 0 at any moment. At the finished
// picture's wait, dragging with the left mouse button and the wheel turn the picture.
class SdlHost : public platform::Host {
 public:
  // `snapshots` may be null; it must outlive the host. Throws ProgramEnd (status 1) when
  // no display can be opened (no X server, no video driver), saying why.
  SdlHost(KeySequence scriptKeys, SnapshotWriter* snapshots,
          std::filesystem::path screenshotFolder = ".");
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  void WaitBegins(const platform::Machine& machine) override;
  // Blocks in the event loop (no busy waiting) while waiting, with a blinking cursor
  // during line input.
  std::optional<std::string> NextKey(const platform::Machine& machine, bool wait) override;
  // At the finished picture's wait, also the mouse: a drag with the left button held and
  // the wheel, added up and delivered at most once a frame (about 60 a second), so that
  // the picture is drawn again at most that often while the mouse moves.
  std::optional<platform::Input> NextInput(const platform::Machine& machine, bool wait) override;
  // Shows the screen at most about 60 times a second, and looks for a window close and a
  // stop signal.
  void ScreenChanged(const platform::Machine& machine) override;
  void Notice(std::string_view message) override;
  // Status 1 keeps the window open, showing the message, until a key or its close.
  void ProgramEnds(const platform::Machine& machine, int status) override;

 private:
  struct Window;
  std::unique_ptr<Window> window_;
};

}  // namespace orbigon::frontends
