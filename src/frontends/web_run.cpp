// The program's start in a web page: always the page's canvas and keyboard. Options that
// need a terminal or a file system of the user's (--headless, --keys, --snapshots) mean
// nothing here and are not used.
#include <exception>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "frontends/run.hpp"
#include "frontends/web_host.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"

namespace orbigon::frontends {

int RunProgram(int argc, char** argv, const ProgramBody& program) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  const auto parsed = ParseCommandLine(arguments);
  if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
    std::cerr << "orbigon: " << error->message << '\n';
    return platform::kExitUsage;
  }

  try {
    WebHost host;
    platform::Machine machine(host);
    try {
      program(machine, std::get<Options>(parsed));
      host.ProgramEnds(machine, platform::kExitNormal);
      return platform::kExitNormal;
    } catch (const platform::ProgramEnd& end) {
      return end.status;
    }
  } catch (const std::exception& error) {
    std::cerr << "orbigon: " << error.what() << '\n';
    return platform::kExitFatal;
  }
}

}  // namespace orbigon::frontends
