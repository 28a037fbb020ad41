// A host for tests: serves a queue of keys and records what the machine told it.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"

namespace orbigon::platform::testing {

class FakeHost : public Host {
 public:
  // Queues every byte of `typed` as a key.
  void Type(const std::string& typed) {
    for (char c : typed) keys.emplace_back(1, c);
  }
  void Press(const std::string& key) { keys.push_back(key); }

  void WaitBegins(const Machine& machine) override {
    ++waits;
    waitReading.push_back(machine.readingLine());
    // What a snapshot would show at this moment: the row the cursor stands on.
    const auto& row = machine.text()[machine.cursorRow() - 1];
    waitRows.emplace_back(row.begin(), row.end());
  }
  std::optional<std::string> NextKey(const Machine&, bool wait) override {
    ++keyRequests;
    if (keys.empty()) {
      if (wait) throw ProgramEnd{kExitScriptExhausted};
      return std::nullopt;
    }
    std::string key = keys.front();
    keys.pop_front();
    return key;
  }
  void ScreenChanged(const Machine&) override { ++changes; }
  void ProgramEnds(const Machine&, int status) override { endStatuses.push_back(status); }

  std::deque<std::string> keys;
  int waits = 0;
  int keyRequests = 0;
  int changes = 0;
  std::vector<std::string> waitRows;
  std::vector<bool> waitReading;
  std::vector<int> endStatuses;
};

// Row `row` (from 1) of the machine's text grid, trailing blanks removed.
inline std::string TextRow(const Machine& machine, int row) {
  const auto& cells = machine.text()[row - 1];
  std::string text(cells.begin(), cells.end());
  const auto last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

// Runs `action`, which must end the program through the fatal path with `message`:
// the message on the screen's last printed row, on standard error, status 1.
template <typename Action>
::testing::AssertionResult EndsWithFatal(FakeHost& host, Machine& machine, Action action,
                                         const std::string& message) {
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
  if (err != "orbigon: " + message + "\n") {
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
