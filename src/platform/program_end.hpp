// The one way the program ends: an exception that unwinds to the front end's run, which
// reports its message, lets the host show the end, and returns its status.
#pragma once

#include <string>
#include <string_view>

namespace orbigon::platform {

// Exit statuses of the program.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFatal = 1;  // a fatal error, STOP, a file that cannot be used
inline constexpr int kExitScriptExhausted = 3;
inline constexpr int kExitUsage = 64;        // a malformed command line or key script
inline constexpr int kExitSignalBase = 128;  // plus the number of the signal that ended it

// Thrown by Machine::End, Stop and Fatal, by a front end (window closed, key script
// exhausted, a stop signal) and by every part that cannot read or write a file. Only the
// front end's run (and tests) catch it. `message` is reported on standard error after
// "orbigon: " unless it is empty.
struct ProgramEnd {
  int status = kExitNormal;
  std::string message;
};

// The end for a file that cannot be written: "cannot write PATH: REASON".
inline ProgramEnd CannotWrite(std::string_view path, std::string_view reason) {
  return ProgramEnd{kExitFatal, "cannot write " + std::string(path) + ": " + std::string(reason)};
}

}  // namespace orbigon::platform
