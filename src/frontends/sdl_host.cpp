#include "frontends/sdl_host.hpp"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "frontends/host_common.hpp"
#include "frontends/picture_fit.hpp"
#include "frontends/report.hpp"
#include "frontends/screenshot.hpp"
#include "frontends/stop_signals.hpp"
#include "platform/cp437.hpp"
#include "platform/keys.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"
#include "platform/render.hpp"

namespace orbigon::frontends {
namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

constexpr Uint64 kFrameInterval_ms = 16;      // about 60 presents a second at most
constexpr Uint64 kCursorHalfPeriod_ms = 267;  // the PC's cursor blinks at about 1.9 Hz
constexpr int kIdleTimeout_ms = 500;
constexpr int kTextScreenHeight = platform::kTextRows * platform::kCellHeight;  // 400

std::uint32_t Argb(const platform::Rgb& colour) {
  return 0xFF000000u | (std::uint32_t{colour.r} << 16) | (std::uint32_t{colour.g} << 8) |
         std::uint32_t{colour.b};
}

// Code points of a UTF-8 text; malformed bytes are skipped.
std::vector<char32_t> DecodeUtf8(const char* text) {
  std::vector<char32_t> codePoints;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const unsigned char lead = *p++;
    int extra = 0;
    char32_t codePoint = 0;
    if (lead < 0x80) {
      codePoint = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      codePoint = lead & 0x1Fu;
      extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      codePoint = lead & 0x0Fu;
      extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      codePoint = lead & 0x07u;
      extra = 3;
    } else {
      continue;
    }
    bool complete = true;
    for (int i = 0; i < extra; ++i) {
      if ((*p & 0xC0) != 0x80) {
        complete = false;
        break;
      }
      codePoint = (codePoint << 6) | (*p++ & 0x3Fu);
    }
    if (complete) codePoints.push_back(codePoint);
  }
  return codePoints;
}

struct KeyMapping {
  SDL_Keycode sym;
  char character;          // the key's character, or 0 for an extended key
  unsigned char scanCode;  // the extended key's scan code
};

// Keys that bring no text event: editing keys and the cursor block.
constexpr KeyMapping kKeysWithoutText[] = {
    {SDLK_RETURN, platform::kEnter, 0},
    {SDLK_KP_ENTER, platform::kEnter, 0},
    {SDLK_BACKSPACE, platform::kBackspace, 0},
    {SDLK_ESCAPE, platform::kEscape, 0},
    {SDLK_TAB, platform::kTab, 0},
    {SDLK_UP, 0, platform::kScanUp},
    {SDLK_DOWN, 0, platform::kScanDown},
    {SDLK_LEFT, 0, platform::kScanLeft},
    {SDLK_RIGHT, 0, platform::kScanRight},
    {SDLK_HOME, 0, platform::kScanHome},
    {SDLK_END, 0, platform::kScanEnd},
    {SDLK_PAGEUP, 0, platform::kScanPageUp},
    {SDLK_PAGEDOWN, 0, platform::kScanPageDown},
    {SDLK_INSERT, 0, platform::kScanInsert},
    {SDLK_DELETE, 0, platform::kScanDelete},
};

// Without Num Lock the keypad is the cursor block, as on the PC.
constexpr KeyMapping kKeypadWithoutNumLock[] = {
    {SDLK_KP_8, 0, platform::kScanUp},     {SDLK_KP_2, 0, platform::kScanDown},
    {SDLK_KP_4, 0, platform::kScanLeft},   {SDLK_KP_6, 0, platform::kScanRight},
    {SDLK_KP_7, 0, platform::kScanHome},   {SDLK_KP_1, 0, platform::kScanEnd},
    {SDLK_KP_9, 0, platform::kScanPageUp}, {SDLK_KP_3, 0, platform::kScanPageDown},
    {SDLK_KP_0, 0, platform::kScanInsert}, {SDLK_KP_PERIOD, 0, platform::kScanDelete},
};

template <std::size_t N>
std::optional<std::string> Lookup(const KeyMapping (&table)[N], SDL_Keycode sym) {
  for (const KeyMapping& mapping : table) {
    if (mapping.sym != sym) continue;
    if (mapping.character != 0) return std::string(1, mapping.character);
    return platform::ExtendedKey(mapping.scanCode);
  }
  return std::nullopt;
}

// The machine's key for a key press that brings no text, if it has one.
std::optional<std::string> KeyOfKeyDown(const SDL_Keysym& keysym) {
  using namespace platform;
  if (auto key = Lookup(kKeysWithoutText, keysym.sym)) return key;
  if ((keysym.mod & KMOD_NUM) == 0) {
    if (auto key = Lookup(kKeypadWithoutNumLock, keysym.sym)) return key;
  }
  if (keysym.sym >= SDLK_F1 && keysym.sym <= SDLK_F10) {
    return FunctionKey(static_cast<int>(keysym.sym - SDLK_F1) + 1);
  }
  if (keysym.sym == SDLK_F12) return FunctionKey(12);
  return std::nullopt;
}

// Taken by the window when the program reads it, so that the screenshot shows the screen
// at the program's next key read, as a program's own screenshot key would.
bool IsScreenshotKey(const std::string& key) {
  return key == platform::FunctionKey(12);
}

bool IsFullScreenToggle(const SDL_Keysym& keysym) {
  if (keysym.sym == SDLK_F11) return true;
  return (keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) && (keysym.mod & KMOD_ALT) != 0;
}

}  // namespace

struct SdlHost::Window {
  Window(KeySequence scriptKeys, SnapshotWriter* snapshots, std::filesystem::path folder)
      : common(std::move(scriptKeys), snapshots), screenshotFolder(std::move(folder)) {}

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  HostCommon common;
  std::filesystem::path screenshotFolder;
  std::deque<std::string> keyboardKeys;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
  std::array<std::uint32_t, 16> palette{};
  Uint64 lastPresent_ms = 0;
  Uint64 lastPump_ms = 0;
  bool dirty = true;
  bool cursorShown = false;  // as last presented
  bool fullScreen = false;

  ~Window() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // The screen as shown, into the screenshot folder; where it went on standard error.
  void TakeScreenshot(const platform::Machine& machine) const {
    const auto saved = SaveScreenshot(machine, screenshotFolder, std::time(nullptr));
    const auto* path = std::get_if<std::filesystem::path>(&saved);
    if (path == nullptr) {
      Report(std::get<std::string>(saved));
      return;
    }
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(path->parent_path(), error);
    if (error) folder = path->parent_path();
    Report("screenshot " + path->filename().string() + " written in " +
           folder.lexically_normal().string());
  }

  static bool CursorPhaseOn(Uint64 now_ms) { return (now_ms / kCursorHalfPeriod_ms) % 2 == 0; }

  bool CursorWanted(const platform::Machine& machine, Uint64 now_ms) const {
    return machine.readingLine() && CursorPhaseOn(now_ms);
  }

  void ToggleFullScreen() {
    fullScreen = !fullScreen;
    SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    dirty = true;
  }

  // Handles one event; a close ends the program.
  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        throw platform::ProgramEnd{platform::kExitNormal, {}};
      case SDL_KEYDOWN:
        if (IsFullScreenToggle(event.key.keysym)) {
          if (event.key.repeat == 0) ToggleFullScreen();
        } else if (std::optional<std::string> key = KeyOfKeyDown(event.key.keysym)) {
          keyboardKeys.push_back(std::move(*key));
        }
        break;
      case SDL_TEXTINPUT:
        for (const char32_t codePoint : DecodeUtf8(event.text.text)) {
          // Characters the code page lacks cannot be typed on the PC either.
          if (std::optional<unsigned char> c = platform::UnicodeToCp437(codePoint)) {
            if (*c != 0) keyboardKeys.emplace_back(1, static_cast<char>(*c));
          }
        }
        break;
      case SDL_WINDOWEVENT:
        dirty = true;  // exposed, resized, restored: draw again
        break;
      default:
        break;
    }
  }

  void PumpEvents() {
    EndOnStopSignal();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) Handle(event);
    lastPump_ms = SDL_GetTicks64();
  }

  void FillPixels(const platform::Machine& machine, bool withCursor) {
    int height = kScreenHeight;
    std::uint32_t cursorColour = palette[15];
    if (machine.mode() == platform::ScreenMode::Graphics) {
      // The frame buffer's palette indices straight through the palette: the hot path
      // while a picture is being drawn.
      const platform::FrameBuffer& frame = machine.frame();
      const std::size_t n = std::min(frame.size(), pixels.size());
      for (std::size_t i = 0; i < n; ++i) pixels[i] = palette[frame[i] & 0x0Fu];
    } else {
      const platform::IndexedImage image = platform::RenderScreen(machine);
      height = std::min(image.height, kScreenHeight);
      const std::size_t n =
          std::min(image.pixels.size(), static_cast<std::size_t>(kScreenWidth * height));
      for (std::size_t i = 0; i < n; ++i) pixels[i] = palette[image.pixels[i] & 0x0Fu];
      cursorColour = palette[7];
    }
    if (withCursor) {
      const int row = std::clamp(machine.cursorRow(), 1, machine.rows());
      const int column = std::clamp(machine.cursorColumn(), 1, platform::kTextColumns);
      const int top = (row - 1) * platform::kCellHeight;
      const int left = (column - 1) * platform::kCellWidth;
      for (int y = top + 13; y <= top + 14 && y < height; ++y) {
        for (int x = left; x < left + platform::kCellWidth; ++x) {
          pixels[static_cast<std::size_t>(y * kScreenWidth + x)] = cursorColour;
        }
      }
    }
  }

  void Present(const platform::Machine& machine) {
    const Uint64 now_ms = SDL_GetTicks64();
    const bool withCursor = CursorWanted(machine, now_ms);
    FillPixels(machine, withCursor);
    const int sourceHeight =
        machine.mode() == platform::ScreenMode::Graphics ? kScreenHeight : kTextScreenHeight;
    const SDL_Rect source{0, 0, kScreenWidth, sourceHeight};
    SDL_UpdateTexture(texture, &source, pixels.data(), kScreenWidth * 4);
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    const PictureRect fit = FitPicture(outputWidth, outputHeight);
    // The text screen's 400 rows are stretched over the same 4:3 area, as a CRT shows it.
    const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, &source, &target);
    SDL_RenderPresent(renderer);
    lastPresent_ms = now_ms;
    dirty = false;
    cursorShown = withCursor;
  }

  // Waits for events until `done` holds, presenting when the picture needs it.
  template <typename Done>
  void WaitUntil(const platform::Machine& machine, Done done) {
    for (;;) {
      PumpEvents();
      if (done()) return;
      const Uint64 now_ms = SDL_GetTicks64();
      if (dirty || CursorWanted(machine, now_ms) != cursorShown) Present(machine);
      int timeout_ms = kIdleTimeout_ms;
      if (machine.readingLine()) {
        const Uint64 untilBlink_ms = kCursorHalfPeriod_ms - now_ms % kCursorHalfPeriod_ms;
        timeout_ms = static_cast<int>(untilBlink_ms);
      }
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, timeout_ms) != 0) Handle(event);
      EndOnStopSignal();
      if (done()) return;
    }
  }
};

namespace {

[[noreturn]] void DisplayUnavailable(const std::string& reason) {
  throw platform::ProgramEnd{platform::kExitFatal, "cannot open a display (" + reason +
                                                       "); use --headless to run without one"};
}

}  // namespace

SdlHost::SdlHost(KeySequence scriptKeys, SnapshotWriter* snapshots,
                 std::filesystem::path screenshotFolder) {
  SDL_SetMainReady();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // SIGINT and SIGTERM stay with the program's own handler rather than becoming a close.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // An empty driver name is no name at all.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && *asked == '\0') ::unsetenv("SDL_VIDEODRIVER");
  const bool driverAskedFor = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) DisplayUnavailable(SDL_GetError());
  // From here on, the window's destructor undoes SDL_Init.
  window_ = std::make_unique<Window>(std::move(scriptKeys), snapshots, std::move(screenshotFolder));
  Window& w = *window_;
  // Without a display SDL falls back to a driver that shows nothing; the program would
  // then wait for keys nobody can type. Those drivers only when asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && !driverAskedFor) {
    DisplayUnavailable("no display found");
  }
  for (int i = 0; i < 16; ++i) {
    w.palette[static_cast<std::size_t>(i)] = Argb(platform::PaletteColour(i));
  }

  SDL_Rect usable{0, 0, 0, 0};
  int scale = 1;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = InitialWindowScale(usable.w, usable.h);
  }
  w.window = SDL_CreateWindow("ORBIGON", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
  if (w.window == nullptr) DisplayUnavailable(SDL_GetError());
  // No vsync: a present must never hold up the computation.
  w.renderer = SDL_CreateRenderer(w.window, -1, 0);
  if (w.renderer == nullptr) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  if (w.renderer == nullptr) DisplayUnavailable(SDL_GetError());
  w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kScreenWidth, kScreenHeight);
  if (w.texture == nullptr) DisplayUnavailable(SDL_GetError());
  SDL_SetTextureScaleMode(w.texture, SDL_ScaleModeNearest);
  SDL_StartTextInput();
}

SdlHost::~SdlHost() = default;

void SdlHost::WaitBegins(const platform::Machine& machine) {
  window_->common.Snapshot(machine);
  window_->dirty = true;
}

std::optional<std::string> SdlHost::NextKey(const platform::Machine& machine, bool wait) {
  Window& w = *window_;
  EndOnStopSignal();
  if (std::optional<std::string> key = w.common.NextScriptKey()) return key;
  for (;;) {
    if (wait) {
      w.WaitUntil(machine, [&w] { return !w.keyboardKeys.empty(); });
    } else if (SDL_GetTicks64() - w.lastPump_ms >= kFrameInterval_ms) {
      // A program that polls the keyboard in a loop still sees the window and its keys.
      w.PumpEvents();
      if (w.dirty) w.Present(machine);
    }
    if (w.keyboardKeys.empty()) return std::nullopt;
    std::string key = std::move(w.keyboardKeys.front());
    w.keyboardKeys.pop_front();
    if (!IsScreenshotKey(key)) return key;
    w.TakeScreenshot(machine);
  }
}

void SdlHost::ScreenChanged(const platform::Machine& machine) {
  Window& w = *window_;
  w.dirty = true;
  EndOnStopSignal();
  if (SDL_GetTicks64() - w.lastPresent_ms < kFrameInterval_ms) return;
  w.PumpEvents();
  w.Present(machine);
}

void SdlHost::Notice(std::string_view message) {
  Report(message);
}

void SdlHost::ProgramEnds(const platform::Machine& machine, int status) {
  Window& w = *window_;
  w.common.Snapshot(machine);
  if (status != platform::kExitFatal) return;
  // Keep the message readable until a key press or the window's close.
  w.dirty = true;
  bool dismissed = false;
  for (;;) {
    if (w.dirty) w.Present(machine);
    SDL_Event event;
    const bool arrived = SDL_WaitEventTimeout(&event, kIdleTimeout_ms) != 0;
    EndOnStopSignal();
    if (!arrived) continue;
    if (event.type == SDL_QUIT) return;
    if (event.type == SDL_KEYDOWN) {
      if (IsFullScreenToggle(event.key.keysym)) {
        if (event.key.repeat == 0) w.ToggleFullScreen();
        continue;
      }
      dismissed = true;
    }
    if (event.type == SDL_WINDOWEVENT) w.dirty = true;
    if (dismissed) return;
  }
}

}  // namespace orbigon::frontends
