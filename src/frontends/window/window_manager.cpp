#include "frontends/window/window_manager.hpp"

#include <SDL.h>

#if defined(ORBIGON_HAVE_X11)
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>
#endif

namespace orbigon::frontends {

#if defined(ORBIGON_HAVE_X11)
namespace {

// The window named by a WINDOW property, if it has one. A property that names a window
// that is gone gives an X error, which the caller's handler absorbs.
std::optional<Window> WindowProperty(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const int result = XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &remaining, &data);
  std::optional<Window> named;
  if (result == Success && type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
    named = *reinterpret_cast<Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return named;
}

int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

// The Extended Window Manager Hints check: the root window names a window that names itself.
bool X11WindowManagerRunning(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  const std::optional<Window> child = WindowProperty(display, DefaultRootWindow(display), check);
  if (!child) return false;
  XSync(display, False);
  const auto previous = XSetErrorHandler(IgnoreXError);
  const std::optional<Window> self = WindowProperty(display, *child, check);
  XSync(display, False);
  XSetErrorHandler(previous);
  return self == child;
}

}  // namespace

bool WindowManagerRunning(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return true;
  if (info.subsystem != SDL_SYSWM_X11) return true;
  return X11WindowManagerRunning(info.info.x11.display);
}

#else

// Built without Xlib: the window cannot ask, and assumes a manager.
bool WindowManagerRunning(SDL_Window*) {
  return true;
}

#endif

}  // namespace orbigon::frontends
