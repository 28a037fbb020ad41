// The window's title: what the program is doing, said beside the screens.
#pragma once

#include <string>
#include <string_view>

namespace orbigon::platform {
class Machine;
}

namespace orbigon::frontends {

inline constexpr std::string_view kWindowName = "ORBIGON";
// Over a fatal message, which the window keeps until a key.
inline constexpr std::string_view kEndTitle = "ORBIGON - press any key to end";

// "ORBIGON - Enter: next step, X: stop" at a single-step wait, "ORBIGON - press any key" at
// any other key wait, "ORBIGON - 42 %" while the picture grows (whole percent rounded
// down, so that 100 % is the end of the run), and "ORBIGON" in the dialogue.
std::string StateTitle(const platform::Machine& machine);

// For a few seconds after a screenshot: "ORBIGON - saved NAME".
std::string SavedTitle(std::string_view fileName);

}  // namespace orbigon::frontends
