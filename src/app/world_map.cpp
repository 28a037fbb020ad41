#include "app/world_map.hpp"

#include <filesystem>

#include "display/globe.hpp"
#include "platform/sequential_file.hpp"

namespace orbigon::app {

std::string WorldMapFile(const RunOptions& options) {
  const std::string inWorkingDirectory = display::kWorldMapFile;
  if (platform::PathOnDisk(inWorkingDirectory)) return inWorkingDirectory;
  if (options.dataFolder) {
    const std::string inData =
        (std::filesystem::path(*options.dataFolder) / inWorkingDirectory).string();
    if (platform::PathOnDisk(inData)) return inData;
  }
  return inWorkingDirectory;
}

bool WorldMapFound(const RunOptions& options) {
  return platform::PathOnDisk(WorldMapFile(options)).has_value();
}

}  // namespace orbigon::app
