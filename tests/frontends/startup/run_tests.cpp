#include "frontends/startup/run.hpp"
#include "frontends/window/native_host.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontends/test_support.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"

namespace orbigon::frontends {
namespace {

using testing::Lines;
using testing::ReadFile;
using testing::TemporaryDirectory;
using testing::WriteFile;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  bool programRan = false;
};

Outcome RunWith(std::vector<std::string> arguments, const ProgramBody& program) {
  arguments.insert(arguments.begin(), "orbigon");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  Outcome outcome;
  NativeFrontend frontend;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  outcome.status = RunProgram(static_cast<int>(arguments.size()), argv.data(), frontend,
                              [&](platform::Machine& machine, const Options& options) {
                                outcome.programRan = true;
                                program(machine, options);
                              });
  outcome.out = ::testing::internal::GetCapturedStdout();
  outcome.err = ::testing::internal::GetCapturedStderr();
  return outcome;
}

void Nothing(platform::Machine&, const Options&) {}

TEST(RunProgram, ExitStatusIsThatOfTheProgramsEnd) {
  struct Case {
    const char* name;
    ProgramBody program;
    int status;
    std::string err;
  };
  const std::vector<Case> cases{
      {"end", [](platform::Machine& m, const Options&) { m.End(); }, 0, ""},
      {"returns", Nothing, 0, ""},
      {"fatal", [](platform::Machine& m, const Options&) { m.Fatal("File not found"); }, 1,
       "orbigon: File not found\n"},
      {"stop", [](platform::Machine& m, const Options&) { m.Stop(); }, 1, "STOP"},
      {"waits on no script", [](platform::Machine& m, const Options&) { m.WaitKey(); }, 3,
       "orbigon: key script ended while waiting for input\n"},
      {"own status",
       [](platform::Machine&, const Options&) {
         throw platform::ProgramEnd{64, {}};
       },
       64, ""},
      {"exception",
       [](platform::Machine&, const Options&) { throw std::runtime_error("disk on fire"); }, 1,
       "orbigon: disk on fire\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunWith({"--headless"}, c.program);
    EXPECT_TRUE(outcome.programRan) << c.name;
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_NE(outcome.err.find(c.err), std::string::npos) << c.name << ": " << outcome.err;
    if (c.err.empty()) {
      EXPECT_EQ(outcome.err, "") << c.name;
    }
    EXPECT_EQ(outcome.out, "") << c.name;
  }
}

TEST(RunProgram, HelpVersionAndUsageErrorsNeverStartTheProgram) {
  const Outcome help = RunWith({"--help"}, Nothing);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--snapshots DIR"), std::string::npos);
  EXPECT_EQ(help.err, "");

  const Outcome version = RunWith({"--headless", "--version"}, Nothing);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("orbigon ") + ORBIGON_TEST_VERSION + "\n");

  const Outcome bad = RunWith({"--headless", "--colour"}, Nothing);
  EXPECT_EQ(bad.status, 64);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "orbigon: unknown option '--colour'\norbigon: try 'orbigon --help'\n");

  for (const Outcome& o : {help, version, bad}) EXPECT_FALSE(o.programRan);
}

TEST(RunProgram, KeyScriptFromAFileOrStandardInput) {
  TemporaryDirectory temporary;
  const std::filesystem::path script = temporary.path() / "keys.txt";
  WriteFile(script, "y\r\n{Up}");
  std::vector<std::string> typed;
  const ProgramBody readAll = [&typed](platform::Machine& m, const Options&) {
    typed.clear();
    for (;;) typed.push_back(m.WaitKey());
  };
  const std::vector<std::string> expected{"y", "\r", std::string("\0\x48", 2)};

  EXPECT_EQ(RunWith({"--headless", "--keys", script.string()}, readAll).status, 3);
  EXPECT_EQ(typed, expected);

  // Standard input itself: a pipe holding the script in place of file descriptor 0.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string text = "y\n{Up}";
  ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(ends[1]);
  const int saved = ::dup(0);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(::dup2(ends[0], 0), 0);
  ::close(ends[0]);
  std::clearerr(stdin);
  const Outcome fromStdin = RunWith({"--headless", "--keys=-"}, readAll);
  ::dup2(saved, 0);
  ::close(saved);
  std::clearerr(stdin);
  EXPECT_EQ(fromStdin.status, 3);
  EXPECT_EQ(typed, expected);
}

TEST(RunProgram, UnusableKeyScriptOrSnapshotDirectoryStopsBeforeTheProgram) {
  TemporaryDirectory temporary;
  const std::filesystem::path badScript = temporary.path() / "bad.txt";
  WriteFile(badScript, "n\n{Hmm}");
  const std::filesystem::path plainFile = temporary.path() / "plain";
  WriteFile(plainFile, "");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  };
  const std::vector<Case> cases{
      {{"--keys", badScript.string()},
       64,
       "orbigon: key script " + badScript.string() + ": unknown key name {Hmm} at byte offset 2\n"},
      {{"--keys", (temporary.path() / "missing.txt").string()},
       1,
       "orbigon: cannot read key script " + (temporary.path() / "missing.txt").string() +
           ": No such file or directory\n"},
      {{"--keys", temporary.path().string()},
       64,
       "orbigon: key script " + temporary.path().string() + ": not a regular file or pipe\n"},
      {{"--snapshots", (plainFile / "shots").string()},
       1,
       "orbigon: cannot write snapshots to " + (plainFile / "shots").string() + ": "},
  };
  for (Case c : cases) {
    c.arguments.insert(c.arguments.begin(), "--headless");
    const Outcome outcome = RunWith(c.arguments, Nothing);
    EXPECT_EQ(outcome.status, c.status) << c.err;
    EXPECT_EQ(outcome.err.substr(0, c.err.size()), c.err);
    EXPECT_FALSE(outcome.programRan) << c.err;
  }
  EXPECT_FALSE(std::filesystem::exists(plainFile / "shots"));
}

TEST(RunProgram, SnapshotsOfEveryWaitAndTheEndAndOptionsReachTheProgram) {
  TemporaryDirectory temporary;
  const std::filesystem::path script = temporary.path() / "keys.txt";
  WriteFile(script, " 2.5\n");
  const std::filesystem::path shots = temporary.path() / "new" / "shots";
  std::optional<Options> seen;
  const Outcome outcome = RunWith({"--headless", "--keys", script.string(), "--snapshots",
                                   shots.string(), "--ephemeris", "track.csv"},
                                  [&seen](platform::Machine& m, const Options& options) {
                                    seen = options;
                                    m.textScreen().Print("press a key");
                                    m.WaitKey();
                                    m.textScreen().Clear();
                                    m.textScreen().Print("Zoom");
                                    m.textScreen().PrintLine(std::to_string(m.InputNumber()));
                                  });
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->ephemerisFile, "track.csv");
  EXPECT_TRUE(seen->headless);

  EXPECT_EQ(Lines(ReadFile(shots / "0001.txt"))[0], "press a key");
  EXPECT_EQ(Lines(ReadFile(shots / "0002.txt"))[0], "Zoom?");
  const std::vector<std::string> last = Lines(ReadFile(shots / "0003.txt"));
  ASSERT_EQ(last.size(), 25u);
  EXPECT_EQ(last[0], "Zoom? 2.5");
  EXPECT_EQ(last[1], "2.500000");
  EXPECT_TRUE(std::filesystem::exists(shots / "0003.png"));
  EXPECT_FALSE(std::filesystem::exists(shots / "0004.txt"));
}

}  // namespace
}  // namespace orbigon::frontends
