#include "frontends/startup/command_line.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "platform/answer_line.hpp"

#ifndef ORBIGON_VERSION
#error "ORBIGON_VERSION must be defined by the build"
#endif

namespace orbigon::frontends {
namespace {

// The values of the options that take one, as written.
struct Values {
  std::optional<std::string> keys, snapshots, screenshots, ephemeris, propagator;
  std::optional<std::string> epoch, span, step, zoom, view, map, objects, picture, animation;
  std::optional<std::string> observer, passes, minElevation;
};

// An option the program knows: a switch sets its flag, any other option takes a value.
struct KnownOption {
  std::string_view name;
  bool Options::*flag;
  std::optional<std::string> Values::*value;
};

constexpr std::array<KnownOption, 23> kKnownOptions{{
    {"--headless", &Options::headless, nullptr},
    {"--keys", nullptr, &Values::keys},
    {"--snapshots", nullptr, &Values::snapshots},
    {"--screenshots", nullptr, &Values::screenshots},
    {"--ephemeris", nullptr, &Values::ephemeris},
    {"--propagator", nullptr, &Values::propagator},
    {"--sun", &Options::sun, nullptr},
    {"--lines", &Options::lines, nullptr},
    {"--now", &Options::now, nullptr},
    {"--epoch", nullptr, &Values::epoch},
    {"--span", nullptr, &Values::span},
    {"--step", nullptr, &Values::step},
    {"--zoom", nullptr, &Values::zoom},
    {"--view", nullptr, &Values::view},
    {"--map", nullptr, &Values::map},
    {"--objects", nullptr, &Values::objects},
    {"--picture", nullptr, &Values::picture},
    {"--animation", nullptr, &Values::animation},
    {"--observer", nullptr, &Values::observer},
    {"--passes", nullptr, &Values::passes},
    {"--min-elevation", nullptr, &Values::minElevation},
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

CommandLineError Takes(std::string_view option, std::string_view form, std::string_view value) {
  return {"option " + Quoted(option) + " takes " + std::string(form) + ", not " + Quoted(value)};
}

bool IsNumber(std::string_view text) {
  return platform::ParseNumber(text).has_value();
}

// Exactly `count` decimal digits at `at` of `text`, as a number; -1 otherwise.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// YYYY-MM-DDTHH:MM[:SS[.F...]] with "Z" or no zone after it: a UTC instant.
enum class IsoFault { None, Malformed, NotUtc };
IsoFault ParseIsoUtc(std::string_view text, EpochOption& epoch) {
  epoch.kind = EpochOption::Kind::Given;
  epoch.year = Digits(text, 0, 4);
  epoch.month = Digits(text, 5, 2);
  epoch.day = Digits(text, 8, 2);
  epoch.hours = Digits(text, 11, 2);
  epoch.minutes = Digits(text, 14, 2);
  if (text.size() < 16 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      epoch.year < 0 || epoch.month < 1 || epoch.month > 12 || epoch.day < 1 ||
      epoch.day > DaysInMonth(epoch.year, epoch.month) || epoch.hours < 0 || epoch.hours > 24 ||
      epoch.minutes < 0 || epoch.minutes > 59) {
    return IsoFault::Malformed;
  }
  std::size_t at = 16;
  epoch.seconds = "0";
  if (at < text.size() && text[at] == ':') {
    const int whole = Digits(text, at + 1, 2);
    if (whole < 0 || whole > 60) return IsoFault::Malformed;
    std::size_t end = at + 3;
    if (end < text.size() && (text[end] == '.' || text[end] == ',')) {
      const std::size_t fraction = ++end;
      while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
      if (end == fraction) return IsoFault::Malformed;
    }
    epoch.seconds = std::string(text.substr(at + 1, end - at - 1));
    if (epoch.seconds.size() > 2) epoch.seconds[2] = '.';
    at = end;
  }
  if (epoch.hours == 24 && (epoch.minutes != 0 || platform::ParseNumber(epoch.seconds) != 0.0)) {
    return IsoFault::Malformed;
  }
  const std::string_view zone = text.substr(at);
  if (zone.empty() || zone == "Z") return IsoFault::None;
  if (zone[0] == '+' || zone[0] == '-') return IsoFault::NotUtc;
  return IsoFault::Malformed;
}

std::optional<CommandLineError> ParseEpoch(std::string_view value, EpochOption& epoch) {
  if (value == "now") {
    epoch = {};
    return std::nullopt;
  }
  if (value == "set") {
    epoch = {};
    epoch.kind = EpochOption::Kind::Set;
    return std::nullopt;
  }
  switch (ParseIsoUtc(value, epoch)) {
    case IsoFault::None:
      return std::nullopt;
    case IsoFault::NotUtc:
      return CommandLineError{"option '--epoch' takes UTC (Z or no zone), not " + Quoted(value)};
    case IsoFault::Malformed:
      break;
  }
  return Takes("--epoch", "now, set or a date and time such as 2026-12-25T15:50:00Z", value);
}

// The entries of a comma-separated list, blanks around each removed; an empty entry makes
// the list malformed (std::nullopt).
std::optional<std::vector<std::string>> ListEntries(std::string_view list) {
  std::vector<std::string> entries;
  for (;;) {
    const std::size_t comma = list.find(',');
    std::string_view entry = list.substr(0, comma);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (entry.empty()) return std::nullopt;
    entries.emplace_back(entry);
    if (comma == std::string_view::npos) return entries;
    list.remove_prefix(comma + 1);
  }
}

// A number of `text` within [low, high], else nothing.
std::optional<double> NumberIn(std::string_view text, double low, double high) {
  const std::optional<double> number = platform::ParseNumber(text);
  if (!number || !(*number >= low && *number <= high)) return std::nullopt;
  return number;
}

// --observer, --passes and --min-elevation, checked and put in `options`.
std::optional<CommandLineError> TakeObserver(const Values& values, Options& options) {
  for (const auto& [name, value] : {std::pair{"--passes", &values.passes},
                                    std::pair{"--min-elevation", &values.minElevation}}) {
    if (value->has_value() && !values.observer) {
      return CommandLineError{"option " + Quoted(name) + " needs --observer"};
    }
  }
  if (values.observer) {
    const auto parts = ListEntries(*values.observer);
    const std::optional<double> latitude =
        parts && parts->size() >= 2 ? NumberIn((*parts)[0], -90, 90) : std::nullopt;
    const std::optional<double> longitude =
        parts && parts->size() >= 2 ? NumberIn((*parts)[1], -180, 360) : std::nullopt;
    // From the deepest sea floor to the edge of space.
    const std::optional<double> height = parts && parts->size() == 3
                                             ? NumberIn((*parts)[2], -11000, 100000)
                                             : std::optional<double>(0);
    if (!parts || parts->size() > 3 || !latitude || !longitude || !height) {
      return Takes("--observer",
                   "LATITUDE,LONGITUDE[,HEIGHT] (degrees -90 to 90, east -180 to 360, metres "
                   "-11000 to 100000)",
                   *values.observer);
    }
    options.observer = ObserverOption{*latitude, *longitude, *height};
  }
  options.passesFile = values.passes;
  if (values.minElevation) {
    const std::optional<double> degrees = NumberIn(*values.minElevation, -90, 90);
    if (!degrees) return Takes("--min-elevation", "degrees from -90 to 90", *values.minElevation);
    options.minElevation_deg = *degrees;
  }
  return std::nullopt;
}

// The values given, checked and put in `options`.
std::optional<CommandLineError> TakeValues(const Values& values, Options& options) {
  options.keysFile = values.keys;
  options.snapshotDir = values.snapshots;
  options.screenshotDir = values.screenshots;
  options.ephemerisFile = values.ephemeris;
  options.propagator = values.propagator;
  options.pictureFile = values.picture;
  options.animationFile = values.animation;
  if (values.propagator && *values.propagator != "sgp4" && *values.propagator != "j2") {
    return Takes("--propagator", "sgp4 or j2", *values.propagator);
  }
  // The options that set the typed answers of FILE's selection.
  const std::pair<std::string_view, const std::optional<std::string>*> answers[] = {
      {"--epoch", &values.epoch}, {"--span", &values.span}, {"--step", &values.step},
      {"--zoom", &values.zoom},   {"--view", &values.view}, {"--map", &values.map}};
  for (const auto& [name, value] : answers) {
    if (value->has_value() && !options.file) {
      return CommandLineError{"option " + Quoted(name) + " needs a FILE to select from"};
    }
  }
  if (values.epoch) {
    if (auto error = ParseEpoch(*values.epoch, options.epoch.emplace())) return error;
  }
  const std::pair<std::string_view, const std::optional<std::string>*> numbers[] = {
      {"--span", &values.span}, {"--step", &values.step}, {"--zoom", &values.zoom}};
  for (const auto& [name, value] : numbers) {
    if (value->has_value() && !IsNumber(**value)) return Takes(name, "a number", **value);
  }
  options.span = values.span;
  options.step = values.step;
  options.zoom = values.zoom;
  if (values.view) {
    const auto parts = ListEntries(*values.view);
    if (!parts || parts->size() != 2 || !IsNumber((*parts)[0]) || !IsNumber((*parts)[1])) {
      return Takes("--view", "LATITUDE,LONGITUDE in degrees", *values.view);
    }
    options.viewLatitude = (*parts)[0];
    options.viewLongitude = (*parts)[1];
  }
  if (values.map) {
    if (*values.map != "yes" && *values.map != "no")
      return Takes("--map", "yes or no", *values.map);
    options.worldMap = *values.map == "yes";
  }
  if (values.objects) {
    const auto entries = ListEntries(*values.objects);
    if (!entries) {
      return Takes("--objects", "a comma-separated list without empty entries", *values.objects);
    }
    if (entries->size() > kMaxObjects) {
      return CommandLineError{"option '--objects' names at most " + std::to_string(kMaxObjects) +
                              " satellites, not " + std::to_string(entries->size())};
    }
    options.objects = *entries;
  }
  return TakeObserver(values, options);
}

}  // namespace

std::variant<Options, CommandLineError> ParseCommandLine(std::span<const std::string> arguments) {
  Options options;
  Values values;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument.size() < 2 || argument[0] != '-') {
      if (options.file || argument == "-" || argument.empty()) {
        return CommandLineError{"unexpected argument " + Quoted(argument)};
      }
      options.file = std::string(argument);
      continue;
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
    std::optional<std::string>& slot = values.*(option->value);
    if (slot.has_value()) {
      return CommandLineError{"option " + Quoted(name) + " given more than once"};
    }
    slot = std::string(value);
  }
  if (auto error = TakeValues(values, options)) return *error;
  return options;
}

std::vector<std::string> FileOutputs(const Options& options) {
  std::vector<std::string> outputs;
  for (const std::optional<std::string>& file :
       {options.ephemerisFile, options.pictureFile, options.passesFile, options.animationFile}) {
    if (file && *file != "-") outputs.push_back(*file);
  }
  return outputs;
}

std::string ShortUsage() {
  return "usage: orbigon [--headless] [--keys FILE] [--snapshots DIR] [--screenshots DIR]\n"
         "               [--ephemeris FILE] [--propagator sgp4|j2] [--sun]\n"
         "               [--lines] [--now] [--objects LIST] [--picture FILE.png]\n"
         "               [--animation FILE.gif]\n"
         "               [--observer LAT,LON[,HEIGHT] [--passes FILE]\n"
         "                                            [--min-elevation DEG]]\n"
         "               [FILE [--epoch now|set|ISO] [--span MIN] [--step MIN] [--zoom Z]\n"
         "                     [--view LAT,LON] [--map yes|no]]\n"
         "       orbigon --help | --version\n";
}

std::string HelpText() {
  return "ORBIGON draws a wire-frame Earth as seen from a chosen direction in space and\n"
         "plots the tracks of up to five satellites on it. With no options it asks its\n"
         "questions and shows the picture in a window. Given a FILE (TLE or OMM element\n"
         "sets, or a classical elements file) it types the answers for you: today's sky,\n"
         "one revolution of the slowest satellite, seen from above the first one.\n"
         "\n" +
         ShortUsage() +
         "\n"
         "options:\n"
         "  --headless        run without a display; keys come only from --keys\n"
         "  --keys FILE       type the bytes of FILE as keys ('-' reads standard input):\n"
         "                    a line feed is Enter (a CR before it is dropped);\n"
         "                    {Up} {Down} {Left} {Right} {Esc} {Backspace} {Enter} {Tab}\n"
         "                    and {F1}..{F12} are those keys; {{ types {; at the\n"
         "                    finished picture {Drag DX,DY} turns it (picture pixels,\n"
         "                    right and down positive) and {Wheel N} zooms (N notches)\n"
         "  --snapshots DIR   at every wait for input, and once at the end, write\n"
         "                    DIR/NNNN.txt (the text) and DIR/NNNN.png (the screen)\n"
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
         "  --objects LIST    the element sets to show, comma-separated, at most five, in\n"
         "                    the order of their colours: catalogue numbers (25544,\n"
         "                    A1234), international designators (1998-067A) or names (an\n"
         "                    exact name, else a part of one name; letter case does not\n"
         "                    matter); without it the file's first five sets are shown\n"
         "  --picture FILE    write the finished picture to FILE (PNG, 640 x 480) and end\n"
         "                    there with status 0 instead of waiting for a key\n"
         "  --animation FILE  write the picture as it grows to FILE (a looping GIF): a\n"
         "                    frame a step (at most 600), the finished picture for 3 s\n"
         "  --observer LAT,LON[,HEIGHT]  a place on the ground (WGS84 geodetic degrees,\n"
         "                    height in metres): a white cross on the globe, its passes\n"
         "                    (rise, highest, set, visible by eye) on standard error at\n"
         "                    the end of each selection, look angles in the ephemeris\n"
         "  --passes FILE     also write the passes to FILE (CSV)\n"
         "  --min-elevation DEG  the horizon of the passes (0 by default)\n"
         "  --help            show this help and exit\n"
         "  --version         show the version and exit\n"
         "An option's value may also be given as --option=VALUE. The world map is looked\n"
         "for in the current directory, then in the program's data folder.\n"
         "\n"
         "with a FILE, the answers typed for you (--lines and --now are on) and the\n"
         "options that change them:\n"
         "  world map         yes when XYZMAP.DAT is found         --map yes|no\n"
         "  epoch             now (UTC, to the second)             --epoch now|set|ISO\n"
         "                    set: the first shown set's epoch; ISO: 2026-12-25T15:50:00Z\n"
         "                    (seconds optional; Z or no zone, which is UTC)\n"
         "  final time        one revolution of the slowest satellite, in whole minutes,\n"
         "                    at most 1440                         --span MINUTES\n"
         "  step              a 360th of the final time            --step MINUTES\n"
         "  zoom              every apogee in view, at least 1.2   --zoom Z\n"
         "  viewpoint         above the first satellite at the epoch  --view LAT,LON\n"
         "An answer that its question refuses is shown refused, and the question is left\n"
         "to you (or to --keys, whose keys follow the typed answers).\n"
         "\n"
         "keys of the window:\n"
         "  Alt+Enter, F11    toggle full screen\n"
         "  F12               save the screen as it is at once, also while the picture\n"
         "                    grows: orbigon-YYYYMMDD-HHMMSS.png in the current directory\n"
         "                    or the --screenshots folder\n"
         "  mouse             at the finished picture, a drag turns the globe and the\n"
         "                    wheel zooms\n"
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
