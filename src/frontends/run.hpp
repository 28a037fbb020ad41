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
// returns the exit status: --help and --version print and give 0; a malformed command
// line (with the usage) or key script gives 64; a key script that cannot be read, a
// snapshot folder that cannot be written, no display, or memory exhausted gives 1.
// Otherwise the status is that of the ProgramEnd that ends the program (0 when `program`
// simply returns); with --picture, 0 once the picture is written, and 1 when the program
// ended without finishing one. Every message goes to standard error after "orbigon: ".
int RunProgram(int argc, char** argv, const ProgramBody& program);

}  // namespace orbigon::frontends
