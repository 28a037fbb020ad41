// The display tests' host, and a look at the text it shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.hpp"
#include "support/scripted_host.hpp"

namespace orbigon::display::testing {

using orbigon::testing::ScreenRows;
using FakeHost = orbigon::testing::ScriptedHost;

// Whether any row of the shown text grid holds `text`.
inline bool ScreenShows(const platform::Machine& machine, std::string_view text) {
  for (const std::string& row : ScreenRows(machine)) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace orbigon::display::testing
