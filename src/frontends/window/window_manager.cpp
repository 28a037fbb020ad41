#include "frontends/window/window_manager.hpp"

#include <SDL.h>

#include "frontends/window/sdl_library.hpp"

#if defined(ORBIGON_HAVE_X11)
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <optional>
#endif

namespace orbigon::frontends {

#if defined(ORBIGON_HAVE_X11)
namespace {

// The Xlib functions asked for, from the library SDL's X11 driver has loaded already; the
// program itself does not link Xlib.
struct Xlib {
  decltype(&::XFree) XFree = nullptr;
  decltype(&::XGetWindowProperty) XGetWindowProperty = nullptr;
  decltype(&::XInternAtom) XInternAtom = nullptr;
  decltype(&::XSetErrorHandler) XSetErrorHandler = nullptr;
  decltype(&::XSync) XSync = nullptr;
};

// Null when the library or one of its functions cannot be found.
const Xlib* LoadXlib() {
  static const std::optional<Xlib> loaded = []() -> std::optional<Xlib> {
    void* const library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    Xlib x;
    x.XFree = reinterpret_cast<decltype(&::XFree)>(::dlsym(library, "XFree"));
    x.XGetWindowProperty =
        reinterpret_cast<decltype(&::XGetWindowProperty)>(::dlsym(library, "XGetWindowProperty"));
    x.XInternAtom = reinterpret_cast<decltype(&::XInternAtom)>(::dlsym(library, "XInternAtom"));
    x.XSetErrorHandler =
        reinterpret_cast<decltype(&::XSetErrorHandler)>(::dlsym(library, "XSetErrorHandler"));
    x.XSync = reinterpret_cast<decltype(&::XSync)>(::dlsym(library, "XSync"));
    if (!x.XFree || !x.XGetWindowProperty || !x.XInternAtom || !x.XSetErrorHandler || !x.XSync) {
      return std::nullopt;
    }
    return x;
  }();
  return loaded ? &*loaded : nullptr;
}

// The window named by a WINDOW property, if it has one. A property that names a window
// that is gone gives an X error, which the caller's handler absorbs.
std::optional<Window> WindowProperty(const Xlib& x, Display* display, Window window,
                                     Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const int result = x.XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &remaining, &data);
  std::optional<Window> named;
  if (result == Success && type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
    named = *reinterpret_cast<Window*>(data);
  }
  if (data != nullptr) x.XFree(data);
  return named;
}

int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

// The Extended Window Manager Hints check: the root window names a window that names itself.
bool X11WindowManagerRunning(const Xlib& x, Display* display) {
  const Atom check = x.XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  const std::optional<Window> child = WindowProperty(x, display, DefaultRootWindow(display), check);
  if (!child) return false;
  x.XSync(display, False);
  const auto previous = x.XSetErrorHandler(IgnoreXError);
  const std::optional<Window> self = WindowProperty(x, display, *child, check);
  x.XSync(display, False);
  x.XSetErrorHandler(previous);
  return self == child;
}

}  // namespace

bool WindowManagerRunning(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (Sdl().SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return true;
  if (info.subsystem != SDL_SYSWM_X11) return true;
  const Xlib* const x = LoadXlib();
  if (x == nullptr) return true;
  return X11WindowManagerRunning(*x, info.info.x11.display);
}

#else

// Built without Xlib: the window cannot ask, and assumes a manager.
bool WindowManagerRunning(SDL_Window*) {
  return true;
}

#endif

}  // namespace orbigon::frontends
