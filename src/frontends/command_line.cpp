#include "frontends/command_line.hpp"

#include <array>
#include <string>
#include <string_view>

#ifndef ORBIGON_VERSION
#error "ORBIGON_VERSION must be defined by the build"
#endif

namespace orbigon::frontends {
namespace {

// An option the program knows: a switch sets its flag, any other option takes a value.
struct KnownOption {
  std::string_view name;
  bool Options::*flag;
  std::optional<std::string> Options::*value;
};

constexpr std::array<KnownOption, 11> kKnownOptions{{
    {"--headless", &Options::headless, nullptr},
    {"--keys", nullptr, &Options::keysFile},
    {"--snapshots", nullptr, &Options::snapshotDir},
    {"--screenshots", nullptr, &Options::screenshotDir},
    {"--ephemeris", nullptr, &Options::ephemerisFile},
    {"--propagator", nullptr, &Options::propagator},
    {"--sun", &Options::sun, nullptr},
    {"--lines", &Options::lines, nullptr},
    {"--now", &Options::now, nullptr},
    {"--help", &Options::help, nullptr},
    {"--version", &Options::version, nullptr},
}};

const KnownOption* FindOption(std::string_view name) {
  for (const KnownOption& option : kKnownOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// An argument such as "--headless" that follows "--keys" is taken for a forgotten value,
// not for a file name: a file that really begins with "--" can be given as --keys=--name.
bool LooksLikeOption(std::string_view argument) {
  return argument.size() > 2 && argument.substr(0, 2) == "--";
}

// An argument as a message shows it: in quotes, control characters as '?', so that the
// message stays one line.
std::string Quoted(std::string_view argument) {
  std::string quoted = "'";
  for (const char c : argument) {
    const auto byte = static_cast<unsigned char>(c);
    quoted.push_back(byte < 0x20 || byte == 0x7f ? '?' : c);
  }
  return quoted + "'";
}

}  // namespace

std::variant<Options, CommandLineError> ParseCommandLine(std::span<const std::string> arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument.size() < 2 || argument[0] != '-') {
      return CommandLineError{"unexpected argument " + Quoted(argument)};
    }
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const KnownOption* option = FindOption(name);
    if (option == nullptr) {
      return CommandLineError{"unknown option " + Quoted(name)};
    }
    if (option->flag != nullptr) {
      if (equals != std::string_view::npos) {
        return CommandLineError{"option " + Quoted(name) + " takes no value"};
      }
      options.*(option->flag) = true;
      continue;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size() && !LooksLikeOption(arguments[i + 1])) {
      value = arguments[++i];
    }
    if (value.empty()) {
      return CommandLineError{"option " + Quoted(name) + " needs a value"};
    }
    std::optional<std::string>& slot = options.*(option->value);
    if (slot.has_value()) {
      return CommandLineError{"option " + Quoted(name) + " given more than once"};
    }
    slot = std::string(value);
  }
  if (options.propagator && *options.propagator != "sgp4" && *options.propagator != "j2") {
    return CommandLineError{"option '--propagator' takes sgp4 or j2, not " +
                            Quoted(*options.propagator)};
  }
  return options;
}

std::vector<std::string> FileOutputs(const Options& options) {
  std::vector<std::string> outputs;
  for (const std::optional<std::string>& file : {options.ephemerisFile}) {
    if (file && *file != "-") outputs.push_back(*file);
  }
  return outputs;
}

std::string ShortUsage() {
  return "usage: orbigon [--headless] [--keys FILE] [--snapshots DIR] [--screenshots DIR]\n"
         "               [--ephemeris FILE] [--propagator sgp4|j2] [--sun] [--lines] [--now]\n"
         "       orbigon --help | --version\n";
}

std::string HelpText() {
  return "ORBIGON draws a wire-frame Earth as seen from a chosen direction in space and\n"
         "plots the tracks of up to five satellites on it. With no options it asks its\n"
         "questions and shows the picture in a window.\n"
         "\n" +
         ShortUsage() +
         "\n"
         "options:\n"
         "  --headless        run without a display; keys come only from --keys\n"
         "  --keys FILE       type the bytes of FILE as keys ('-' reads standard input):\n"
         "                    a line feed is Enter (a CR before it is dropped);\n"
         "                    {Up} {Down} {Left} {Right} {Esc} {Backspace} {Enter} {Tab}\n"
         "                    and {F1}..{F12} are those keys; {{ types {\n"
         "  --snapshots DIR   at every wait for input, and once at the end, write\n"
         "                    DIR/NNNN.txt (the visible text) and DIR/NNNN.png (the screen)\n"
         "  --screenshots DIR the window's F12 screenshots go to DIR (made when missing)\n"
         "                    instead of the current directory\n"
         "  --ephemeris FILE  write the numbers behind the picture to FILE (CSV)\n"
         "  --propagator sgp4 satellites from element sets (TLE or OMM) follow SGP4 at\n"
         "                    every step instead of the J2 integration (j2, the default);\n"
         "                    a classical elements file named in the dialogue is then\n"
         "                    refused when it is read, with exit status 1\n"
         "  --sun             darker markers in the Earth's shadow, the day-night line,\n"
         "                    and each satellite's eclipses on standard error\n"
         "  --lines           join each satellite's successive markers by lines\n"
         "  --now             a ring about each satellite's position at the final step\n"
         "  --help            show this help and exit\n"
         "  --version         show the version and exit\n"
         "An option's value may also be given as --option=VALUE.\n"
         "\n"
         "keys of the window:\n"
         "  Alt+Enter, F11    toggle full screen\n"
         "  F12               save the screen as it is at once, also while the picture\n"
         "                    grows: orbigon-YYYYMMDD-HHMMSS.png in the current directory\n"
         "                    or the --screenshots folder\n"
         "  closing the window ends the program\n"
         "\n"
         "exit status:\n"
         "  0      normal end, or the window was closed\n"
         "  1      a fatal error or a stop, a file that cannot be read or written, no\n"
         "         display, or memory exhausted, after its message\n"
         "  3      headless, and the key script ran out while the program waited for input\n"
         "  64     a malformed command line or key script (larger than 16 MiB, or not a\n"
         "         file or pipe)\n"
         "  128+N  ended by signal N (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE or\n"
         "         SIGXFSZ)\n";
}

std::string VersionText() {
  return std::string("orbigon ") + ORBIGON_VERSION;
}

}  // namespace orbigon::frontends
