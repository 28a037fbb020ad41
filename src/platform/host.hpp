// The interface through which a front end shows the virtual PC and feeds it keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orbigon::platform {

class Machine;

// A turn of the finished picture by hand, as a host delivers it at the wait that takes
// one (KeyWait::Picture): a drag by (dx_px, dy_px) picture pixels, right and down
// positive (a window converts its own pixels), and wheel notches, forward (a pinch
// outward) positive. A host may add up what arrived since its last delivery into one.
struct Gesture {
  double dx_px = 0;
  double dy_px = 0;
  int notches = 0;

  friend bool operator==(const Gesture&, const Gesture&) = default;
};

// What a wait that takes gestures returns: a key (as NextKey gives it) or a gesture.
using Input = std::variant<std::string, Gesture>;

// Implemented by each front end (SDL window, headless). The machine calls it; it never
// adds delay to the computation.
class Host {
 public:
  virtual ~Host() = default;

  // The program begins to wait for input: one key wait, or one answer line read (each
  // "Redo from start" begins a new one). Called once, when the wait begins.
  virtual void WaitBegins(const Machine& machine) = 0;

  // The next key: one character, or NUL + scan code for an extended key. With `wait` it
  // blocks until a key arrives; without it returns std::nullopt at once when none is
  // waiting. May throw ProgramEnd (window closed, key script exhausted while waiting, a
  // stop signal).
  virtual std::optional<std::string> NextKey(const Machine& machine, bool wait) = 0;

  // The next key or gesture, at a wait that takes gestures (machine.keyWait() is
  // KeyWait::Picture); otherwise as NextKey, and a host without a pointer has keys alone.
  // Hosts with a pointer (a window, a page) deliver its drags and wheel here.
  virtual std::optional<Input> NextInput(const Machine& machine, bool wait) {
    std::optional<std::string> key = NextKey(machine, wait);
    if (!key) return std::nullopt;
    return Input(std::move(*key));
  }

  // The screen has changed. Called often (every drawing operation but points, which tell it
  // together at least once in 256 and before every wait); a front end shows the
  // screen at most about 60 times a second and may end the program here (ProgramEnd: a
  // window close, a stop signal), but never waits here for anything.
  virtual void ScreenChanged(const Machine& machine) = 0;

  // The program passed a refresh point (a display step's end, a picture drawn whole): as
  // ScreenChanged, and a front end whose program shares its thread with an event loop may
  // give that loop its turn here, between the drawing operations rather than inside one.
  virtual void RefreshPoint(const Machine& machine) { ScreenChanged(machine); }

  // The graphics screen has just been opened for a picture, before anything is drawn on
  // it: a front end still fetching what pictures read (the world map) may wait for it here.
  virtual void GraphicsOpened(const Machine&) {}

  // A notice for the user beside the screen (standard error); the program goes on.
  virtual void Notice(std::string_view message) = 0;

  // The program has ended with `status` (0 normal, 1 fatal error or stop, 3 script
  // exhausted, 128 + N signal N); told once, by the front end's run. For status 1 the
  // window keeps the message readable until a key or its close.
  virtual void ProgramEnds(const Machine& machine, int status) = 0;
};

}  // namespace orbigon::platform
