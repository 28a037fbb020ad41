// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE and SIGXFSZ end a run the way a fatal error
// does. The handler only notes the signal; the hosts look at the note where the machine
// calls them, and a pipe's open looks at it while it waits for the reader.
#pragma once

#include <optional>

#include "platform/program_end.hpp"

namespace orbigon::frontends {

// Installs the handler for the six signals.
void CatchStopSignals();

// The ending of stop signal N (status 128 + N) once it has arrived, taken from the note.
std::optional<platform::ProgramEnd> PendingStop();

// Throws PendingStop's ending, if any.
void EndOnStopSignal();

// `end`, unless a stop signal has arrived: a write that failed because of the signal
// (a broken pipe, a file size limit) ends the run as the signal does.
platform::ProgramEnd StopOutranks(const platform::ProgramEnd& end);

}  // namespace orbigon::frontends
