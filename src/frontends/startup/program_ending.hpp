// How a run ends, for every front end's run: the program's ending reported once and the
// host told once.
#pragma once

#include <exception>

#include "frontends/startup/run.hpp"
#include "platform/program_end.hpp"

namespace orbigon::platform {
class Host;
}

namespace orbigon::frontends {

// Reports how the program ended and gives its status.
int Ended(const platform::ProgramEnd& end);

// The end that an exception other than ProgramEnd stands for: memory exhausted, or a
// fault of a library, reported as it describes itself.
platform::ProgramEnd EndOf(const std::exception& error);

// Runs `program` on `machine`; every way it ends, the host is told once. Returns the
// exit status.
int RunOn(platform::Host& host, platform::Machine& machine, const ProgramBody& program,
          const Options& options);

}  // namespace orbigon::frontends
