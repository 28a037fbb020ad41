// The program's command line: the options it takes and the texts it prints about them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace orbigon::frontends {

struct Options {
  bool headless = false;
  std::optional<std::string> keysFile;  // "-" is standard input
  std::optional<std::string> snapshotDir;
  std::optional<std::string> screenshotDir;  // the window's F12 screenshots
  std::optional<std::string> ephemerisFile;  // written by the app; carried here only
  std::optional<std::string> propagator;     // "sgp4" or "j2"; used by the app
  bool sun = false;                          // read by the app; carried here only
  bool lines = false;                        // read by the app; carried here only
  bool now = false;                          // read by the app; carried here only
  bool help = false;
  bool version = false;

  friend bool operator==(const Options&, const Options&) = default;
};

// Why a command line was refused, as one line without the program's name.
struct CommandLineError {
  std::string message;
};

// Parses the arguments that follow the program's name. Options are --headless, --keys FILE,
// --snapshots DIR, --screenshots DIR, --ephemeris FILE, --propagator sgp4|j2, --sun,
// --lines, --now, --help and --version; a
// value may also be given as --keys=FILE. An unknown option, a missing or empty value, a
// value option given twice, a propagator other than sgp4 or j2 and any positional argument
// are refused.
std::variant<Options, CommandLineError> ParseCommandLine(std::span<const std::string> arguments);

// The files the command line names for the run to write (the ephemeris, ...; not
// standard output), each checked against the run's inputs and snapshots before anything
// is written. Every option that names an output file belongs here.
std::vector<std::string> FileOutputs(const Options& options);

// One or two lines of usage, printed after a command-line error.
std::string ShortUsage();
// The whole --help text: the options, the window's keys and the exit statuses.
std::string HelpText();
// "orbigon <version>".
std::string VersionText();

}  // namespace orbigon::frontends
