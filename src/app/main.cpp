// ORBIGON: a wire-frame Earth seen from a chosen direction in space, with the motion of
// up to five satellites over a chosen span of time.
#include <iostream>
#include <optional>

#include "app/dialogue.hpp"
#include "app/ephemeris.hpp"
#include "app/program.hpp"
#include "frontends/run.hpp"
#include "platform/program_end.hpp"

int main(int argc, char** argv) {
  using namespace orbigon;
  return frontends::RunProgram(
      argc, argv, [](platform::Machine& machine, const frontends::Options& options) {
        std::optional<app::EphemerisLog> ephemeris;
        if (options.ephemerisFile) {
          ephemeris = app::EphemerisLog::Open(*options.ephemerisFile);
          if (!ephemeris) {
            std::cerr << "orbigon: cannot write the ephemeris file " << *options.ephemerisFile
                      << '\n';
            throw platform::ProgramEnd{platform::kExitUsage};
          }
        }
        app::Program program{.machine = machine,
                             .ephemeris = ephemeris ? &*ephemeris : nullptr,
                             .sgp4AtEveryStep = options.propagator == "sgp4",
                             .sun = options.sun};
        app::StartUp(program);
      });
}
