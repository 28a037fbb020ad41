// Whether a window manager looks after the window, so that full screen can be its job.
#pragma once

struct SDL_Window;

namespace orbigon::frontends {

// False when the window is on an X server without a window manager that announces itself
// (_NET_SUPPORTING_WM_CHECK): a bare X server, or one of the oldest managers. There SDL's
// own full screen leaves the window at its size while reporting the display's, so the
// window has to cover the display itself. True on every other display system.
bool WindowManagerRunning(SDL_Window* window);

}  // namespace orbigon::frontends
