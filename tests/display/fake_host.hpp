// A host for tests: serves scripted keys, remembers the text screen at every wait and the
// status the program ended with.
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

namespace orbigon::display::testing {

// The rows of the shown text grid as strings, trailing blanks and NULs removed.
inline std::vector<std::string> ScreenRows(const platform::Machine& machine) {
  std::vector<std::string> rows;
  for (int r = 0; r < machine.rows(); ++r) {
    const auto& cells = machine.text()[static_cast<std::size_t>(r)];
    std::string row(cells.begin(), cells.end());
    for (char& c : row) {
      if (c == '\0') c = ' ';
    }
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

// Whether any row of the shown text grid holds `text`.
inline bool ScreenShows(const platform::Machine& machine, std::string_view text) {
  for (const std::string& row : ScreenRows(machine)) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

class FakeHost : public platform::Host {
 public:
  // Types `line` followed by Enter.
  void TypeLine(std::string_view line) {
    for (char c : line) keys_.emplace_back(1, c);
    keys_.emplace_back(1, platform::kEnter);
  }

  void WaitBegins(const platform::Machine& machine) override {
    waitScreens.push_back(ScreenRows(machine));
  }
  std::optional<std::string> NextKey(const platform::Machine&, bool wait) override {
    if (keys_.empty()) {
      if (wait) throw platform::ProgramEnd{platform::kExitScriptExhausted};
      return std::nullopt;
    }
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void ScreenChanged(const platform::Machine&) override {}
  void ProgramEnds(const platform::Machine&, int status) override { endStatus = status; }

  std::vector<std::vector<std::string>> waitScreens;  // text rows at each wait
  std::optional<int> endStatus;

 private:
  std::deque<std::string> keys_;
};

}  // namespace orbigon::display::testing
