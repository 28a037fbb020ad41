// The front end in a web page: the screen in a canvas, the keys from the page's keyboard.
// Emscripten itself stays inside web_host.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/startup/key_script.hpp"
#include "frontends/startup/run.hpp"
#include "platform/host.hpp"

namespace orbigon::frontends {

// Hands the page the screen as rows of palette indices through Module.showScreen(indices,
// width, height, palette): 640 x 480 for the graphics screen, 640 x 400 for the text
// screen, and the sixteen colours as r, g, b bytes. Keys come from the
// page's keydown listener through orbigon_key_pressed (the page's own on-screen keys send
// the same events) or, when the program runs in a worker of the page, already judged by
// the page through orbigon_key_typed; a blocking wait sleeps (through ASYNCIFY) until one
// arrives. Keys typed while the machine wants none (a picture drawn straight through) are
// dropped, as the window drops them. Tab is the program's only while it reads an answer
// line, and not right after Esc: otherwise it moves the page's focus, as do keys with Alt,
// Ctrl or Cmd. Module.onState(keysWanted, readingLine) tells the page when either changed.
//
// On the page's own thread the host gives the browser its turn after about a frame's time
// of drawing, showing the screen just before. When Module.yieldInterval_ms is set (the
// program runs in a worker), the screen goes out at most 60 times a second without a turn,
// and the turn, for the page's messages, comes once in that many milliseconds.
//
// The page learns of every wait and of the end through Module.onWait(text) and
// Module.onEnd(status, text), of every keyboard key the program takes through
// Module.onKey(browserKey), sees the program's state in the document's title, and may
// ask for the screen without its cursor by setting Module.saveWanted: at its next turn the
// host calls Module.onSave(indices, width, height) with the palette indices.
// Module.beforePicture(), when the page defines it, is awaited when a graphics screen
// opens: files the page is still fetching (the world map) are there before it is drawn.
// At the finished picture's wait the host calls Module.wantGestures(true) and takes what
// the pointer did on the screen from Module.takeGesture() ([dx, dy, notches] in picture
// pixels and wheel notches since the last call); Module.wantGestures(false) once a key
// ends the wait, at another wait and at the end.
class WebHost : public platform::Host {
 public:
  // The keys of `script` come first, then the keyboard's.
  explicit WebHost(KeySequence script = {});
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Shows the screen and tells the page.
  void WaitBegins(const platform::Machine& machine) override;
  // Waiting, sleeps in short steps until the listener has queued a key, keeping the
  // cursor blinking during line input; without waiting, lets the page run at most about
  // 60 times a second.
  std::optional<std::string> NextKey(const platform::Machine& machine, bool wait) override;
  // At the finished picture's wait, the key script's gestures, then the page's keys and
  // what the pointer did on the screen (drags, pinches, the wheel), gathered by the page
  // in picture pixels and taken at most once a poll; elsewhere as NextKey.
  std::optional<platform::Input> NextInput(const platform::Machine& machine, bool wait) override;
  // Shows the screen at most about 60 times a second. Reads the clock once in a number of
  // calls: drawing calls it once per line or point.
  void ScreenChanged(const platform::Machine& machine) override;
  // As ScreenChanged, and lets the browser paint the screen and deliver its events when a
  // frame's time (in a worker, the yield interval) has passed since it last did.
  void RefreshPoint(const platform::Machine& machine) override;
  // Waits for the world map, when the page is still fetching it.
  void GraphicsOpened(const platform::Machine& machine) override;
  // On standard error, which the page shows in its log.
  void Notice(std::string_view message) override;
  // Shows the final screen and tells the page.
  void ProgramEnds(const platform::Machine& machine, int status) override;

  // The keydown listener's entry: queues the machine's key for a browser key name when the
  // machine wants keys. False when the key is not the program's (the browser keeps it).
  bool KeyPressed(const std::string& browserKey, bool withAlt, bool withCtrl, bool withMeta);
  // A key the page has judged the program's: queued when the machine wants keys now.
  void KeyTyped(const std::string& browserKey, std::string pcKey);

 private:
  // Notes a change of the screen and shows frames when due; whether the turn is due.
  bool NoteChange(const platform::Machine& machine);
  void Present(const platform::Machine& machine, double now_ms);
  // Gives the browser the turn: it paints, and delivers key events.
  void Yield();
  // Tells the page whether keys are wanted and an answer line is read, when that changed.
  void TellState(const platform::Machine& machine);
  void Turn(const platform::Machine& machine, double now_ms);
  void ShowTitle(const platform::Machine& machine, double now_ms, bool atOnce);
  std::optional<std::string> TakeKey();
  void WantGestures(bool wanted);

  const platform::Machine* machine_ = nullptr;  // the machine of the call in progress
  KeySequence script_;
  std::deque<std::string> keys_;
  std::vector<std::uint8_t> indices_;
  std::array<std::uint8_t, 48> palette_{};  // r, g, b of each of the sixteen colours
  double lastPresent_ms_ = 0;
  double lastYield_ms_ = 0;
  double yieldInterval_ms_ = 0;
  bool inWorker_ = false;
  bool stateTold_ = false;
  bool keysWantedTold_ = false;
  bool readingLineTold_ = false;
  double lastTitle_ms_ = -1e9;
  std::string title_;
  unsigned changesUntilClock_ = 0;
  bool dirty_ = true;
  bool cursorShown_ = false;
  bool afterEscape_ = false;
  bool turnDue_ = false;         // the clock said the browser's turn is due at a refresh point
  bool graphicsOpened_ = false;  // the graphics screen opened, its first frame not shown
  bool gesturesWanted_ = false;
  bool turning_ = false;  // a gesture went to the program, which draws the picture again
};

// A page's run is always shown on the page, with no terminal. --keys FILE (a file in the
// page's file system: the answers of a shared link) types its keys first, then the
// keyboard goes on; --headless, --snapshots and --picture need a terminal or a file
// system of the user's and mean nothing here.
class WebFrontend : public Frontend {
 public:
  bool OnTerminal() const override { return false; }
  // The keys of FILE; a script that is not one ends the run with status 64.
  KeySequence ReadKeys(const std::string& name) override;
  bool IsSnapshotFile(const std::string&, const std::string&) const override { return false; }
  platform::Host& MakeHost(const Options&, KeySequence keys, platform::RunFiles&) override {
    host_ = std::make_unique<WebHost>(std::move(keys));
    return *host_;
  }

 private:
  std::unique_ptr<WebHost> host_;
};

}  // namespace orbigon::frontends
