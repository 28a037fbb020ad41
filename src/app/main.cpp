// ORBIGON: a wire-frame Earth seen from a chosen direction in space, with the motion of
// up to five satellites over a chosen span of time.
#include <optional>
#include <utility>

#include "app/dialogue.hpp"
#include "app/ephemeris.hpp"
#include "app/program.hpp"
#if !defined(__EMSCRIPTEN__)
#include "frontends/pictures/gif_animation.hpp"
#endif
#include "frontends/startup/data_folder.hpp"
#include "frontends/startup/run.hpp"
#if defined(__EMSCRIPTEN__)
#include "frontends/web/web_host.hpp"
#else
#include "frontends/window/native_host.hpp"
#endif

namespace {

using namespace orbigon;

// The selection of a FILE on the command line, with the answers its options give.
app::TypedSelection TypedFrom(const frontends::Options& options) {
  app::TypedSelection typed;
  typed.fileName = *options.file;
  if (options.epoch) {
    using Kind = frontends::EpochOption::Kind;
    const frontends::EpochOption& epoch = *options.epoch;
    switch (epoch.kind) {
      case Kind::Now:
        typed.epoch = app::TypedSelection::Epoch::Now;
        break;
      case Kind::Set:
        typed.epoch = app::TypedSelection::Epoch::Set;
        break;
      case Kind::Given:
        typed.epoch = app::TypedSelection::Epoch::Given;
        typed.givenEpoch = {std::to_string(epoch.month) + "," + std::to_string(epoch.day) + "," +
                                std::to_string(epoch.year),
                            std::to_string(epoch.hours) + "," + std::to_string(epoch.minutes) +
                                "," + epoch.seconds};
        break;
    }
  }
  typed.finalTime_min = options.span;
  typed.step_min = options.step;
  typed.zoom = options.zoom;
  if (options.viewLatitude && options.viewLongitude) {
    typed.viewpoint = display::TypedViewpoint{*options.viewLatitude, *options.viewLongitude};
  }
  typed.worldMap = options.worldMap;
  return typed;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__EMSCRIPTEN__)
  frontends::WebFrontend frontend;
#else
  frontends::NativeFrontend frontend;
#endif
  return frontends::RunProgram(
      argc, argv, frontend, [](platform::Machine& machine, const frontends::Options& options) {
        std::optional<app::EphemerisLog> ephemeris;
        if (options.ephemerisFile) {
          // Checked against the run's inputs by the front end before the program began.
          ephemeris.emplace(*options.ephemerisFile, options.observer.has_value());
        }
        std::optional<app::PassesLog> passes;
        if (options.passesFile) passes.emplace(*options.passesFile);
#if !defined(__EMSCRIPTEN__)
        std::optional<frontends::GifAnimation> animation;
        if (options.animationFile) animation.emplace(*options.animationFile);
#endif
        // Fixed from here to the end of the run.
        const app::RunOptions runOptions{
            .sgp4AtEveryStep = options.propagator == "sgp4",
            .sun = options.sun,
            // The picture of a FILE on the command line has its tracks as lines and its last
            // positions ringed.
            .lines = options.lines || options.file.has_value(),
            .now = options.now || options.file.has_value(),
            .objects = options.objects,
            .dataFolder = frontends::ProgramDataFolder(),
            .observer = options.observer
                            ? std::optional(app::MakeObserver(
                                  options.observer->latitude_deg, options.observer->longitude_deg,
                                  options.observer->height_m, options.minElevation_deg))
                            : std::nullopt};
        platform::PictureFrames* frames = nullptr;
#if !defined(__EMSCRIPTEN__)
        if (animation) frames = &*animation;
#endif
        const app::RunOutputs outputs{.ephemeris = ephemeris ? &*ephemeris : nullptr,
                                      .passes = passes ? &*passes : nullptr,
                                      .animation = frames};
        std::optional<app::TypedSelection> typed;
        if (options.file) typed = TypedFrom(options);
        // However the run ends, what it recorded so far is kept.
        const auto finish = [&] {
          if (ephemeris) ephemeris->Finish(machine);
          if (passes) passes->Finish(machine);
#if !defined(__EMSCRIPTEN__)
          if (animation) animation->Close(machine);
#endif
        };
        try {
          app::StartUp(machine, runOptions, outputs, std::move(typed));
        } catch (...) {
          finish();
          throw;
        }
        finish();
      });
}
