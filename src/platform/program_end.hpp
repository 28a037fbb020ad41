// Unwinds the program to main() when it ends; carries the exit status.
#pragma once

namespace orbigon::platform {

// Exit statuses of the program.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFatal = 1;
inline constexpr int kExitScriptExhausted = 3;
inline constexpr int kExitUsage = 64;

// Thrown by Machine::End, Machine::Stop, Machine::Fatal and by a front end (window
// closed, key script exhausted). Only main() and tests catch it.
struct ProgramEnd {
  int status;
};

}  // namespace orbigon::platform
