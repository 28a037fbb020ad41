// The program's start: command line, key script, snapshots, front end, machine.
#pragma once

#include <functional>
#include <string>

#include "frontends/startup/command_line.hpp"
#include "frontends/startup/key_script.hpp"

namespace orbigon::platform {
class Host;
class Machine;
class RunFiles;
}  // namespace orbigon::platform

namespace orbigon::frontends {

// The program proper: what runs on the machine once the front end is up.
using ProgramBody = std::function<void(platform::Machine&, const Options&)>;

// What a run is shown on: the window or a headless run natively, the page in a browser.
class Frontend {
 public:
  virtual ~Frontend() = default;
  // Whether the run has a terminal: --help and --version print there, a command-line
  // error is followed by a hint, a stop signal ends the run, and the run's files are
  // checked against each other. A page has none.
  virtual bool OnTerminal() const { return true; }
  // The keys of the key script `name` ("-" for standard input). Throws ProgramEnd when
  // it cannot be read or is not a key script.
  virtual KeySequence ReadKeys(const std::string& name);
  // Whether `output` would be one of the snapshots this run writes to `folder`.
  virtual bool IsSnapshotFile(const std::string& folder, const std::string& output) const = 0;
  // The host the machine is shown on, made once the command line and the key script have
  // been read and every file of the run noted in `files`, which outlives it. The front end
  // owns it. May throw ProgramEnd (a snapshot folder that cannot be written, no display).
  virtual platform::Host& MakeHost(const Options& options, KeySequence keys,
                                   platform::RunFiles& files) = 0;
  // After the host has been told of the end with `status`: the run's exit status.
  virtual int RunEnded(int status) { return status; }
};

// Runs `program` on a machine shown by the host that `frontend` makes, and returns the
// exit status: --help and --version print and give 0; a malformed command
// line (with the usage) or key script gives 64; a key script that cannot be read, a
// snapshot folder that cannot be written, no display, or memory exhausted gives 1.
// Otherwise the status is that of the ProgramEnd that ends the program (0 when `program`
// simply returns); with --picture, 0 once the picture is written, and 1 when the program
// ended without finishing one. Every message goes to standard error after "orbigon: ".
int RunProgram(int argc, char** argv, Frontend& frontend, const ProgramBody& program);

}  // namespace orbigon::frontends
