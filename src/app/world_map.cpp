#include "app/world_map.hpp"

#include <filesystem>

#include "display/globe.hpp"
#include "platform/sequential_file.hpp"

namespace orbigon::app {

std::string WorldMapFile(const Program& program) {
  const std::string inWorkingDirectory = display::kWorldMapFile;
  if (platform::PathOnDisk(inWorkingDirectory)) return inWorkingDirectory;
  if (program.dataFolder) {
    const std::string inData =
        (std::filesystem::path(*program.dataFolder) / inWorkingDirectory).string();
    if (platform::PathOnDisk(inData)) return inData;
  }
  return inWorkingDirectory;
}

bool WorldMapFound(const Program& program) {
  return platform::PathOnDisk(WorldMapFile(program)).has_value();
}

}  // namespace orbigon::app
