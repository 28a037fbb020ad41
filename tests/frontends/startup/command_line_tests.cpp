#include "frontends/startup/command_line.hpp"

#include <gtest/gtest.h>

#include <sstream>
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
      {{"stations.tle", "answers.txt"}, "unexpected argument 'answers.txt'"},
      {{"-"}, "unexpected argument '-'"},
      {{"a.tle", "--headless", "extra"}, "unexpected argument 'extra'"},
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

EpochOption Given(int year, int month, int day, int hours, int minutes, std::string seconds) {
  EpochOption epoch;
  epoch.kind = EpochOption::Kind::Given;
  epoch.year = year;
  epoch.month = month;
  epoch.day = day;
  epoch.hours = hours;
  epoch.minutes = minutes;
  epoch.seconds = std::move(seconds);
  return epoch;
}

TEST(CommandLine, TakesAFileAndTheOptionsOfItsTypedAnswers) {
  struct Case {
    std::vector<std::string> arguments;
    Options expected;
  };
  const auto withFile = [](auto change) {
    return With([&](Options& o) {
      o.file = "stations.tle";
      change(o);
    });
  };
  EpochOption set;
  set.kind = EpochOption::Kind::Set;
  const std::vector<Case> cases{
      {{"stations.tle"}, withFile([](Options&) {})},
      {{"--headless", "stations.tle"}, withFile([](Options& o) { o.headless = true; })},
      {{"stations.tle", "--epoch", "now"}, withFile([](Options& o) { o.epoch = EpochOption{}; })},
      {{"stations.tle", "--epoch=set"}, withFile([&](Options& o) { o.epoch = set; })},
      {{"stations.tle", "--epoch", "2026-12-25T15:50:00Z"},
       withFile([](Options& o) { o.epoch = Given(2026, 12, 25, 15, 50, "00"); })},
      {{"stations.tle", "--epoch", "2026-12-25T15:50"},
       withFile([](Options& o) { o.epoch = Given(2026, 12, 25, 15, 50, "0"); })},
      {{"stations.tle", "--epoch", "2024-02-29T23:59:07.125Z"},
       withFile([](Options& o) { o.epoch = Given(2024, 2, 29, 23, 59, "07.125"); })},
      {{"stations.tle", "--epoch", "2016-12-31T23:59:60"},
       withFile([](Options& o) { o.epoch = Given(2016, 12, 31, 23, 59, "60"); })},
      {{"stations.tle", "--epoch", "2026-01-01T24:00:00Z"},
       withFile([](Options& o) { o.epoch = Given(2026, 1, 1, 24, 0, "00"); })},
      // A refusal of the question itself is the dialogue's, not the command line's.
      {{"stations.tle", "--span", "-5"}, withFile([](Options& o) { o.span = "-5"; })},
      {{"stations.tle", "--step=0.5", "--zoom", "3"}, withFile([](Options& o) {
         o.step = "0.5";
         o.zoom = "3";
       })},
      {{"stations.tle", "--view", "-30.5,200"}, withFile([](Options& o) {
         o.viewLatitude = "-30.5";
         o.viewLongitude = "200";
       })},
      {{"stations.tle", "--map", "no"}, withFile([](Options& o) { o.worldMap = false; })},
      {{"stations.tle", "--map=yes"}, withFile([](Options& o) { o.worldMap = true; })},
      // Neither needs a FILE: a dialogue's file is read with them too.
      {{"--objects", "25544, iss,1998-067A,A1234,zarya"}, With([](Options& o) {
         o.objects = {"25544", "iss", "1998-067A", "A1234", "zarya"};
       })},
      {{"--picture", "sky.png"}, With([](Options& o) { o.pictureFile = "sky.png"; })},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    EXPECT_EQ(Parsed(c.arguments), c.expected) << shown;
  }
}

TEST(CommandLine, RefusesTypedAnswersWithoutAFileAndValuesNotOfTheirForm) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::string epochForm =
      "option '--epoch' takes now, set or a date and time such as 2026-12-25T15:50:00Z, not ";
  const std::vector<Case> cases{
      {{"--epoch", "now"}, "option '--epoch' needs a FILE to select from"},
      {{"--span", "90"}, "option '--span' needs a FILE to select from"},
      {{"--step", "1"}, "option '--step' needs a FILE to select from"},
      {{"--zoom", "2"}, "option '--zoom' needs a FILE to select from"},
      {{"--view", "0,0"}, "option '--view' needs a FILE to select from"},
      {{"--map", "yes"}, "option '--map' needs a FILE to select from"},
      {{"f", "--epoch", "2026-12-25T15:50:00+01:00"},
       "option '--epoch' takes UTC (Z or no zone), not '2026-12-25T15:50:00+01:00'"},
      {{"f", "--epoch", "2026-12-25T15:50-05"},
       "option '--epoch' takes UTC (Z or no zone), not '2026-12-25T15:50-05'"},
      {{"f", "--epoch", "Now"}, epochForm + "'Now'"},
      {{"f", "--epoch", "2026-12-25"}, epochForm + "'2026-12-25'"},
      {{"f", "--epoch", "2026-02-29T00:00"}, epochForm + "'2026-02-29T00:00'"},
      {{"f", "--epoch", "2026-13-01T00:00"}, epochForm + "'2026-13-01T00:00'"},
      {{"f", "--epoch", "2026-12-25T15:60"}, epochForm + "'2026-12-25T15:60'"},
      {{"f", "--epoch", "2026-12-25T24:00:01"}, epochForm + "'2026-12-25T24:00:01'"},
      {{"f", "--epoch", "2026-12-25T15:50:00."}, epochForm + "'2026-12-25T15:50:00.'"},
      {{"f", "--epoch", "2026-12-25T15:50:00ZZ"}, epochForm + "'2026-12-25T15:50:00ZZ'"},
      {{"f", "--span", "ninety"}, "option '--span' takes a number, not 'ninety'"},
      {{"f", "--step", "1,5"}, "option '--step' takes a number, not '1,5'"},
      {{"f", "--zoom", "inf"}, "option '--zoom' takes a number, not 'inf'"},
      {{"f", "--view", "45"}, "option '--view' takes LATITUDE,LONGITUDE in degrees, not '45'"},
      {{"f", "--view", "45,east"},
       "option '--view' takes LATITUDE,LONGITUDE in degrees, not '45,east'"},
      {{"f", "--view", "1,2,3"},
       "option '--view' takes LATITUDE,LONGITUDE in degrees, not '1,2,3'"},
      {{"f", "--map", "y"}, "option '--map' takes yes or no, not 'y'"},
      {{"--objects", "iss,,25544"},
       "option '--objects' takes a comma-separated list without empty entries, not 'iss,,25544'"},
      {{"--objects", "1,2,3,4,5,6"}, "option '--objects' names at most 5 satellites, not 6"},
      {{"--picture"}, "option '--picture' needs a value"},
      {{"f", "--span", "1", "--span", "2"}, "option '--span' given more than once"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    EXPECT_EQ(Refusal(c.arguments), c.message) << shown;
  }
}

TEST(CommandLine, TakesAnObserverAndRefusesPlacesOffTheGlobe) {
  const auto parsed = ParseCommandLine(std::vector<std::string>{
      "--observer", "52.1, 360,-20.5", "--passes", "p.csv", "--min-elevation=-2"});
  ASSERT_TRUE(std::holds_alternative<Options>(parsed));
  const Options& options = std::get<Options>(parsed);
  EXPECT_EQ(options.observer, (ObserverOption{52.1, 360, -20.5}));
  EXPECT_EQ(options.passesFile, "p.csv");
  EXPECT_EQ(options.minElevation_deg, -2);
  EXPECT_EQ(FileOutputs(options), std::vector<std::string>{"p.csv"});
  const auto height0 = ParseCommandLine(std::vector<std::string>{"--observer", "-90,-180"});
  ASSERT_TRUE(std::holds_alternative<Options>(height0));
  EXPECT_EQ(std::get<Options>(height0).observer, (ObserverOption{-90, -180, 0}));

  const std::string form =
      "option '--observer' takes LATITUDE,LONGITUDE[,HEIGHT] (degrees -90 to 90, east -180 to "
      "360, metres -11000 to 100000), not ";
  for (const char* value : {"52", "52,5,0,1", "90.001,0", "-91,0", "0,-180.5", "0,360.1",
                            "0,0,100001", "0,0,-11001", "0,east", "nan,0", "0,0,inf", "0,,0"}) {
    EXPECT_EQ(Refusal({"--observer", value}), form + "'" + value + "'") << value;
  }
  EXPECT_EQ(Refusal({"--passes", "p.csv"}), "option '--passes' needs --observer");
  EXPECT_EQ(Refusal({"--min-elevation", "5"}), "option '--min-elevation' needs --observer");
  EXPECT_EQ(Refusal({"--observer", "0,0", "--min-elevation", "91"}),
            "option '--min-elevation' takes degrees from -90 to 90, not '91'");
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
                           "--objects LIST",
                           "--picture FILE",
                           "--epoch now|set|ISO",
                           "--span MINUTES",
                           "--step MINUTES",
                           "--zoom Z",
                           "--view LAT,LON",
                           "--map yes|no",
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
  // It is read in a terminal and made into the manual page: no line wider than 80.
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
}  // namespace orbigon::frontends
