// SIGINT, SIGTERM and SIGHUP end a run the way a fatal error does. The handler only notes
// the signal; the hosts look at the note where the machine calls them.
#pragma once

namespace orbigon::frontends {

// Installs the handler for the three signals.
void CatchStopSignals();

// Throws ProgramEnd with status 128 + N once stop signal N has arrived.
void EndOnStopSignal();

}  // namespace orbigon::frontends
