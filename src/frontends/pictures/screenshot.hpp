// The window's screenshot key: the screen as shown, as a PNG file.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <variant>

namespace orbigon::platform {
class Machine;
}

namespace orbigon::frontends {

// Writes the screen to orbigon-YYYYMMDD-HHMMSS.png (local time `now`) in `folder`, adding
// -2, -3, ... when that name is taken: an existing file is never overwritten. The path
// written, or the message saying why nothing was (a failed file is removed).
std::variant<std::filesystem::path, std::string> SaveScreenshot(const platform::Machine& machine,
                                                                const std::filesystem::path& folder,
                                                                std::time_t now);

}  // namespace orbigon::frontends
