#include "frontends/startup/program_ending.hpp"

#include <new>

#include "frontends/startup/report.hpp"
#include "frontends/startup/stop_signals.hpp"
#include "platform/host.hpp"

namespace orbigon::frontends {

using platform::ProgramEnd;

int Ended(const ProgramEnd& end) {
  if (!end.message.empty()) Report(end.message);
  return end.status;
}

ProgramEnd EndOf(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    return ProgramEnd{platform::kExitFatal, "out of memory"};
  }
  return ProgramEnd{platform::kExitFatal, error.what()};
}

int RunOn(platform::Host& host, platform::Machine& machine, const ProgramBody& program,
          const Options& options) {
  int status = platform::kExitNormal;
  try {
    program(machine, options);
  } catch (const ProgramEnd& end) {
    status = Ended(StopOutranks(end));
  } catch (const std::exception& error) {
    status = Ended(StopOutranks(EndOf(error)));
  }
  try {
    host.ProgramEnds(machine, status);
    EndOnStopSignal();  // one that arrived after the hosts last looked
  } catch (const ProgramEnd& end) {
    // Ended while ending: a final snapshot that cannot be written, a window closed or a
    // signal during the last wait. A failure outranks the status it interrupts.
    const int endingStatus = Ended(end);
    if (endingStatus != platform::kExitNormal) status = endingStatus;
  } catch (const std::exception& error) {
    status = Ended(EndOf(error));
  }
  return status;
}

}  // namespace orbigon::frontends
