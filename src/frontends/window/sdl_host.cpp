#include "frontends/window/sdl_host.hpp"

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

#include "frontends/pictures/screenshot.hpp"
#include "frontends/pictures/text_cursor.hpp"
#include "frontends/pictures/window_title.hpp"
#include "frontends/startup/host_common.hpp"
#include "frontends/startup/report.hpp"
#include "frontends/startup/stop_signals.hpp"
#include "frontends/window/picture_fit.hpp"
#include "frontends/window/sdl_library.hpp"
#include "frontends/window/window_manager.hpp"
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
constexpr Uint64 kTitleInterval_ms = 250;  // the progress in the title, four times a second
constexpr Uint64 kNoticeTime_ms = 3000;    // a screenshot's name stays this long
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
  return std::nullopt;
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
  bool screenshotFailed = false;  // the run's status is then 1
  std::deque<std::string> keyboardKeys;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
  std::array<std::uint32_t, 16> palette{};
  Uint64 lastPresent_ms = 0;
  Uint64 lastPump_ms = 0;
  bool dirty = true;
  bool cursorShown = false;  // as last presented
  bool fullScreen = false;
  // Whether full screen is the window manager's job; else the window covers the display
  // itself, and `windowed` keeps its place and size for the way back.
  bool managedFullScreen = true;
  SDL_Rect windowed{0, 0, 0, 0};
  std::string shownTitle{kWindowName};
  Uint64 lastTitle_ms = 0;
  std::string notice;  // shown in the title instead of the state until noticeUntil_ms
  Uint64 noticeUntil_ms = 0;
  bool ended = false;  // a fatal message is shown until a key
  // The mouse at the finished picture's wait: what it did since the last delivery.
  bool dragging = false;
  platform::Gesture pendingGesture;
  Uint64 lastGesture_ms = 0;
  bool turning = false;  // a gesture went to the program, which draws the picture again

  bool GesturePending() const { return pendingGesture != platform::Gesture{}; }

  // Window coordinates (those of mouse events) per picture pixel.
  double WindowUnitsPerPicturePixel() const {
    int outputWidth = 0, outputHeight = 0, windowWidth = 0, windowHeight = 0;
    Sdl().SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    Sdl().SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    const PictureRect fit = FitPicture(outputWidth, outputHeight);
    if (fit.width <= 0 || outputWidth <= 0) return 1;
    return static_cast<double>(fit.width) / kScreenWidth * windowWidth / outputWidth;
  }

  // A mouse event at the finished picture's wait, added to the pending gesture.
  void HandleMouse(const platform::Machine& machine, const SDL_Event& event) {
    if (machine.keyWait() != platform::KeyWait::Picture) {
      dragging = false;
      return;
    }
    switch (event.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) dragging = true;
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) dragging = false;
        break;
      case SDL_MOUSEMOTION:
        if (dragging && (event.motion.state & SDL_BUTTON_LMASK) != 0) {
          const double scale = WindowUnitsPerPicturePixel();
          pendingGesture.dx_px += event.motion.xrel / scale;
          pendingGesture.dy_px += event.motion.yrel / scale;
        }
        break;
      case SDL_MOUSEWHEEL: {
        const int notches =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        pendingGesture.notches += notches;
        break;
      }
      default:
        break;
    }
  }

  ~Window() {
    if (texture != nullptr) Sdl().SDL_DestroyTexture(texture);
    if (renderer != nullptr) Sdl().SDL_DestroyRenderer(renderer);
    if (window != nullptr) Sdl().SDL_DestroyWindow(window);
    Sdl().SDL_Quit();
  }

  // The screen as shown at this moment, into the screenshot folder; where it went on
  // standard error, its name in the title for a few seconds.
  void TakeScreenshot(const platform::Machine& machine) {
    std::error_code made;
    std::filesystem::create_directories(screenshotFolder, made);
    if (made) {
      screenshotFailed = true;
      Report("cannot write screenshots to " + screenshotFolder.string() + ": " + made.message());
      return;
    }
    const auto saved = SaveScreenshot(machine, screenshotFolder, std::time(nullptr));
    const auto* path = std::get_if<std::filesystem::path>(&saved);
    if (path == nullptr) {
      screenshotFailed = true;
      Report(std::get<std::string>(saved));
      return;
    }
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(path->parent_path(), error);
    if (error) folder = path->parent_path();
    Report("screenshot " + path->filename().string() + " written in " +
           folder.lexically_normal().string());
    notice = SavedTitle(path->filename().string());
    noticeUntil_ms = Sdl().SDL_GetTicks64() + kNoticeTime_ms;
    ShowTitle(machine, true);
  }

  static bool CursorPhaseOn(Uint64 now_ms) { return (now_ms / kCursorHalfPeriod_ms) % 2 == 0; }

  bool CursorWanted(const platform::Machine& machine, Uint64 now_ms) const {
    return machine.readingLine() && CursorPhaseOn(now_ms);
  }

  void ToggleFullScreen() {
    fullScreen = !fullScreen;
    if (managedFullScreen) {
      Sdl().SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    } else if (fullScreen) {
      Sdl().SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
      Sdl().SDL_GetWindowSize(window, &windowed.w, &windowed.h);
      SDL_Rect display{0, 0, 0, 0};
      if (Sdl().SDL_GetDisplayBounds(std::max(Sdl().SDL_GetWindowDisplayIndex(window), 0),
                                     &display) != 0) {
        fullScreen = false;
        return;
      }
      Sdl().SDL_SetWindowBordered(window, SDL_FALSE);
      Sdl().SDL_SetWindowPosition(window, display.x, display.y);
      Sdl().SDL_SetWindowSize(window, display.w, display.h);
      Sdl().SDL_RaiseWindow(window);
    } else {
      Sdl().SDL_SetWindowSize(window, windowed.w, windowed.h);
      Sdl().SDL_SetWindowPosition(window, windowed.x, windowed.y);
      Sdl().SDL_SetWindowBordered(window, SDL_TRUE);
    }
    dirty = true;
  }

  // Without a window manager nothing holds the window to its minimum size: a resize by
  // another client is undone here.
  void KeepMinimumSize(const SDL_WindowEvent& event) {
    if (event.event != SDL_WINDOWEVENT_SIZE_CHANGED || fullScreen) return;
    if (event.data1 >= kScreenWidth && event.data2 >= kScreenHeight) return;
    Sdl().SDL_SetWindowSize(window, std::max(event.data1, kScreenWidth),
                            std::max(event.data2, kScreenHeight));
  }

  // The program's state in the title: a wait's at once (`atOnce`), the progress at most
  // every kTitleInterval_ms, a notice over either while it lasts.
  void ShowTitle(const platform::Machine& machine, bool atOnce) {
    const Uint64 now_ms = Sdl().SDL_GetTicks64();
    if (!atOnce && now_ms - lastTitle_ms < kTitleInterval_ms) return;
    lastTitle_ms = now_ms;
    std::string title = now_ms < noticeUntil_ms ? notice
                        : ended                 ? std::string(kEndTitle)
                                                : StateTitle(machine);
    if (title == shownTitle) return;
    Sdl().SDL_SetWindowTitle(window, title.c_str());
    shownTitle = std::move(title);
  }

  // Handles one event; a close ends the program. Keys typed while the program wants none
  // (`keysWanted` false) are dropped; the window's own keys act whenever they come.
  void Handle(const platform::Machine& machine, const SDL_Event& event, bool keysWanted) {
    switch (event.type) {
      case SDL_QUIT:
        throw platform::ProgramEnd{platform::kExitNormal, {}};
      case SDL_KEYDOWN:
        if (IsFullScreenToggle(event.key.keysym)) {
          if (event.key.repeat == 0) ToggleFullScreen();
        } else if (event.key.keysym.sym == SDLK_F12) {
          if (event.key.repeat == 0) TakeScreenshot(machine);
        } else if (!keysWanted) {
          break;
        } else if (std::optional<std::string> key = KeyOfKeyDown(event.key.keysym)) {
          keyboardKeys.push_back(std::move(*key));
        }
        break;
      case SDL_TEXTINPUT:
        if (!keysWanted) break;
        for (const char32_t codePoint : DecodeUtf8(event.text.text)) {
          // Characters the code page lacks cannot be typed on the PC either.
          if (std::optional<unsigned char> c = platform::UnicodeToCp437(codePoint)) {
            if (*c != 0) keyboardKeys.emplace_back(1, static_cast<char>(*c));
          }
        }
        break;
      case SDL_WINDOWEVENT:
        KeepMinimumSize(event.window);
        dirty = true;  // exposed, resized, restored: draw again
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION:
      case SDL_MOUSEWHEEL:
        HandleMouse(machine, event);
        break;
      default:
        break;
    }
  }

  void PumpEvents(const platform::Machine& machine, bool keysWanted) {
    EndOnStopSignal();
    SDL_Event event;
    while (Sdl().SDL_PollEvent(&event) != 0) Handle(machine, event, keysWanted);
    lastPump_ms = Sdl().SDL_GetTicks64();
  }

  void FillPixels(const platform::Machine& machine, bool withCursor) {
    int height = kScreenHeight;
    std::uint32_t cursorColour = palette[15];
    if (machine.mode() == platform::ScreenMode::Graphics) {
      // The frame buffer's palette indices straight through the palette: the hot path
      // while a picture is being drawn.
      const platform::FrameBuffer& frame = machine.raster().frame();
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
      ForEachCursorPixel(machine, height,
                         [&](int i) { pixels[static_cast<std::size_t>(i)] = cursorColour; });
    }
  }

  void Present(const platform::Machine& machine) {
    const Uint64 now_ms = Sdl().SDL_GetTicks64();
    const bool withCursor = CursorWanted(machine, now_ms);
    FillPixels(machine, withCursor);
    const int sourceHeight =
        machine.mode() == platform::ScreenMode::Graphics ? kScreenHeight : kTextScreenHeight;
    const SDL_Rect source{0, 0, kScreenWidth, sourceHeight};
    Sdl().SDL_UpdateTexture(texture, &source, pixels.data(), kScreenWidth * 4);
    int outputWidth = 0;
    int outputHeight = 0;
    Sdl().SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    const PictureRect fit = FitPicture(outputWidth, outputHeight);
    // The text screen's 400 rows are stretched over the same 4:3 area, as a CRT shows it.
    const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
    Sdl().SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    Sdl().SDL_RenderClear(renderer);
    Sdl().SDL_RenderCopy(renderer, texture, &source, &target);
    Sdl().SDL_RenderPresent(renderer);
    lastPresent_ms = now_ms;
    dirty = false;
    cursorShown = withCursor;
  }

  // Waits for events until `done` holds, presenting when the picture needs it.
  template <typename Done>
  void WaitUntil(const platform::Machine& machine, Done done) {
    for (;;) {
      PumpEvents(machine, true);
      if (done()) return;
      ShowTitle(machine, false);
      const Uint64 now_ms = Sdl().SDL_GetTicks64();
      if (dirty || CursorWanted(machine, now_ms) != cursorShown) Present(machine);
      int timeout_ms = kIdleTimeout_ms;
      if (machine.readingLine()) {
        const Uint64 untilBlink_ms = kCursorHalfPeriod_ms - now_ms % kCursorHalfPeriod_ms;
        timeout_ms = static_cast<int>(untilBlink_ms);
      }
      SDL_Event event;
      if (Sdl().SDL_WaitEventTimeout(&event, timeout_ms) != 0) Handle(machine, event, true);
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
  if (std::string why; !LoadSdl(why)) DisplayUnavailable(why);
  Sdl().SDL_SetMainReady();
  Sdl().SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // The window's surface is the X server's own image of it: SDL would otherwise make an
  // OpenGL context to decide whether to draw the surface with it.
  Sdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SIGINT and SIGTERM stay with the program's own handler rather than becoming a close.
  Sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // An empty driver name is no name at all.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && *asked == '\0') ::unsetenv("SDL_VIDEODRIVER");
  const bool driverAskedFor = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (Sdl().SDL_Init(SDL_INIT_VIDEO) != 0) DisplayUnavailable(Sdl().SDL_GetError());
  // From here on, the window's destructor undoes SDL_Init.
  window_ = std::make_unique<Window>(std::move(scriptKeys), snapshots, std::move(screenshotFolder));
  Window& w = *window_;
  // Without a display SDL falls back to a driver that shows nothing; the program would
  // then wait for keys nobody can type. Those drivers only when asked for by name.
  const std::string driver = Sdl().SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && !driverAskedFor) {
    DisplayUnavailable("no display found");
  }
  for (int i = 0; i < 16; ++i) {
    w.palette[static_cast<std::size_t>(i)] = Argb(platform::PaletteColour(i));
  }

  SDL_Rect usable{0, 0, 0, 0};
  int scale = 1;
  if (Sdl().SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = InitialWindowScale(usable.w, usable.h);
  }
  w.window =
      Sdl().SDL_CreateWindow(w.shownTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
  if (w.window == nullptr) DisplayUnavailable(Sdl().SDL_GetError());
  // The screen at scale 1 is the smallest window in which every text stays readable.
  Sdl().SDL_SetWindowMinimumSize(w.window, kScreenWidth, kScreenHeight);
  w.managedFullScreen = WindowManagerRunning(w.window);
  // No vsync: a present must never hold up the computation. The software renderer first:
  // it draws into the window's own surface and starts at once, where an OpenGL context
  // takes a tenth of a second or more to make, and a 640 x 480 picture scaled by whole
  // numbers needs nothing of a graphics card.
  w.renderer = Sdl().SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  if (w.renderer == nullptr) w.renderer = Sdl().SDL_CreateRenderer(w.window, -1, 0);
  if (w.renderer == nullptr) DisplayUnavailable(Sdl().SDL_GetError());
  w.texture = Sdl().SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  if (w.texture == nullptr) DisplayUnavailable(Sdl().SDL_GetError());
  Sdl().SDL_SetTextureScaleMode(w.texture, SDL_ScaleModeNearest);
  Sdl().SDL_StartTextInput();
}

SdlHost::~SdlHost() = default;

void SdlHost::WaitBegins(const platform::Machine& machine) {
  Window& w = *window_;
  w.common.Snapshot(machine);
  // Keys typed on the picture since the last look at the queue came before this wait;
  // but while the picture is turned they are meant for the turned picture.
  if (machine.mode() == platform::ScreenMode::Graphics) w.PumpEvents(machine, w.turning);
  w.turning = false;
  w.ShowTitle(machine, true);
  w.dirty = true;
}

std::optional<std::string> SdlHost::NextKey(const platform::Machine& machine, bool wait) {
  Window& w = *window_;
  EndOnStopSignal();
  if (std::optional<std::string> key = w.common.NextScriptKey()) return key;
  if (wait) {
    w.WaitUntil(machine, [&w] { return !w.keyboardKeys.empty(); });
  } else if (Sdl().SDL_GetTicks64() - w.lastPump_ms >= kFrameInterval_ms) {
    // A program that polls the keyboard in a loop still sees the window and its keys.
    w.PumpEvents(machine, true);
    if (w.dirty) w.Present(machine);
  }
  if (w.keyboardKeys.empty()) return std::nullopt;
  std::string key = std::move(w.keyboardKeys.front());
  w.keyboardKeys.pop_front();
  return key;
}

std::optional<platform::Input> SdlHost::NextInput(const platform::Machine& machine, bool wait) {
  if (machine.keyWait() != platform::KeyWait::Picture) {
    std::optional<std::string> key = NextKey(machine, wait);
    if (!key) return std::nullopt;
    return platform::Input(std::move(*key));
  }
  Window& w = *window_;
  EndOnStopSignal();
  if (std::optional<platform::Input> input = w.common.NextScriptInput()) return input;
  for (;;) {
    w.PumpEvents(machine, true);
    if (!w.keyboardKeys.empty()) {
      std::string key = std::move(w.keyboardKeys.front());
      w.keyboardKeys.pop_front();
      w.pendingGesture = {};
      return platform::Input(std::move(key));
    }
    Uint64 now_ms = Sdl().SDL_GetTicks64();
    if (w.GesturePending() && now_ms - w.lastGesture_ms >= kFrameInterval_ms) {
      const platform::Gesture gesture = w.pendingGesture;
      w.pendingGesture = {};
      w.lastGesture_ms = now_ms;
      w.turning = true;
      return platform::Input(gesture);
    }
    if (!wait) return std::nullopt;
    w.ShowTitle(machine, false);
    if (w.dirty) w.Present(machine);
    now_ms = Sdl().SDL_GetTicks64();
    int timeout_ms = kIdleTimeout_ms;
    if (w.GesturePending()) {
      const Uint64 since_ms = now_ms - w.lastGesture_ms;
      timeout_ms =
          since_ms >= kFrameInterval_ms ? 0 : static_cast<int>(kFrameInterval_ms - since_ms);
    }
    SDL_Event event;
    if (Sdl().SDL_WaitEventTimeout(&event, timeout_ms) != 0) w.Handle(machine, event, true);
    EndOnStopSignal();
  }
}

void SdlHost::ScreenChanged(const platform::Machine& machine) {
  Window& w = *window_;
  w.dirty = true;
  EndOnStopSignal();
  // The turned picture is shown once it is whole, when the next wait begins.
  if (w.turning) return;
  if (Sdl().SDL_GetTicks64() - w.lastPresent_ms < kFrameInterval_ms) return;
  w.PumpEvents(machine, machine.keysWanted());
  w.ShowTitle(machine, false);
  w.Present(machine);
}

void SdlHost::Notice(std::string_view message) {
  Report(message);
}

void SdlHost::ProgramEnds(const platform::Machine& machine, int status) {
  Window& w = *window_;
  w.common.Snapshot(machine);
  // A screenshot that failed was told at the moment; the run is then not a success.
  if (w.screenshotFailed && status == platform::kExitNormal) {
    throw platform::ProgramEnd{platform::kExitFatal, {}};
  }
  if (status != platform::kExitFatal) return;
  // Keep the message readable until a key press or the window's close.
  w.ended = true;
  w.ShowTitle(machine, true);
  w.dirty = true;
  bool dismissed = false;
  for (;;) {
    if (w.dirty) w.Present(machine);
    SDL_Event event;
    const bool arrived = Sdl().SDL_WaitEventTimeout(&event, kIdleTimeout_ms) != 0;
    EndOnStopSignal();
    w.ShowTitle(machine, false);
    if (!arrived) continue;
    if (event.type == SDL_QUIT) return;
    if (event.type == SDL_KEYDOWN) {
      if (IsFullScreenToggle(event.key.keysym)) {
        if (event.key.repeat == 0) w.ToggleFullScreen();
        continue;
      }
      if (event.key.keysym.sym == SDLK_F12) {
        if (event.key.repeat == 0) w.TakeScreenshot(machine);
        continue;
      }
      dismissed = true;
    }
    if (event.type == SDL_WINDOWEVENT) {
      w.KeepMinimumSize(event.window);
      w.dirty = true;
    }
    if (dismissed) return;
  }
}

}  // namespace orbigon::frontends
