#include "frontends/run.hpp"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "frontends/headless_host.hpp"
#include "frontends/key_script.hpp"
#include "frontends/sdl_host.hpp"
#include "frontends/snapshot_writer.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"

namespace orbigon::frontends {
namespace {

constexpr const char* kPrefix = "orbigon: ";

// The bytes of a key script ("-" is standard input), or why they cannot be read.
std::variant<std::string, std::string> ReadScriptBytes(const std::string& name) {
  using Result = std::variant<std::string, std::string>;
  if (name == "-") {
    std::string bytes{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    if (std::cin.bad()) return Result{std::in_place_index<1>, "read error"};
    return Result{std::in_place_index<0>, std::move(bytes)};
  }
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) {
    return Result{std::in_place_index<1>, "is a directory"};
  }
  errno = 0;
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    return Result{std::in_place_index<1>, errno != 0 ? std::strerror(errno) : "cannot open"};
  }
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return Result{std::in_place_index<1>, "read error"};
  return Result{std::in_place_index<0>, std::move(bytes)};
}

}  // namespace

int RunProgram(int argc, char** argv, const ProgramBody& program) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

  const auto parsed = ParseCommandLine(arguments);
  if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
    std::cerr << kPrefix << error->message << '\n'
              << ShortUsage() << "Try 'orbigon --help' for more information.\n";
    return platform::kExitUsage;
  }
  const Options& options = std::get<Options>(parsed);
  if (options.help) {
    std::cout << HelpText() << std::flush;
    return platform::kExitNormal;
  }
  if (options.version) {
    std::cout << VersionText() << '\n' << std::flush;
    return platform::kExitNormal;
  }

  KeySequence keys;
  if (options.keysFile) {
    const auto bytes = ReadScriptBytes(*options.keysFile);
    if (bytes.index() == 1) {
      std::cerr << kPrefix << "cannot read key script " << *options.keysFile << ": "
                << std::get<1>(bytes) << '\n';
      return platform::kExitFatal;
    }
    auto script = ParseKeyScript(std::get<0>(bytes));
    if (const auto* error = std::get_if<KeyScriptError>(&script)) {
      std::cerr << kPrefix << "key script " << *options.keysFile << ": " << error->message << '\n';
      return platform::kExitUsage;
    }
    keys = std::move(std::get<KeySequence>(script));
  }

  try {
    std::optional<SnapshotWriter> snapshots;
    if (options.snapshotDir) snapshots.emplace(*options.snapshotDir);
    SnapshotWriter* snapshotWriter = snapshots ? &*snapshots : nullptr;

    std::unique_ptr<platform::Host> host;
    if (options.headless) {
      host = std::make_unique<HeadlessHost>(keys, snapshotWriter);
    } else {
      try {
        host = std::make_unique<SdlHost>(keys, snapshotWriter);
      } catch (const DisplayUnavailable& error) {
        std::cerr << kPrefix << "cannot open a display (" << error.what()
                  << "); use --headless to run without one\n";
        return platform::kExitFatal;
      }
    }

    platform::Machine machine(*host);
    try {
      program(machine, options);
      host->ProgramEnds(machine, platform::kExitNormal);
      return platform::kExitNormal;
    } catch (const platform::ProgramEnd& end) {
      return end.status;
    }
  } catch (const std::exception& error) {
    std::cerr << kPrefix << error.what() << '\n';
    return platform::kExitFatal;
  } catch (const platform::ProgramEnd& end) {
    return end.status;  // ended while ending, e.g. the window closed during the last wait
  }
}

}  // namespace orbigon::frontends
