// Where the world map is read from: the working directory, as always, else the program's
// data folder.
#pragma once

#include <string>

#include "app/program.hpp"

namespace orbigon::app {

// The world map file to read: XYZMAP.DAT of the working directory when there is one (in any
// letter case), else the one of the data folder when there is one, else XYZMAP.DAT (whose
// reading then says that it is missing).
std::string WorldMapFile(const RunOptions& options);

// Whether WorldMapFile names a file that is there.
bool WorldMapFound(const RunOptions& options);

}  // namespace orbigon::app
