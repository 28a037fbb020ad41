// What the program does when its outputs fail, when a signal stops it, and with key
// scripts it must not read: every case ends with its message and a true exit status,
// and nothing is left that looks complete but is not.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scenario.hpp"

namespace orbigon::scenarios {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

struct Outcome {
  int status = -1;
  std::string err;
};

// Runs the program headless in `directory` with `keys` as its script and `arguments`.
Outcome RunIn(const fs::path& directory, const std::string& arguments, const std::string& keys) {
  std::ofstream(directory / "keys.txt", std::ios::binary) << keys;
  const std::string command = "cd '" + directory.string() + "' && timeout 600 '" +
                              std::string(ORBIGON_BINARY) + "' --headless --keys keys.txt " +
                              arguments + " 2> stderr.txt";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWhole(directory / "stderr.txt")};
}

// A selection of a day in one-minute steps: about 1440 rows of ephemeris, a few hundred kB.
std::string DayOfOneSatellite() {
  SelectionAnswers answers;
  answers.final = "1440";
  answers.step = "1";
  return answers.Keys() + " n\n";
}

// A small file system of its own, when the suite runs as root and may mount one.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const fs::path& at) : path_(at) {
    fs::create_directories(path_);
    if (::geteuid() != 0) {
      why_ = "needs root to mount a tmpfs";
    } else if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=32k") != 0) {
      why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    } else {
      mounted_ = true;
    }
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount(path_.c_str());
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  fs::path path_;
  bool mounted_ = false;
  std::string why_;
};

TEST(OutputFaults, EachEndsWithItsMessageAndStatusAndLeavesNoCompleteLookingFile) {
  struct Case {
    const char* what;
    std::string arguments;
    std::string message;  // all of standard error but its line end, as a pattern
    bool needsSmallFileSystem = false;
  };
  const std::vector<Case> cases{
      {"ephemeris into a full device", "--ephemeris /dev/full",
       "orbigon: cannot write /dev/full: No space left on device"},
      {"ephemeris to standard output into a full device", "--ephemeris - > /dev/full",
       "orbigon: cannot write standard output: No space left on device"},
      {"ephemeris onto a folder", "--ephemeris folder",
       "orbigon: cannot write folder: Is a directory"},
      {"ephemeris onto the elements file read", "--ephemeris ONESAT.DAT",
       "orbigon: cannot write ONESAT.DAT: it is also an input of this run"},
      {"ephemeris onto the key script", "--ephemeris keys.txt",
       "orbigon: cannot write keys.txt: it is also an input of this run"},
      {"snapshots into a device", "--snapshots /dev/full",
       "orbigon: cannot write snapshots to /dev/full: .+"},
      {"ephemeris on a full file system", "--ephemeris full/eph.csv",
       "orbigon: cannot write full/eph.csv: No space left on device", true},
      {"snapshots on a full file system", "--snapshots full/shots",
       "orbigon: cannot write full/shots/[0-9]{4}\\.(txt|png): No space left on device", true},
      {"help into a full device", "--help > /dev/full",
       "orbigon: cannot write standard output: No space left on device"},
      {"version into a full device", "--version > /dev/full",
       "orbigon: cannot write standard output: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario scenario;
    scenario.WithDataFile("ONESAT.DAT");
    fs::create_directory(scenario.directory() / "folder");
    const std::string elementsBefore = ReadWhole(scenario.directory() / "ONESAT.DAT");
    SmallFileSystem small(scenario.directory() / "full");
    if (c.needsSmallFileSystem && !small.mounted()) {
      std::cout << "[  SKIPPED ] " << c.what << ": " << small.why() << '\n';
      continue;
    }
    const Outcome outcome = RunIn(scenario.directory(), c.arguments, DayOfOneSatellite());
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_TRUE(std::regex_match(outcome.err, std::regex(c.message + "\n"))) << outcome.err;
    EXPECT_EQ(ReadWhole(scenario.directory() / "ONESAT.DAT"), elementsBefore);
    EXPECT_EQ(ReadWhole(scenario.directory() / "keys.txt"), DayOfOneSatellite());
    if (!small.mounted()) continue;
    // What is left on the full file system is whole: no ephemeris, no temporary file, and
    // every snapshot with both of its files.
    EXPECT_FALSE(fs::exists(scenario.directory() / "full" / "eph.csv"));
    int texts = 0, pictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(scenario.directory() / "full")) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find("partial"), std::string::npos) << name;
      texts += entry.path().extension() == ".txt";
      pictures += entry.path().extension() == ".png";
    }
    EXPECT_EQ(texts, pictures);
  }
}

TEST(OutputFaults, AnInputIsNeverWrittenWhateverItsNameOrHowItIsGiven) {
  struct Case {
    const char* what;
    std::string arguments;  // after the binary, in the run's folder
    std::string err;
  };
  const std::vector<Case> cases{
      {"the ephemeris onto the key script read from standard input",
       "--headless --keys - --ephemeris keys.txt < keys.txt",
       "orbigon: cannot write keys.txt: it is also an input of this run\n"},
      {"the ephemeris onto the key script through a link",
       "--headless --keys keys.txt --ephemeris link.txt",
       "orbigon: cannot write link.txt: it is also an input of this run\n"},
      {"the ephemeris as one of the snapshots",
       "--headless --keys keys.txt --snapshots new --ephemeris new/../new/0006.png",
       "orbigon: cannot write new/../new/0006.png: it would be a snapshot of this run\n"},
      {"the picture onto the key script read from standard input",
       "--headless --keys - --picture keys.txt < keys.txt",
       "orbigon: cannot write keys.txt: it is also an input of this run\n"},
      {"the picture as one of the snapshots",
       "--headless --keys keys.txt --snapshots new --picture new/0003.png",
       "orbigon: cannot write new/0003.png: it would be a snapshot of this run\n"},
      {"the passes onto the elements file through a link",
       "--headless --keys keys.txt --observer 51,0 --passes sat-link",
       "orbigon: cannot write sat-link: it is also an input of this run\n"},
      {"the passes onto the ephemeris",
       "--headless --keys keys.txt --observer 51,0 "
       "--ephemeris eph.csv --passes ./eph.csv",
       "orbigon: cannot write ./eph.csv: it is also another output of this run\n"},
      {"the animation onto the ephemeris through a link",
       "--headless --keys keys.txt --ephemeris eph-link --animation eph.csv",
       "orbigon: cannot write eph.csv: it is also another output of this run\n"},
      {"the picture onto the ephemeris in a folder spelt twice",
       "--headless --keys keys.txt --ephemeris sn/y.png --picture sn/../sn/y.png",
       "orbigon: cannot write sn/../sn/y.png: it is also another output of this run\n"},
      {"snapshots into a folder holding the key script under a snapshot's name",
       "--headless --keys sn/0001.txt --snapshots sn",
       "orbigon: cannot write snapshots to sn: it holds 0001.txt, which no snapshot run wrote; "
       "choose another folder\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario scenario;
    scenario.WithDataFile("ONESAT.DAT").WithFile("keys.txt", DayOfOneSatellite());
    fs::create_directory(scenario.directory() / "sn");
    std::ofstream(scenario.directory() / "sn" / "0001.txt") << DayOfOneSatellite();
    fs::create_symlink("keys.txt", scenario.directory() / "link.txt");
    fs::create_symlink("ONESAT.DAT", scenario.directory() / "sat-link");
    std::ofstream(scenario.directory() / "eph.csv") << "an earlier run\n";
    fs::create_symlink("eph.csv", scenario.directory() / "eph-link");
    const std::string elementsBefore = ReadWhole(scenario.directory() / "ONESAT.DAT");
    const std::string command = "cd '" + scenario.directory().string() + "' && timeout 600 '" +
                                std::string(ORBIGON_BINARY) + "' " + c.arguments + " 2> stderr.txt";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_EQ(ReadWhole(scenario.directory() / "stderr.txt"), c.err);
    EXPECT_EQ(ReadWhole(scenario.directory() / "keys.txt"), DayOfOneSatellite());
    EXPECT_EQ(ReadWhole(scenario.directory() / "sn" / "0001.txt"), DayOfOneSatellite());
    EXPECT_EQ(ReadWhole(scenario.directory() / "ONESAT.DAT"), elementsBefore);
    EXPECT_EQ(ReadWhole(scenario.directory() / "eph.csv"), "an earlier run\n");
    EXPECT_FALSE(fs::exists(scenario.directory() / "sn" / "y.png"));
    EXPECT_FALSE(fs::exists(scenario.directory() / "new")) << "nothing written before the refusal";
    EXPECT_EQ(std::distance(fs::directory_iterator(scenario.directory() / "sn"),
                            fs::directory_iterator()),
              1);
  }
}

TEST(OutputFaults, ARunIntoAnExistingFileReplacesItOnlyWhole) {
  Scenario scenario;
  scenario.WithDataFile("ONESAT.DAT").WithFile("eph.csv", "an earlier run\n");
  // The run fails in its dialogue (a missing elements file): the rows so far are kept.
  SelectionAnswers answers;
  answers.file = "missing.dat";
  const Outcome outcome = RunIn(scenario.directory(), "--ephemeris eph.csv", answers.Keys());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "orbigon: File not found: no file MISSING.DAT in " +
                             scenario.directory().string() + ", in any letter case\n");
  const std::string csv = ReadWhole(scenario.directory() / "eph.csv");
  EXPECT_EQ(csv.substr(0, 7), "time_s,") << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1) << "the header, no rows yet";
}

TEST(StopSignals, SigtermEndsALongRunWithWholeRowsAFinalSnapshotAndStatus143) {
  Scenario scenario;
  scenario.WithDataFile("FIVESAT.DAT");
  SelectionAnswers answers;
  answers.file = "fivesat.dat";
  answers.final = "10000000";
  answers.step = "0.01";
  std::ofstream(scenario.directory() / "keys.txt") << answers.Keys();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(scenario.directory().c_str()) != 0) ::_exit(120);
    std::freopen("stderr.txt", "w", stderr);
    ::execl(ORBIGON_BINARY, ORBIGON_BINARY, "--headless", "--keys", "keys.txt", "--snapshots",
            "shots", "--ephemeris", "eph.csv", static_cast<char*>(nullptr));
    ::_exit(121);
  }
  // Into the display loop: the viewpoint's snapshot (12) is written before it starts.
  const fs::path viewpointShot = scenario.directory() / "shots" / "0012.txt";
  for (int i = 0; i < 600 && !fs::exists(viewpointShot); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed instead of ending";
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_EQ(ReadWhole(scenario.directory() / "stderr.txt"),
            "orbigon: stopped by signal 15 (Terminated)\n");

  const std::string csv = ReadWhole(scenario.directory() / "eph.csv");
  ASSERT_FALSE(csv.empty());
  EXPECT_EQ(csv.back(), '\n') << "a cut line";
  // Every row has the header's fields (the sample's satellites have no names to quote).
  std::istringstream lines(csv);
  std::string header;
  std::getline(lines, header);
  const auto fields = std::count(header.begin(), header.end(), ',');
  int rows = 0;
  for (std::string line; std::getline(lines, line); ++rows) {
    ASSERT_EQ(std::count(line.begin(), line.end(), ','), fields) << "row " << rows << ": " << line;
  }
  EXPECT_GT(rows, 100);
  // The final snapshot shows the picture at the moment of the signal.
  EXPECT_TRUE(fs::exists(scenario.directory() / "shots" / "0013.txt"));
  EXPECT_TRUE(fs::exists(scenario.directory() / "shots" / "0013.png"));
}

TEST(StopSignals, EverySignalThatEndsARunEndsItWholeWithItsStatus) {
  struct Case {
    const char* what;
    std::string script;  // bash, in the run's folder; writes the status to "status"
    int status;
    std::string err;
    bool rowsKept;  // eph.csv holds whole rows of this run, else still the earlier file
  };
  const std::string run = "'" + std::string(ORBIGON_BINARY) + "' --headless --keys keys.txt ";
  // Waits for the display loop (its first snapshot, 0012), then sends the signal.
  auto killed = [&](const std::string& signal) {
    return run + "--snapshots shots --ephemeris eph.csv 2> stderr.txt & p=$!\n" +
           "for i in $(seq 600); do [ -e shots/0012.txt ] && break; sleep 0.05; done\n" +
           "sleep 0.3; kill -" + signal + " $p; wait $p; echo $? > status\n";
  };
  const std::vector<Case> cases{
      {"SIGQUIT", killed("QUIT"), 131, "orbigon: stopped by signal 3 (Quit)\n", true},
      {"SIGHUP", killed("HUP"), 129, "orbigon: stopped by signal 1 (Hangup)\n", true},
      {"SIGPIPE: the ephemeris into a pipe closed early",
       run + "--ephemeris /dev/stdout 2> stderr.txt | head -c 1000 > /dev/null\n" +
           "echo ${PIPESTATUS[0]} > status\n",
       141, "orbigon: stopped by signal 13 (Broken pipe)\n", false},
      {"SIGXFSZ: the ephemeris beyond the file size limit",
       "(ulimit -f 200; " + run + "--ephemeris eph.csv 2> stderr.txt; echo $? > status)\n", 153,
       "orbigon: stopped by signal 25 (File size limit exceeded)\n", false},
      {"SIGTERM while the ephemeris, a pipe, waits for its reader",
       "mkfifo pipe.csv; " + run + "--ephemeris pipe.csv 2> stderr.txt & p=$!\n" +
           "sleep 1; kill -TERM $p; wait $p; echo $? > status\n",
       143, "orbigon: stopped by signal 15 (Terminated)\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario scenario;
    scenario.WithDataFile("FIVESAT.DAT").WithFile("eph.csv", "an earlier run\n");
    SelectionAnswers answers;
    answers.file = "fivesat.dat";
    answers.final = "10000000";
    answers.step = "0.01";
    std::ofstream(scenario.directory() / "keys.txt") << answers.Keys();
    std::ofstream(scenario.directory() / "run.sh") << c.script;
    const std::string command =
        "cd '" + scenario.directory().string() + "' && timeout 120 bash run.sh";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(std::atoi(ReadWhole(scenario.directory() / "status").c_str()), c.status);
    EXPECT_EQ(ReadWhole(scenario.directory() / "stderr.txt"), c.err);
    const std::string csv = ReadWhole(scenario.directory() / "eph.csv");
    if (c.rowsKept) {
      EXPECT_EQ(csv.substr(0, 7), "time_s,");
      EXPECT_EQ(csv.back(), '\n') << "a cut line";
    } else {
      EXPECT_EQ(csv, "an earlier run\n");
    }
    for (const auto& entry : fs::directory_iterator(scenario.directory())) {
      EXPECT_EQ(entry.path().filename().string().find("partial"), std::string::npos);
    }
  }
}

TEST(KeyScriptLimits, TooLargeOrEndlessScriptsAreRefusedWith64) {
  Scenario scenario;
  {
    std::ofstream big(scenario.directory() / "big.txt", std::ios::binary);
    const std::string chunk(1 << 20, ' ');
    for (int i = 0; i < 16; ++i) big << chunk;
    big << ' ';  // one byte beyond 16 MiB
  }
  struct Case {
    std::string command;
    std::string err;
  };
  const std::string binary = "'" + std::string(ORBIGON_BINARY) + "' --headless --keys ";
  const std::vector<Case> cases{
      {binary + "big.txt", "orbigon: key script big.txt: larger than 16 MiB\n"},
      {binary + "/dev/zero", "orbigon: key script /dev/zero: not a regular file or pipe\n"},
      {binary + "- < /dev/zero", "orbigon: key script -: larger than 16 MiB\n"},
      {"cat big.txt | " + binary + "-", "orbigon: key script -: larger than 16 MiB\n"},
  };
#ifdef ORBIGON_NO_MEMORY_LIMIT
  const std::string limit;
#else
  // Under a memory limit: refused before the script costs more than its own size.
  const std::string limit = "ulimit -v 400000 && ";
#endif
  for (const Case& c : cases) {
    const std::string command =
        "cd '" + scenario.directory().string() + "' && " + limit + c.command + " 2> stderr.txt";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 64) << c.command;
    EXPECT_EQ(ReadWhole(scenario.directory() / "stderr.txt"), c.err) << c.command;
  }
}

}  // namespace
}  // namespace orbigon::scenarios
