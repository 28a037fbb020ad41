#include "frontends/web_host.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "frontends/browser_keys.hpp"
#include "frontends/report.hpp"
#include "frontends/screen_text.hpp"
#include "frontends/text_cursor.hpp"
#include "platform/machine.hpp"
#include "platform/render.hpp"

// The bodies below are JavaScript, which the formatter would mangle.
// clang-format off
// Draws `height` rows of 640 RGBA pixels into the canvas; its size follows the screen's.
EM_JS(void, orbigon_put_screen, (const std::uint8_t* rgba, int width, int height), {
  const canvas = Module['canvas'];
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
  if (Module['onPresent']) Module['onPresent']();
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

EM_JS(void, orbigon_tell_wait, (const char* text), {
  if (Module['onWait']) Module['onWait'](UTF8ToString(text));
});

EM_JS(void, orbigon_tell_end, (int status, const char* text), {
  if (Module['onEnd']) Module['onEnd'](status, UTF8ToString(text));
});
// clang-format on

namespace orbigon::frontends {
namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

constexpr double kFrame_ms = 1000.0 / 60.0;
constexpr double kCursorHalfPeriod_ms = 267;  // the PC's cursor blinks at about 1.9 Hz
constexpr unsigned kKeyPoll_ms = 10;

bool CursorPhaseOn(double now_ms) {
  return static_cast<long long>(now_ms / kCursorHalfPeriod_ms) % 2 == 0;
}

bool CursorWanted(const platform::Machine& machine, double now_ms) {
  return machine.readingLine() && CursorPhaseOn(now_ms);
}

void SetPixel(std::vector<std::uint8_t>& rgba, int index, const platform::Rgb& colour) {
  const auto at = static_cast<std::size_t>(index) * 4;
  rgba[at] = colour.r;
  rgba[at + 1] = colour.g;
  rgba[at + 2] = colour.b;
  rgba[at + 3] = 255;
}

// The screen as RGBA rows; returns the number of rows (480 graphics, 400 text).
int FillPixels(const platform::Machine& machine, bool withCursor, std::vector<std::uint8_t>& rgba) {
  int height = kScreenHeight;
  int cursorColour = 15;
  if (machine.mode() == platform::ScreenMode::Graphics) {
    const platform::FrameBuffer& frame = machine.frame();
    const int n = std::min(static_cast<int>(frame.size()), kScreenWidth * kScreenHeight);
    for (int i = 0; i < n; ++i) {
      SetPixel(rgba, i, platform::PaletteColour(frame[static_cast<std::size_t>(i)] & 0x0F));
    }
  } else {
    const platform::IndexedImage image = platform::RenderScreen(machine);
    height = std::min(image.height, kScreenHeight);
    const int n = std::min(static_cast<int>(image.pixels.size()), kScreenWidth * height);
    for (int i = 0; i < n; ++i) {
      SetPixel(rgba, i, platform::PaletteColour(image.pixels[static_cast<std::size_t>(i)]));
    }
    cursorColour = 7;
  }
  if (withCursor) {
    ForEachCursorPixel(machine, height,
                       [&](int i) { SetPixel(rgba, i, platform::PaletteColour(cursorColour)); });
  }
  return height;
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* host) {
  // Browser and system shortcuts stay theirs; AltGr (Ctrl and Alt together) types.
  if (event->metaKey || (event->ctrlKey && !event->altKey)) return EM_FALSE;
  return static_cast<WebHost*>(host)->KeyPressed(event->key) ? EM_TRUE : EM_FALSE;
}

}  // namespace

WebHost::WebHost() : rgba_(static_cast<std::size_t>(kScreenWidth * kScreenHeight) * 4) {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKeyDown);
}

WebHost::~WebHost() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

bool WebHost::KeyPressed(const std::string& browserKey) {
  std::optional<std::string> key = PcKeyOfBrowserKey(browserKey);
  if (!key) return false;
  keys_.push_back(std::move(*key));
  return true;
}

void WebHost::WaitBegins(const platform::Machine& machine) {
  Present(machine, emscripten_get_now());
  orbigon_tell_wait(ScreenText(machine).c_str());
}

std::optional<std::string> WebHost::NextKey(const platform::Machine& machine, bool wait) {
  if (auto key = TakeKey()) return key;
  if (!wait) {
    const double now_ms = emscripten_get_now();
    if (now_ms - lastYield_ms_ >= kFrame_ms) {
      if (dirty_) Present(machine, now_ms);
      Yield(now_ms);
    }
    return TakeKey();
  }
  for (;;) {
    const double now_ms = emscripten_get_now();
    if (dirty_ || CursorWanted(machine, now_ms) != cursorShown_) Present(machine, now_ms);
    emscripten_sleep(kKeyPoll_ms);
    lastYield_ms_ = emscripten_get_now();
    if (auto key = TakeKey()) return key;
  }
}

void WebHost::ScreenChanged(const platform::Machine& machine) {
  dirty_ = true;
  const double now_ms = emscripten_get_now();
  if (now_ms - lastPresent_ms_ < kFrame_ms) return;
  Present(machine, now_ms);
  Yield(now_ms);
}

void WebHost::Notice(std::string_view message) {
  Report(message);
}

void WebHost::ProgramEnds(const platform::Machine& machine, int status) {
  cursorShown_ = false;
  orbigon_put_screen(rgba_.data(), kScreenWidth, FillPixels(machine, false, rgba_));
  orbigon_tell_end(status, ScreenText(machine).c_str());
}

void WebHost::Present(const platform::Machine& machine, double now_ms) {
  const bool withCursor = CursorWanted(machine, now_ms);
  const int height = FillPixels(machine, withCursor, rgba_);
  orbigon_put_screen(rgba_.data(), kScreenWidth, height);
  lastPresent_ms_ = now_ms;
  dirty_ = false;
  cursorShown_ = withCursor;
}

void WebHost::Yield(double now_ms) {
  orbigon_next_turn();
  lastYield_ms_ = now_ms;
}

std::optional<std::string> WebHost::TakeKey() {
  if (keys_.empty()) return std::nullopt;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace orbigon::frontends
