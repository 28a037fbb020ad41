// The program's start: command line, key script, snapshots, front end, machine.
#pragma once

#include <functional>

#include "frontends/command_line.hpp"

namespace orbigon::platform {
class Machine;
}

namespace orbigon::frontends {

// The program proper: what runs on the machine once the front end is up.
using ProgramBody = std::function<void(platform::Machine&, const Options&)>;

// Runs `program` on a machine shown by the front end the command line asks for, and
// returns the exit status: --help and --version print and give 0; a bad command line or
// key script gives 64 after its message and the usage on standard error; a key script or
// snapshot directory that cannot be used, no display, or an exception other than
// ProgramEnd gives 1 after a message on standard error. Otherwise the status is that of
// the ProgramEnd that ends the program (0 when `program` simply returns).
int RunProgram(int argc, char** argv, const ProgramBody& program);

}  // namespace orbigon::frontends
