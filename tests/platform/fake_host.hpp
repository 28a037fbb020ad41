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
// the message on the screen's last printed row, `report` (else the message) on standard
// error, status 1.
template <typename Action>
::testing::AssertionResult EndsWithFatal(FakeHost& host, Machine& machine, Action action,
                                         const std::string& message,
                                         const std::string& report = {}) {
  ::testing::internal::CaptureStderr();
  int status = -1;
  try {
    action();
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  if (status != kExitFatal) {
    return ::testing::AssertionFailure() << "status " << status << ", stderr: " << err;
  }
  if (err != "orbigon: " + (report.empty() ? message : report) + "\n") {
    return ::testing::AssertionFailure() << "stderr was \"" << err << "\"";
  }
  if (host.endStatuses != std::vector<int>{kExitFatal}) {
    return ::testing::AssertionFailure() << "host was not told of the end once, with status 1";
  }
  const int shown = machine.cursorRow() - 1;
  if (shown < 1 || TextRow(machine, shown) != message) {
    return ::testing::AssertionFailure() << "row above the cursor shows \""
                                         << (shown >= 1 ? TextRow(machine, shown) : "") << "\"";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace orbigon::platform::testing
