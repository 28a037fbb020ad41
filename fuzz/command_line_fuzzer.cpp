// Any arguments (the input split at NUL bytes) as a command line: refused with a one-line
// message, or parsed into options that a canonical command line gives back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "frontends/startup/command_line.hpp"

namespace {

using orbigon::frontends::Options;

// A number written with enough digits to read back as the same double.
std::string Exact(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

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
  if (options.pictureFile) arguments.push_back("--picture=" + *options.pictureFile);
  if (options.animationFile) arguments.push_back("--animation=" + *options.animationFile);
  if (!options.objects.empty()) {
    std::string list;
    for (const std::string& entry : options.objects) list += (list.empty() ? "" : ",") + entry;
    arguments.push_back("--objects=" + list);
  }
  if (options.file) arguments.push_back(*options.file);
  if (options.epoch) {
    using Kind = orbigon::frontends::EpochOption::Kind;
    const auto& epoch = *options.epoch;
    if (epoch.kind == Kind::Now) arguments.emplace_back("--epoch=now");
    if (epoch.kind == Kind::Set) arguments.emplace_back("--epoch=set");
    if (epoch.kind == Kind::Given) {
      char text[64];
      std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", epoch.year, epoch.month,
                    epoch.day, epoch.hours, epoch.minutes);
      std::string iso = text;
      if (epoch.seconds != "0") iso += ":" + epoch.seconds;
      arguments.push_back("--epoch=" + iso + "Z");
    }
  }
  if (options.span) arguments.push_back("--span=" + *options.span);
  if (options.step) arguments.push_back("--step=" + *options.step);
  if (options.zoom) arguments.push_back("--zoom=" + *options.zoom);
  if (options.viewLatitude && options.viewLongitude) {
    arguments.push_back("--view=" + *options.viewLatitude + "," + *options.viewLongitude);
  }
  if (options.worldMap) arguments.push_back(*options.worldMap ? "--map=yes" : "--map=no");
  if (options.observer) {
    const auto& place = *options.observer;
    arguments.push_back("--observer=" + Exact(place.latitude_deg) + "," +
                        Exact(place.longitude_deg) + "," + Exact(place.height_m));
  }
  if (options.passesFile) arguments.push_back("--passes=" + *options.passesFile);
  if (options.minElevation_deg != 0) {
    arguments.push_back("--min-elevation=" + Exact(options.minElevation_deg));
  }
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
  for (const auto* value :
       {&options.keysFile, &options.snapshotDir, &options.screenshotDir, &options.ephemerisFile,
        &options.propagator, &options.pictureFile, &options.animationFile, &options.file,
        &options.span, &options.step, &options.zoom, &options.viewLatitude, &options.viewLongitude,
        &options.passesFile}) {
    if (*value && (*value)->empty()) std::abort();
  }
  for (const std::string& entry : options.objects) {
    if (entry.empty()) std::abort();
  }
  const auto again = orbigon::frontends::ParseCommandLine(Canonical(options));
  const auto* same = std::get_if<Options>(&again);
  if (same == nullptr || !(*same == options)) std::abort();
  return 0;
}
