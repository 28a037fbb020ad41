#include "frontends/window/sdl_library.hpp"

#include <dlfcn.h>

namespace orbigon::frontends {
namespace {

// The name under which the SDL2 runtime is installed, whatever its minor version.
constexpr char kSdlLibrary[] = "libSDL2-2.0.so.0";

struct Loaded {
  SdlFunctions functions;
  bool ok = false;
  std::string why;
};

Loaded Open() {
  Loaded loaded;
  void* const library = ::dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* const error = ::dlerror();
    loaded.why = error != nullptr ? error : std::string("cannot load ") + kSdlLibrary;
    return loaded;
  }
  // The library stays open for the rest of the run.
#define ORBIGON_SDL_FIND(name)                                                          \
  loaded.functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
  if (loaded.functions.name == nullptr) {                                               \
    loaded.why = std::string(kSdlLibrary) + " has no " #name;                           \
    return loaded;                                                                      \
  }
  ORBIGON_SDL_FUNCTIONS(ORBIGON_SDL_FIND)
#undef ORBIGON_SDL_FIND
  loaded.ok = true;
  return loaded;
}

const Loaded& Library() {
  static const Loaded loaded = Open();
  return loaded;
}

}  // namespace

bool LoadSdl(std::string& why) {
  const Loaded& loaded = Library();
  if (!loaded.ok) why = loaded.why;
  return loaded.ok;
}

const SdlFunctions& Sdl() {
  return Library().functions;
}

}  // namespace orbigon::frontends
