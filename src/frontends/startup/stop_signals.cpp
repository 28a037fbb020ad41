#include "frontends/startup/stop_signals.hpp"

#include <signal.h>

#include <csignal>
#include <cstring>
#include <string>

#include "platform/output_file.hpp"
#include "platform/program_end.hpp"

namespace orbigon::frontends {
namespace {

volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void NoteSignal(int signal) {
  pendingSignal = signal;
}

}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the writes and reads in progress carry on
  // A broken pipe and a file size limit make the write fail (EPIPE, EFBIG) as well; the
  // run then ends through the signal, not through the failed write.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ}) {
    sigaction(signal, &action, nullptr);
  }
  platform::OutputFile::SetWaitCheck(EndOnStopSignal);
}

std::optional<platform::ProgramEnd> PendingStop() {
  const int signal = pendingSignal;
  if (signal == 0) return std::nullopt;
  pendingSignal = 0;
  return platform::ProgramEnd{
      platform::kExitSignalBase + signal,
      std::string("stopped by signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")"};
}

void EndOnStopSignal() {
  // Called at every change of the screen: the usual answer, no signal, costs one load.
  if (pendingSignal == 0) return;
  if (std::optional<platform::ProgramEnd> stop = PendingStop()) throw *stop;
}

platform::ProgramEnd StopOutranks(const platform::ProgramEnd& end) {
  std::optional<platform::ProgramEnd> stop = PendingStop();
  return stop ? *stop : end;
}

}  // namespace orbigon::frontends
