// The program's start in a web page: always the page's canvas and keyboard. --keys FILE
// (a file in the page's file system: the answers of a shared link) types its keys first,
// then the keyboard goes on; --headless and --snapshots need a terminal or a file system
// of the user's and mean nothing here.
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "frontends/key_script.hpp"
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
  const Options& options = std::get<Options>(parsed);

  KeySequence keys;
  if (options.keysFile) {
    std::ifstream in(*options.keysFile, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto script = ParseKeyScript(bytes);
    if (const auto* error = std::get_if<KeyScriptError>(&script)) {
      Report("the answers to replay: " + error->message);
      return platform::kExitUsage;
    }
    keys = std::move(std::get<KeySequence>(script));
  }

  try {
    WebHost host(std::move(keys));
    platform::Machine machine(host);
    return RunOn(host, machine, program, options);
  } catch (const platform::ProgramEnd& end) {
    return Ended(end);
  } catch (const std::exception& error) {
    return Ended(EndOf(error));
  }
}

}  // namespace orbigon::frontends
