#include "frontends/web/web_host.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <variant>

#include "frontends/pictures/screen_text.hpp"
#include "frontends/pictures/text_cursor.hpp"
#include "frontends/pictures/window_title.hpp"
#include "frontends/startup/report.hpp"
#include "frontends/web/browser_keys.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"
#include "platform/render.hpp"

// The bodies below are JavaScript, which the formatter would mangle.
// clang-format off
// Hands the page `height` rows of 640 palette indices and the sixteen colours (r, g, b
// each), to be copied before it returns: the page fills its image through a table of
// 32-bit colours, where it shows it (in a worker, a quarter of the bytes to pass on).
EM_JS(void, orbigon_show_screen, (const std::uint8_t* indices, int width, int height,
                                  const std::uint8_t* palette), {
  if (!Module['showScreen']) return;
  Module['showScreen'](HEAPU8.subarray(indices, indices + width * height), width, height,
                       HEAPU8.subarray(palette, palette + 48));
});

// Resolves at the browser's next turn: after the events and the painting that are due,
// without the 4 ms that a chain of zero timeouts is held to.
EM_ASYNC_JS(void, orbigon_next_turn, (), {
  await new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(0);
  });
});

// Sleeps `ms` milliseconds, or less: a key or a gesture for the program wakes it at once
// (Module.wake), so that the answer to a wait begins without waiting out the sleep.
EM_ASYNC_JS(void, orbigon_sleep, (int ms), {
  await new Promise((resolve) => {
    const done = () => {
      clearTimeout(timer);
      Module['wake'] = null;
      resolve();
    };
    const timer = setTimeout(done, ms);
    Module['wake'] = done;
  });
});

EM_JS(void, orbigon_wake, (), {
  if (Module['wake']) Module['wake']();
});

// Resolves once the files the page is still fetching for the picture are there.
EM_ASYNC_JS(void, orbigon_before_picture, (), {
  if (Module['beforePicture']) await Module['beforePicture']();
});

EM_JS(void, orbigon_tell_wait, (const char* text), {
  if (Module['onWait']) Module['onWait'](UTF8ToString(text));
});

EM_JS(void, orbigon_tell_end, (int status, const char* text), {
  if (Module['onEnd']) Module['onEnd'](status, UTF8ToString(text));
});

EM_JS(void, orbigon_tell_key, (const char* key), {
  if (Module['onKey']) Module['onKey'](UTF8ToString(key));
});

EM_JS(void, orbigon_set_title, (const char* title), {
  if (Module['setTitle']) Module['setTitle'](UTF8ToString(title));
});

// Whether a key typed now is the program's, and whether it reads an answer line: a page
// whose program runs in a worker decides with them while the key event is its own.
EM_JS(void, orbigon_tell_state, (int keysWanted, int readingLine), {
  if (Module['onState']) Module['onState'](keysWanted !== 0, readingLine !== 0);
});

// In a worker the screen goes to the page without giving the turn, and the turn is given
// only for the page's messages, less often than frames are shown.
EM_JS(double, orbigon_yield_interval_ms, (), {
  return Module['yieldInterval_ms'] || 0;
});

EM_JS(int, orbigon_save_wanted, (), {
  if (!Module['saveWanted']) return 0;
  Module['saveWanted'] = false;
  return 1;
});

// Whether the page gathers the pointer's drags and the wheel for the program.
EM_JS(void, orbigon_want_gestures, (int wanted), {
  if (Module['wantGestures']) Module['wantGestures'](wanted !== 0);
});

// What the pointer did since the last call: picture pixels right and down, wheel notches.
EM_JS(void, orbigon_take_gesture, (double* dx, double* dy, int* notches), {
  const taken = Module['takeGesture'] ? Module['takeGesture']() : [0, 0, 0];
  HEAPF64[dx >> 3] = taken[0];
  HEAPF64[dy >> 3] = taken[1];
  HEAP32[notches >> 2] = taken[2];
});

EM_JS(int, orbigon_stop_wanted, (), {
  return Module['stopWanted'] ? 1 : 0;
});

// The last screen, for a save after the end.
EM_JS(void, orbigon_give_final, (const std::uint8_t* indices, int width, int height,
                                 const std::uint8_t* palette), {
  if (!Module['onFinalScreen']) return;
  Module['onFinalScreen'](HEAPU8.slice(indices, indices + width * height), width, height,
                          HEAPU8.slice(palette, palette + 48));
});

// The screen's palette indices and the sixteen colours (r, g, b each), copied at once.
EM_JS(void, orbigon_give_save, (const std::uint8_t* indices, int width, int height,
                                const std::uint8_t* palette), {
  if (!Module['onSave']) return;
  Module['onSave'](HEAPU8.slice(indices, indices + width * height), width, height,
                   HEAPU8.slice(palette, palette + 48));
});
// clang-format on

namespace orbigon::frontends {
namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

constexpr double kFrame_ms = 1000.0 / 60.0;
constexpr double kTitle_ms = 250;
constexpr double kCursorHalfPeriod_ms = 267;  // the PC's cursor blinks at about 1.9 Hz
constexpr unsigned kKeyPoll_ms = 10;
// Drawing operations between two looks at the clock: a few microseconds of drawing.
constexpr unsigned kChangesPerClockRead = 32;

WebHost* liveHost = nullptr;  // the host of the run in progress, for the page's keys

std::array<std::uint8_t, 48> PaletteBytes() {
  std::array<std::uint8_t, 48> palette{};
  for (int i = 0; i < 16; ++i) {
    const platform::Rgb& c = platform::PaletteColour(i);
    palette[static_cast<std::size_t>(3 * i)] = c.r;
    palette[static_cast<std::size_t>(3 * i + 1)] = c.g;
    palette[static_cast<std::size_t>(3 * i + 2)] = c.b;
  }
  return palette;
}

bool CursorPhaseOn(double now_ms) {
  return static_cast<long long>(now_ms / kCursorHalfPeriod_ms) % 2 == 0;
}

bool CursorWanted(const platform::Machine& machine, double now_ms) {
  return machine.readingLine() && CursorPhaseOn(now_ms);
}

// The screen's palette indices; returns the number of rows (480 graphics, 400 text).
int FillIndices(const platform::Machine& machine, std::vector<std::uint8_t>& indices) {
  if (machine.mode() == platform::ScreenMode::Graphics) {
    const platform::FrameBuffer& frame = machine.raster().frame();
    const std::size_t n = std::min(frame.size(), indices.size());
    for (std::size_t i = 0; i < n; ++i) indices[i] = frame[i] & 0x0Fu;
    return kScreenHeight;
  }
  const platform::IndexedImage image = platform::RenderScreen(machine);
  const int height = std::min(image.height, kScreenHeight);
  const std::size_t n =
      std::min(image.pixels.size(), static_cast<std::size_t>(kScreenWidth * height));
  for (std::size_t i = 0; i < n; ++i) indices[i] = image.pixels[i] & 0x0Fu;
  return height;
}

}  // namespace

WebHost::WebHost(KeySequence script)
    : script_(std::move(script)),
      indices_(static_cast<std::size_t>(kScreenWidth * kScreenHeight)),
      palette_(PaletteBytes()) {
  const double interval_ms = orbigon_yield_interval_ms();
  inWorker_ = interval_ms > 0;
  yieldInterval_ms_ = inWorker_ ? interval_ms : kFrame_ms;
  liveHost = this;
}

WebHost::~WebHost() {
  if (liveHost == this) liveHost = nullptr;
}

bool WebHost::KeyPressed(const std::string& browserKey, bool withAlt, bool withCtrl,
                         bool withMeta) {
  // Browser and system shortcuts stay theirs (Alt+Left is Back); AltGr, reported as Ctrl
  // and Alt together, types.
  if (withMeta || withCtrl != withAlt) return false;
  if (browserKey == "Tab") {
    const bool programs = machine_ != nullptr && machine_->readingLine() && !afterEscape_;
    afterEscape_ = false;
    if (!programs) return false;
  }
  std::optional<std::string> key = PcKeyOfBrowserKey(browserKey);
  if (!key) return false;
  afterEscape_ = browserKey == "Escape";
  // Dropped, but still the program's: the browser does nothing with it either.
  KeyTyped(browserKey, std::move(*key));
  return true;
}

void WebHost::KeyTyped(const std::string& browserKey, std::string key) {
  if (machine_ != nullptr && !machine_->keysWanted()) return;
  keys_.push_back(std::move(key));
  orbigon_tell_key(browserKey.c_str());
  orbigon_wake();
}

void WebHost::TellState(const platform::Machine& machine) {
  const bool wanted = machine.keysWanted();
  const bool reading = machine.readingLine();
  if (stateTold_ && wanted == keysWantedTold_ && reading == readingLineTold_) return;
  stateTold_ = true;
  keysWantedTold_ = wanted;
  readingLineTold_ = reading;
  orbigon_tell_state(wanted ? 1 : 0, reading ? 1 : 0);
}

void WebHost::WaitBegins(const platform::Machine& machine) {
  machine_ = &machine;
  TellState(machine);
  // A turned picture is shown once it is whole, now.
  turning_ = false;
  WantGestures(machine.keyWait() == platform::KeyWait::Picture);
  const double now_ms = emscripten_get_now();
  Present(machine, now_ms);
  ShowTitle(machine, now_ms, true);
  orbigon_tell_wait(ScreenText(machine).c_str());
}

std::optional<std::string> WebHost::NextKey(const platform::Machine& machine, bool wait) {
  machine_ = &machine;
  TellState(machine);
  if (auto key = TakeKey()) return key;
  if (!wait) {
    const double now_ms = emscripten_get_now();
    if (now_ms - lastYield_ms_ >= yieldInterval_ms_) {
      if (dirty_) Present(machine, now_ms);
      Turn(machine, now_ms);
    }
    return TakeKey();
  }
  for (;;) {
    const double now_ms = emscripten_get_now();
    if (dirty_ || CursorWanted(machine, now_ms) != cursorShown_) Present(machine, now_ms);
    orbigon_sleep(kKeyPoll_ms);
    lastYield_ms_ = emscripten_get_now();
    Turn(machine, lastYield_ms_);
    if (auto key = TakeKey()) return key;
  }
}

std::optional<platform::Input> WebHost::NextInput(const platform::Machine& machine, bool wait) {
  if (machine.keyWait() != platform::KeyWait::Picture) {
    std::optional<std::string> key = NextKey(machine, wait);
    if (!key) return std::nullopt;
    return platform::Input(std::move(*key));
  }
  machine_ = &machine;
  TellState(machine);
  if (!script_.empty()) return script_.PopInput();
  for (;;) {
    // A key ends the wait; what the pointer did before it is dropped.
    if (!keys_.empty()) {
      std::string key = std::move(keys_.front());
      keys_.pop_front();
      WantGestures(false);
      return platform::Input(std::move(key));
    }
    platform::Gesture gesture;
    int notches = 0;
    orbigon_take_gesture(&gesture.dx_px, &gesture.dy_px, &notches);
    gesture.notches = notches;
    if (gesture != platform::Gesture{}) {
      turning_ = true;
      return platform::Input(gesture);
    }
    if (!wait) return std::nullopt;
    const double now_ms = emscripten_get_now();
    if (dirty_) Present(machine, now_ms);
    // The pointer's moves within one sleep are delivered together: the picture is drawn
    // again at most about once a frame while it is dragged.
    orbigon_sleep(kKeyPoll_ms);
    lastYield_ms_ = emscripten_get_now();
    Turn(machine, lastYield_ms_);
  }
}

void WebHost::WantGestures(bool wanted) {
  if (wanted == gesturesWanted_) return;
  gesturesWanted_ = wanted;
  orbigon_want_gestures(wanted ? 1 : 0);
}

void WebHost::ScreenChanged(const platform::Machine& machine) {
  NoteChange(machine);
}

void WebHost::RefreshPoint(const platform::Machine& machine) {
  if (!NoteChange(machine)) return;
  turnDue_ = false;
  if (dirty_) Present(machine, emscripten_get_now());
  Yield();
  Turn(machine, lastYield_ms_);
}

void WebHost::GraphicsOpened(const platform::Machine&) {
  orbigon_before_picture();
  changesUntilClock_ = 0;
  graphicsOpened_ = true;
}

// Never waits: the turn is given only at refresh points, so that no drawing operation
// reaches a wait, and ASYNCIFY leaves them, and everything that draws, as they are compiled.
bool WebHost::NoteChange(const platform::Machine& machine) {
  machine_ = &machine;
  TellState(machine);
  dirty_ = true;
  if (turning_) return false;
  if (graphicsOpened_) {
    graphicsOpened_ = false;
    // The page fits its screen to the picture's size (some milliseconds) while the worker
    // draws the picture, instead of after it, at its first frame.
    if (inWorker_) Present(machine, emscripten_get_now());
  }
  if (changesUntilClock_ > 0) {
    --changesUntilClock_;
    return turnDue_;
  }
  changesUntilClock_ = kChangesPerClockRead;
  const double now_ms = emscripten_get_now();
  // On the page's own thread a frame is seen only once the browser has the turn: it is
  // shown just before the turn, given at the first refresh point after a frame's time of
  // drawing since the last one ended. In a worker frames go out at the display's rate and
  // the turn comes seldom.
  turnDue_ = now_ms - lastYield_ms_ >= yieldInterval_ms_;
  if (inWorker_ && now_ms - lastPresent_ms_ >= kFrame_ms) Present(machine, now_ms);
  ShowTitle(machine, now_ms, false);
  return turnDue_;
}

void WebHost::Notice(std::string_view message) {
  Report(message);
}

void WebHost::ProgramEnds(const platform::Machine& machine, int status) {
  machine_ = nullptr;
  WantGestures(false);
  cursorShown_ = false;
  const int height = FillIndices(machine, indices_);
  orbigon_show_screen(indices_.data(), kScreenWidth, height, palette_.data());
  orbigon_give_final(indices_.data(), kScreenWidth, height, palette_.data());
  orbigon_set_title(std::string(kWindowName).c_str());
  orbigon_tell_end(status, ScreenText(machine).c_str());
}

void WebHost::Present(const platform::Machine& machine, double now_ms) {
  const bool withCursor = CursorWanted(machine, now_ms);
  const int height = FillIndices(machine, indices_);
  if (withCursor) {
    const std::uint8_t colour = machine.mode() == platform::ScreenMode::Graphics ? 15 : 7;
    ForEachCursorPixel(machine, height,
                       [&](int i) { indices_[static_cast<std::size_t>(i)] = colour; });
  }
  orbigon_show_screen(indices_.data(), kScreenWidth, height, palette_.data());
  lastPresent_ms_ = now_ms;
  dirty_ = false;
  cursorShown_ = withCursor;
}

void WebHost::Yield() {
  orbigon_next_turn();
  lastYield_ms_ = emscripten_get_now();
}

// What the page asked for while the program ran: its end (to start again), a save of the
// screen as it is, without the cursor.
void WebHost::Turn(const platform::Machine& machine, double) {
  if (orbigon_stop_wanted() != 0) throw platform::ProgramEnd{platform::kExitNormal, {}};
  if (orbigon_save_wanted() == 0) return;
  std::vector<std::uint8_t> indices(indices_.size());
  const int height = FillIndices(machine, indices);
  orbigon_give_save(indices.data(), kScreenWidth, height, palette_.data());
}

void WebHost::ShowTitle(const platform::Machine& machine, double now_ms, bool atOnce) {
  if (!atOnce && now_ms - lastTitle_ms_ < kTitle_ms) return;
  lastTitle_ms_ = now_ms;
  std::string title = StateTitle(machine);
  if (title == title_) return;
  orbigon_set_title(title.c_str());
  title_ = std::move(title);
}

std::optional<std::string> WebHost::TakeKey() {
  if (std::optional<std::string> key = script_.PopKey()) return key;
  if (keys_.empty()) return std::nullopt;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace orbigon::frontends

// The page's entries into the run in progress (none before it starts or after it ends).
// They are called while the program sleeps, so the page passes the key's name (UTF-8, NUL
// ended) in this buffer rather than on the program's stack.
namespace {
std::array<char, 64> keyName{};
std::string KeyName() {
  return std::string(keyName.data(), strnlen(keyName.data(), keyName.size()));
}
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* orbigon_key_buffer() {
  return keyName.data();
}
extern "C" EMSCRIPTEN_KEEPALIVE int orbigon_key_buffer_size() {
  return static_cast<int>(keyName.size());
}

// A key event on the page, its name in the buffer: 1 when the key is the program's (the
// page then keeps it from the browser), whether or not the program takes it now.
extern "C" EMSCRIPTEN_KEEPALIVE int orbigon_key_pressed(int alt, int ctrl, int meta) {
  using orbigon::frontends::liveHost;
  return liveHost != nullptr && liveHost->KeyPressed(KeyName(), alt != 0, ctrl != 0, meta != 0) ? 1
                                                                                                : 0;
}

// A key the page has already judged the program's (its program runs in a worker), its
// name in the buffer: taken when the program wants keys now.
extern "C" EMSCRIPTEN_KEEPALIVE void orbigon_key_typed() {
  using orbigon::frontends::liveHost;
  if (liveHost == nullptr) return;
  const std::string name = KeyName();
  if (std::optional<std::string> pcKey = orbigon::frontends::PcKeyOfBrowserKey(name)) {
    liveHost->KeyTyped(name, std::move(*pcKey));
  }
}

// The browser key names that are keys of the program, one a line.
extern "C" EMSCRIPTEN_KEEPALIVE const char* orbigon_program_keys() {
  static const std::string names = [] {
    std::string joined;
    for (const std::string& name : orbigon::frontends::BrowserKeysWithPcKey()) {
      joined += name;
      joined += '\n';
    }
    return joined;
  }();
  return names.c_str();
}

namespace orbigon::frontends {

KeySequence WebFrontend::ReadKeys(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto script = ParseKeyScript(bytes);
  if (const auto* error = std::get_if<KeyScriptError>(&script)) {
    throw platform::ProgramEnd{platform::kExitUsage, "the answers to replay: " + error->message};
  }
  return std::move(std::get<KeySequence>(script));
}

}  // namespace orbigon::frontends
