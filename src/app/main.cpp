// ORBIGON: a wire-frame Earth seen from a chosen direction in space, with the motion of
// up to five satellites over a chosen span of time.
#include <optional>

#include "app/dialogue.hpp"
#include "app/ephemeris.hpp"
#include "app/program.hpp"
#include "frontends/run.hpp"

int main(int argc, char** argv) {
  using namespace orbigon;
  return frontends::RunProgram(
      argc, argv, [](platform::Machine& machine, const frontends::Options& options) {
        std::optional<app::EphemerisLog> ephemeris;
        if (options.ephemerisFile) {
          // Checked against the run's inputs by the front end before the program began.
          ephemeris.emplace(*options.ephemerisFile);
        }
        app::Program program{.machine = machine,
                             .ephemeris = ephemeris ? &*ephemeris : nullptr,
                             .sgp4AtEveryStep = options.propagator == "sgp4",
                             .sun = options.sun,
                             .lines = options.lines,
                             .now = options.now};
        try {
          app::StartUp(program);
        } catch (...) {
          // However the run ends, the rows recorded so far are kept.
          if (ephemeris) ephemeris->Finish(machine);
          throw;
        }
        if (ephemeris) ephemeris->Finish(machine);
      });
}
