// The platform tests' host, and a check of the fatal path.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine.hpp"
#include "platform/program_end.hpp"
#include "support/scripted_host.hpp"

namespace orbigon::platform::testing {

using FakeHost = orbigon::testing::ScriptedHost;
using orbigon::testing::TextRow;

// Runs `action`, which must end the program through the fatal path with `message`:
// the message on the screen's last printed row, `report` (else the message) in the
// ProgramEnd, status 1.
template <typename Action>
::testing::AssertionResult EndsWithFatal(FakeHost&, Machine& machine, Action action,
                                         const std::string& message,
                                         const std::string& report = {}) {
  int status = -1;
  std::string ended;
  try {
    action();
  } catch (const ProgramEnd& end) {
    status = end.status;
    ended = end.message;
  }
  if (status != kExitFatal) {
    return ::testing::AssertionFailure() << "status " << status << ", message: " << ended;
  }
  if (ended != (report.empty() ? message : report)) {
    return ::testing::AssertionFailure() << "the end's message was \"" << ended << "\"";
  }
  const int shown = machine.textScreen().cursorRow() - 1;
  if (shown < 1 || TextRow(machine, shown) != message) {
    return ::testing::AssertionFailure() << "row above the cursor shows \""
                                         << (shown >= 1 ? TextRow(machine, shown) : "") << "\"";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace orbigon::platform::testing
