#include "frontends/startup/data_folder.hpp"

#include <filesystem>
#include <system_error>

namespace orbigon::frontends {

std::optional<std::string> ProgramDataFolder() {
#if defined(__EMSCRIPTEN__)
  return std::nullopt;  // the page's files are in its own working directory
#else
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const fs::path folder = program.parent_path();
  const fs::path installed = folder.parent_path() / "share" / "orbigon";
  if (fs::is_directory(installed, error)) return installed.string();
#if defined(ORBIGON_BUILD_DIR) && defined(ORBIGON_SOURCE_DATA_DIR)
  if (fs::equivalent(folder, ORBIGON_BUILD_DIR, error) &&
      fs::is_directory(ORBIGON_SOURCE_DATA_DIR, error)) {
    return std::string(ORBIGON_SOURCE_DATA_DIR);
  }
#endif
  return std::nullopt;
#endif
}

}  // namespace orbigon::frontends
