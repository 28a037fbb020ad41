#include "frontends/stop_signals.hpp"

#include <signal.h>

#include <csignal>
#include <cstring>
#include <string>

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
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void EndOnStopSignal() {
  const int signal = pendingSignal;
  if (signal == 0) return;
  pendingSignal = 0;
  throw platform::ProgramEnd{
      platform::kExitSignalBase + signal,
      std::string("stopped by signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")"};
}

}  // namespace orbigon::frontends
