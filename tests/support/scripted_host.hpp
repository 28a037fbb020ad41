// A host for tests and fuzz harnesses: serves a queue of keys and records what the
// machine told it. With no keys left, a wait ends the program as a headless run does.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.hpp"
#include "platform/keys.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"

namespace orbigon::testing {

// Row `row` (from 1) of the shown text grid, NULs as blanks, trailing blanks removed.
inline std::string TextRow(const platform::Machine& machine, int row) {
  const auto& cells = machine.textScreen().text()[static_cast<std::size_t>(row - 1)];
  std::string text(cells.begin(), cells.end());
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Every row of the shown text grid, as TextRow gives them.
inline std::vector<std::string> ScreenRows(const platform::Machine& machine) {
  std::vector<std::string> rows;
  for (int row = 1; row <= machine.textScreen().rows(); ++row)
    rows.push_back(TextRow(machine, row));
  return rows;
}

class ScriptedHost : public platform::Host {
 public:
  // Queues every byte of `typed` as a key.
  void Type(std::string_view typed) {
    for (char c : typed) keys.emplace_back(1, c);
  }
  // Queues `line`, then Enter.
  void TypeLine(std::string_view line) {
    Type(line);
    keys.emplace_back(1, platform::kEnter);
  }
  void Press(const std::string& key) { keys.push_back(key); }

  void WaitBegins(const platform::Machine& machine) override {
    ++waits;
    changesAtWaits.push_back(changes);
    waitReading.push_back(machine.readingLine());
    waitPurposes.push_back(machine.keyWait());
    waitScreens.push_back(ScreenRows(machine));
    waitRows.push_back(
        waitScreens.back()[static_cast<std::size_t>(machine.textScreen().cursorRow() - 1)]);
  }
  std::optional<std::string> NextKey(const platform::Machine&, bool wait) override {
    ++keyRequests;
    if (keys.empty()) {
      if (wait) throw platform::ProgramEnd{platform::kExitScriptExhausted, {}};
      return std::nullopt;
    }
    std::string key = keys.front();
    keys.pop_front();
    return key;
  }
  void ScreenChanged(const platform::Machine& machine) override {
    ++changes;
    if (progressSeen.empty() || progressSeen.back() != machine.progress()) {
      progressSeen.push_back(machine.progress());
    }
  }
  void Notice(std::string_view message) override { notices.emplace_back(message); }
  void ProgramEnds(const platform::Machine&, int status) override {
    endStatuses.push_back(status);
    endStatus = status;
  }

  std::deque<std::string> keys;
  int waits = 0;
  int keyRequests = 0;
  int changes = 0;
  std::vector<int> changesAtWaits;                  // the changes told before each wait
  std::vector<bool> waitReading;                    // reading an answer line at each wait
  std::vector<std::optional<double>> progressSeen;  // the progress at changes, as it changed
  // What each wait's key was for (none for an answer line).
  std::vector<std::optional<platform::KeyWait>> waitPurposes;
  std::vector<std::vector<std::string>> waitScreens;  // the text rows at each wait
  std::vector<std::string> waitRows;                  // the cursor's row at each wait
  std::vector<std::string> notices;
  std::vector<int> endStatuses;
  std::optional<int> endStatus;  // the last of endStatuses
};

}  // namespace orbigon::testing
