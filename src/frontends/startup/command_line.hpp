// The program's command line: the options it takes and the texts it prints about them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace orbigon::frontends {

// --epoch: "now", "set" (the first chosen element set's epoch) or a UTC date and time.
struct EpochOption {
  enum class Kind { Now, Set, Given };
  Kind kind = Kind::Now;
  // Kind::Given: the calendar date and the clock, the seconds as written ("0", "7.25").
  int year = 0, month = 0, day = 0, hours = 0, minutes = 0;
  std::string seconds;

  friend bool operator==(const EpochOption&, const EpochOption&) = default;
};

// --observer: geodetic latitude and east longitude in degrees, height in metres.
struct ObserverOption {
  double latitude_deg = 0, longitude_deg = 0, height_m = 0;
  friend bool operator==(const ObserverOption&, const ObserverOption&) = default;
};

struct Options {
  bool headless = false;
  // FILE: an elements or element-set file whose selection's answers are typed for the user.
  std::optional<std::string> file;
  std::optional<EpochOption> epoch;
  std::optional<std::string> span;  // final time, minutes, as written (a number)
  std::optional<std::string> step;  // step, minutes, as written (a number)
  std::optional<std::string> zoom;  // as written (a number)
  std::optional<std::string> viewLatitude, viewLongitude;  // --view LAT,LON, as written
  std::optional<bool> worldMap;                            // --map yes|no
  std::vector<std::string> objects;                        // --objects: at most five, none empty
  std::optional<std::string> pictureFile;                  // --picture FILE.png
  std::optional<std::string> animationFile;                // --animation FILE.gif
  std::optional<ObserverOption> observer;                  // --observer LAT,LON[,HEIGHT]
  std::optional<std::string> passesFile;                   // --passes FILE
  double minElevation_deg = 0;                             // --min-elevation DEG
  std::optional<std::string> keysFile;                     // "-" is standard input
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

// The most satellites --objects may name: all a picture shows.
inline constexpr std::size_t kMaxObjects = 5;

// Why a command line was refused, as one line without the program's name.
struct CommandLineError {
  std::string message;
};

// Parses the arguments that follow the program's name. Options are --headless, --keys FILE,
// --snapshots DIR, --screenshots DIR, --ephemeris FILE, --propagator sgp4|j2, --sun,
// --lines, --now, --objects LIST, --picture FILE, --observer LAT,LON[,HEIGHT] with
// --passes FILE and --min-elevation DEG, --help and --version, and with a FILE
// argument --epoch, --span, --step, --zoom, --view and --map; a value may also be given
// as --keys=FILE. An unknown option, a missing or empty value, a value option given twice,
// a value that is not of its option's form, one of FILE's options without FILE, and a
// second positional argument are refused.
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
