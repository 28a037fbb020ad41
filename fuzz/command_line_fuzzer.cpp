// Any arguments (the input split at NUL bytes) as a command line: refused with a one-line
// message, or parsed into options that a canonical command line gives back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "frontends/startup/command_line.hpp"

namespace {

using orbigon::frontends::Options;

std::vector<std::string> Canonical(const Options& options) {
  std::vector<std::string> arguments;
  if (options.headless) arguments.emplace_back("--headless");
  if (options.sun) arguments.emplace_back("--sun");
  if (options.lines) arguments.emplace_back("--lines");
  if (options.now) arguments.emplace_back("--now");
  if (options.help) arguments.emplace_back("--help");
  if (options.version) arguments.emplace_back("--version");
  if (options.keysFile) arguments.push_back("--keys=" + *options.keysFile);
  if (options.snapshotDir) arguments.push_back("--snapshots=" + *options.snapshotDir);
  if (options.screenshotDir) arguments.push_back("--screenshots=" + *options.screenshotDir);
  if (options.ephemerisFile) arguments.push_back("--ephemeris=" + *options.ephemerisFile);
  if (options.propagator) arguments.push_back("--propagator=" + *options.propagator);
  return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back().push_back(static_cast<char>(data[i]));
    }
  }
  if (size == 0) arguments.clear();
  const auto parsed = orbigon::frontends::ParseCommandLine(arguments);
  if (const auto* error = std::get_if<orbigon::frontends::CommandLineError>(&parsed)) {
    if (error->message.empty() || error->message.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  const Options& options = std::get<Options>(parsed);
  for (const auto* value : {&options.keysFile, &options.snapshotDir, &options.screenshotDir,
                            &options.ephemerisFile, &options.propagator}) {
    if (*value && (*value)->empty()) std::abort();
  }
  const auto again = orbigon::frontends::ParseCommandLine(Canonical(options));
  const auto* same = std::get_if<Options>(&again);
  if (same == nullptr || !(*same == options)) std::abort();
  return 0;
}
