// SDL2, opened when the first window is made rather than when the program starts: a run
// without a window (headless, --version, --help) loads neither SDL nor what SDL brings
// with it (X11, Wayland, sound servers, the desktop bus).
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

namespace orbigon::frontends {

// The SDL functions the window calls.
#define ORBIGON_SDL_FUNCTIONS(F) \
  F(SDL_CreateRenderer)          \
  F(SDL_CreateTexture)           \
  F(SDL_CreateWindow)            \
  F(SDL_DestroyRenderer)         \
  F(SDL_DestroyTexture)          \
  F(SDL_DestroyWindow)           \
  F(SDL_GetCurrentVideoDriver)   \
  F(SDL_GetDisplayBounds)        \
  F(SDL_GetDisplayUsableBounds)  \
  F(SDL_GetError)                \
  F(SDL_GetRendererOutputSize)   \
  F(SDL_GetTicks64)              \
  F(SDL_GetWindowDisplayIndex)   \
  F(SDL_GetWindowPosition)       \
  F(SDL_GetWindowSize)           \
  F(SDL_GetWindowWMInfo)         \
  F(SDL_Init)                    \
  F(SDL_PollEvent)               \
  F(SDL_Quit)                    \
  F(SDL_RaiseWindow)             \
  F(SDL_RenderClear)             \
  F(SDL_RenderCopy)              \
  F(SDL_RenderPresent)           \
  F(SDL_SetHint)                 \
  F(SDL_SetMainReady)            \
  F(SDL_SetRenderDrawColor)      \
  F(SDL_SetTextureScaleMode)     \
  F(SDL_SetWindowBordered)       \
  F(SDL_SetWindowFullscreen)     \
  F(SDL_SetWindowMinimumSize)    \
  F(SDL_SetWindowPosition)       \
  F(SDL_SetWindowSize)           \
  F(SDL_SetWindowTitle)          \
  F(SDL_StartTextInput)          \
  F(SDL_UpdateTexture)           \
  F(SDL_WaitEventTimeout)

// Pointers to those functions, each named as the function is.
struct SdlFunctions {
#define ORBIGON_SDL_POINTER(name) decltype(&::name) name = nullptr;
  ORBIGON_SDL_FUNCTIONS(ORBIGON_SDL_POINTER)
#undef ORBIGON_SDL_POINTER
};

// Opens the SDL2 library (once; later calls give the same answer) and finds its
// functions. False, with the reason in `why`, when it is not installed or lacks one.
bool LoadSdl(std::string& why);

// The functions, once LoadSdl has succeeded.
const SdlFunctions& Sdl();

}  // namespace orbigon::frontends
