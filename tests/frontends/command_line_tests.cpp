#include "frontends/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbigon::frontends {
namespace {

Options Parsed(std::vector<std::string> arguments) {
  const auto result = ParseCommandLine(arguments);
  if (const auto* error = std::get_if<CommandLineError>(&result)) {
    ADD_FAILURE() << "refused: " << error->message;
    return {};
  }
  return std::get<Options>(result);
}

std::string Refusal(std::vector<std::string> arguments) {
  const auto result = ParseCommandLine(arguments);
  if (const auto* error = std::get_if<CommandLineError>(&result)) return error->message;
  ADD_FAILURE() << "accepted";
  return {};
}

template <typename Change>
Options With(Change change) {
  Options options;
  change(options);
  return options;
}

TEST(CommandLine, AcceptsEachOptionInBothForms) {
  struct Case {
    std::vector<std::string> arguments;
    Options expected;
  };
  const std::vector<Case> cases{
      {{}, Options{}},
      {{"--headless"}, With([](Options& o) { o.headless = true; })},
      {{"--keys", "answers.txt"}, With([](Options& o) { o.keysFile = "answers.txt"; })},
      {{"--keys=answers.txt"}, With([](Options& o) { o.keysFile = "answers.txt"; })},
      {{"--keys", "-"}, With([](Options& o) { o.keysFile = "-"; })},
      {{"--keys=-"}, With([](Options& o) { o.keysFile = "-"; })},
      {{"--keys=a=b"}, With([](Options& o) { o.keysFile = "a=b"; })},
      {{"--keys=--odd"}, With([](Options& o) { o.keysFile = "--odd"; })},
      {{"--snapshots", "out/shots"}, With([](Options& o) { o.snapshotDir = "out/shots"; })},
      {{"--snapshots=out"}, With([](Options& o) { o.snapshotDir = "out"; })},
      {{"--screenshots", "pictures"}, With([](Options& o) { o.screenshotDir = "pictures"; })},
      {{"--ephemeris", "track.csv"}, With([](Options& o) { o.ephemerisFile = "track.csv"; })},
      {{"--ephemeris=track.csv"}, With([](Options& o) { o.ephemerisFile = "track.csv"; })},
      {{"--propagator", "sgp4"}, With([](Options& o) { o.propagator = "sgp4"; })},
      {{"--propagator=j2"}, With([](Options& o) { o.propagator = "j2"; })},
      {{"--sun"}, With([](Options& o) { o.sun = true; })},
      {{"--help"}, With([](Options& o) { o.help = true; })},
      {{"--version"}, With([](Options& o) { o.version = true; })},
      {{"--headless", "--headless"}, With([](Options& o) { o.headless = true; })},
      {{"--snapshots", "s", "--headless", "--keys=k", "--ephemeris", "e"}, With([](Options& o) {
         o.headless = true;
         o.keysFile = "k";
         o.snapshotDir = "s";
         o.ephemerisFile = "e";
       })},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    EXPECT_EQ(Parsed(c.arguments), c.expected) << shown;
  }
}

TEST(CommandLine, RefusesBadArgumentsWithAMessageNamingThem) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::vector<Case> cases{
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"--Headless"}, "unknown option '--Headless'"},
      {{"-h"}, "unknown option '-h'"},
      {{"--"}, "unknown option '--'"},
      {{"answers.txt"}, "unexpected argument 'answers.txt'"},
      {{"-"}, "unexpected argument '-'"},
      {{"--headless", "extra"}, "unexpected argument 'extra'"},
      {{"--keys"}, "option '--keys' needs a value"},
      {{"--keys="}, "option '--keys' needs a value"},
      {{"--snapshots"}, "option '--snapshots' needs a value"},
      {{"--ephemeris="}, "option '--ephemeris' needs a value"},
      // An option where the value should be is a forgotten value, not a file name.
      {{"--keys", "--headless"}, "option '--keys' needs a value"},
      {{"--headless=yes"}, "option '--headless' takes no value"},
      {{"--help="}, "option '--help' takes no value"},
      {{"--sun=yes"}, "option '--sun' takes no value"},
      {{"--keys", "a", "--keys=b"}, "option '--keys' given more than once"},
      {{"--propagator", "SGP4"}, "option '--propagator' takes sgp4 or j2, not 'SGP4'"},
      {{"--propagator"}, "option '--propagator' needs a value"},
      // Control characters would break the message's line.
      {{"--x\n\x1b[2J"}, "unknown option '--x??[2J'"},
      {{"--propagator=\x1b"}, "option '--propagator' takes sgp4 or j2, not '?'"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    EXPECT_EQ(Refusal(c.arguments), c.message) << shown;
  }
}

TEST(CommandLine, HelpTellsTheOptionsTheWindowKeysAndTheExitStatuses) {
  const std::string help = HelpText();
  for (const char* text : {"--headless",
                           "--keys FILE",
                           "--snapshots DIR",
                           "--screenshots DIR",
                           "--ephemeris FILE",
                           "--propagator sgp4",
                           "--sun",
                           "--help",
                           "--version",
                           "Alt+Enter",
                           "F11",
                           "F12",
                           "{{",
                           "{F1}..{F12}",
                           "exit status",
                           "  0 ",
                           "  1 ",
                           "  3 ",
                           "  64 ",
                           "  128+N "}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(help.find(ShortUsage()) != std::string::npos, true);
}

}  // namespace
}  // namespace orbigon::frontends
