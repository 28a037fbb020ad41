// Where the program's own data (the world map, the samples) is: installed beside the
// program, or in the source tree of an uninstalled build.
#pragma once

#include <optional>
#include <string>

namespace orbigon::frontends {

// share/orbigon/ beside the bin/ folder of the running program when that folder exists;
// else, for the program in the build folder it was built in, the source tree's data/;
// else none.
std::optional<std::string> ProgramDataFolder();

}  // namespace orbigon::frontends
