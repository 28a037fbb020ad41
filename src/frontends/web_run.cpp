// The program's start in a web page: always the page's canvas and keyboard. Options that
// need a terminal or a file system of the user's (--headless, --keys, --snapshots) mean
// nothing here and are not used.
#include <exception>
#include <string>
#include <variant>
#include <vector>

#include "frontends/program_ending.hpp"
#include "frontends/report.hpp"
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
    Report(error->message);
    return platform::kExitUsage;
  }

  try {
    WebHost host;
    platform::Machine machine(host);
    return RunOn(host, machine, program, std::get<Options>(parsed));
  } catch (const platform::ProgramEnd& end) {
    return Ended(end);
  } catch (const std::exception& error) {
    return Ended(EndOf(error));
  }
}

}  // namespace orbigon::frontends
