// ORBIGON: a wire-frame Earth seen from a chosen direction in space, with the motion of
// up to five satellites over a chosen span of time.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "app/dialogue.hpp"
#include "app/display_loop.hpp"
#include "app/ephemeris.hpp"
#include "app/program.hpp"
#if !defined(__EMSCRIPTEN__)
#include "frontends/pictures/gif_animation.hpp"
#endif
#include "frontends/startup/data_folder.hpp"
#include "frontends/startup/run.hpp"
#if defined(__EMSCRIPTEN__)
#include "frontends/web/web_host.hpp"
#include "frontends/web/web_states_ahead.hpp"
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

// Where the front end computes the integrated orbits ahead of the display loop: the web
// page's helper workers, where the page has them; natively nowhere.
orbit::StatesAhead* FrontEndStatesAhead() {
#if defined(__EMSCRIPTEN__)
  static frontends::WebStatesAhead ahead;
  return &ahead;
#else
  return nullptr;
#endif
}

}  // namespace

#if defined(__EMSCRIPTEN__)
// For the page's helper workers, which carry a run's orbits ahead of the program (the
// program's own instance never calls it): carries `orbits` orbits together over at most
// `count` steps of the loop whose steps are `stepTime_s` long up to `finalTime_s`, from
// step `firstStep`. `states` holds each orbit's six state values at the end of the step
// before (updated), `lost` three values per orbit ([the step it was lost in or 0, the
// time and outcome the integrator left]: an orbit lost is not carried on), `out` room for
// `count` steps of six values per orbit (orbit i's from out + i * count * 6). Returns the
// number of steps carried, fewer than `count` after the last step.
extern "C" __attribute__((used)) int orbigon_carry_ahead(double stepTime_s, double finalTime_s,
                                                         double firstStep, int count, int orbits,
                                                         double* states, double* lost,
                                                         double* out) {
  app::SelectionSettings settings;
  settings.stepTime = stepTime_s;
  settings.finalTime = finalTime_s;
  std::vector<app::CarriedOrbit> carried(static_cast<std::size_t>(orbits));
  for (std::size_t i = 0; i < carried.size(); ++i) {
    app::CarriedOrbit& orbit = carried[i];
    for (std::size_t e = 0; e < 6; ++e) orbit.job.x[e] = states[i * 6 + e];
    orbit.lostStep = lost[i * 3];
    if (orbit.lostStep != 0) orbit.job.outcome = orbit::IntegrationOutcome::StepUnderflow;
  }
  const std::size_t steps =
      app::CarryOverSteps(settings, firstStep, static_cast<std::size_t>(count), carried, out);
  for (std::size_t i = 0; i < carried.size(); ++i) {
    const app::CarriedOrbit& orbit = carried[i];
    for (std::size_t e = 0; e < 6; ++e) states[i * 6 + e] = orbit.job.x[e];
    lost[i * 3] = orbit.lostStep;
    lost[i * 3 + 1] = orbit.job.t_s;
    lost[i * 3 + 2] = static_cast<double>(static_cast<int>(orbit.job.outcome));
  }
  return static_cast<int>(steps);
}
#endif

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
                            : std::nullopt,
            .statesAhead = FrontEndStatesAhead()};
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
