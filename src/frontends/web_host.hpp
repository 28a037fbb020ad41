// The front end in a web page: the screen in a canvas, the keys from the page's keyboard.
// Emscripten itself stays inside web_host.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.hpp"

namespace orbigon::frontends {

// Shows the screen in the page's canvas (Module.canvas) with putImageData: 640 x 480 for
// the graphics screen, 640 x 400 for the text screen. Keys come from a keydown listener
// on the page's window; a blocking wait sleeps (through ASYNCIFY) until one arrives.
// The page learns of every wait and of the end through Module.onWait(text) and
// Module.onEnd(status, text), when it defines them.
class WebHost : public platform::Host {
 public:
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Shows the screen and tells the page.
  void WaitBegins(const platform::Machine& machine) override;
  // Waiting, sleeps in short steps until the listener has queued a key, keeping the
  // cursor blinking during line input; without waiting, lets the page run at most about
  // 60 times a second.
  std::optional<std::string> NextKey(const platform::Machine& machine, bool wait) override;
  // Shows the screen at most about 60 times a second, letting the browser paint it.
  void ScreenChanged(const platform::Machine& machine) override;
  // On standard error, which the page's console shows.
  void Notice(std::string_view message) override;
  // Shows the final screen and tells the page.
  void ProgramEnds(const platform::Machine& machine, int status) override;

  // The keydown listener's entry: queues the machine's key for a browser key name.
  // False when the key is not the program's (the browser keeps it).
  bool KeyPressed(const std::string& browserKey);

 private:
  void Present(const platform::Machine& machine, double now_ms);
  // Gives the browser the turn: it paints, and delivers key events.
  void Yield(double now_ms);
  std::optional<std::string> TakeKey();

  std::deque<std::string> keys_;
  std::vector<std::uint8_t> rgba_;
  double lastPresent_ms_ = 0;
  double lastYield_ms_ = 0;
  bool dirty_ = true;
  bool cursorShown_ = false;
};

}  // namespace orbigon::frontends
