#include "frontends/pictures/screenshot.hpp"

#include <cerrno>

#include "frontends/pictures/snapshot_writer.hpp"
#include "platform/output_file.hpp"

namespace orbigon::frontends {
namespace {

constexpr int kMaxNamesPerSecond = 1000;

}  // namespace

std::variant<std::filesystem::path, std::string> SaveScreenshot(const platform::Machine& machine,
                                                                const std::filesystem::path& folder,
                                                                std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);

  const std::string png = ScreenPng(machine);
  for (int n = 1; n <= kMaxNamesPerSecond; ++n) {
    std::string name = std::string("orbigon-") + stamp;
    if (n > 1) name += "-" + std::to_string(n);
    name += ".png";
    const std::filesystem::path path = folder / name;
    platform::OutputFile file(path.string(), platform::OutputFile::Mode::Exclusive);
    if (file.errorNumber() == EEXIST) continue;
    if (png.empty()) return "cannot write " + path.string() + ": out of memory";
    file.Write(png);
    if (!file.Commit()) return "cannot write " + path.string() + ": " + file.error();
    return path;
  }
  return std::string("no free screenshot name for ") + stamp;
}

}  // namespace orbigon::frontends
