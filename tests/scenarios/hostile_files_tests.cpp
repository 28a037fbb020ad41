// Element-set and map files built to exhaust the program: each must end with its own
// message in bounded time and memory, measured here for every case, under a memory limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "scenario.hpp"

namespace orbigon::scenarios {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIss1 =
    "1 25544U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991\n";
constexpr const char* kIss2 =
    "2 25544  51.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482\n";

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// Writes `chunk` over and over until `path` holds at least `bytes`, between `head` and
// `tail`.
void WriteRepeated(const fs::path& path, const std::string& head,
                   const std::function<std::string(long)>& chunk, std::size_t bytes,
                   const std::string& tail) {
  std::ofstream out(path, std::ios::binary);
  out << head;
  std::size_t written = head.size();
  for (long i = 0; written < bytes; ++i) {
    const std::string piece = chunk(i);
    out << piece;
    written += piece.size();
  }
  out << tail;
}

// A file of `bytes` NULs that takes no room: a hole, after `head`.
void WriteSparse(const fs::path& path, const std::string& head, off_t bytes) {
  std::ofstream(path, std::ios::binary) << head;
  ASSERT_EQ(::truncate(path.c_str(), bytes), 0);
}

struct Measured {
  int status = -1;
  std::string err;
  double seconds = 0;
  long peakKiB = 0;
};

// Runs the program headless in `directory` with `keys`, under an address-space limit.
Measured RunMeasured(const fs::path& directory, const std::string& keys) {
  std::ofstream(directory / "keys.txt", std::ios::binary) << keys;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(120);
#ifndef ORBIGON_NO_MEMORY_LIMIT
    const rlimit limit{1u << 30, 1u << 30};  // far above the program's needs, far below a copy
    ::setrlimit(RLIMIT_AS, &limit);
#endif
    const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, 2);
    ::execl(ORBIGON_BINARY, ORBIGON_BINARY, "--headless", "--keys", "keys.txt",
            static_cast<char*>(nullptr));
    ::_exit(121);
  }
  Measured measured;
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return measured;
  measured.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  measured.peakKiB = usage.ru_maxrss;
  measured.err = ReadWhole(directory / "stderr.txt");
  return measured;
}

std::string Keys(const std::string& file, const std::string& map = "n") {
  return " " + map + "\n12,9,2019\n16,38,29\n0\n30\n10\n2\n" + file + "\nn\n51\n119\n n\n";
}

TEST(HostileFiles, EachEndsWithItsMessageInBoundedTimeAndMemory) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;  // writes the file(s) in the folder
    std::string keys;
    int status;
    std::string err;  // the start of standard error
  };
  const std::string oneSet = std::string("ISS\n") + kIss1 + kIss2;
  const std::string jsonSet =
      "{\"OBJECT_NAME\": \"SAT\", \"EPOCH\": \"2019-12-09T16:38:29\", \"MEAN_MOTION\": 15.5, "
      "\"ECCENTRICITY\": 0.0007, \"INCLINATION\": 51.6, \"RA_OF_ASC_NODE\": 211.2, "
      "\"ARG_OF_PERICENTER\": 17.7, \"MEAN_ANOMALY\": 85.6, \"NORAD_CAT_ID\": 25544, "
      "\"BSTAR\": 3.9e-05}";
  const std::vector<Case> cases{
      {"a 250 MB JSON catalogue",
       [&](const fs::path& d) {
         WriteRepeated(
             d / "CAT.JSON", "[" + jsonSet, [&](long) { return ",\n" + jsonSet; }, 250'000'000,
             "]");
       },
       Keys("cat.json"), 0, "orbigon: CAT.JSON holds "},
      {"a million TLE sets",
       [&](const fs::path& d) {
         WriteRepeated(
             d / "CAT.TLE", "", [&](long) { return oneSet; }, 145'000'000, "");
       },
       Keys("cat.tle"), 0, "orbigon: CAT.TLE holds "},
      {"3 GB of NULs as the elements file",
       [](const fs::path& d) { WriteSparse(d / "ZERO.DAT", "", 3'000'000'000); }, Keys("zero.dat"),
       1, "orbigon: ZERO.DAT is not a TLE or OMM file"},
      {"3 GB of NULs as the world map",
       [&](const fs::path& d) {
         WriteSparse(d / "XYZMAP.DAT", "", 3'000'000'000);
         std::ofstream(d / "ISS.TLE") << oneSet;
       },
       Keys("iss.tle", "y"), 1, "orbigon: Input past end of file"},
      {"an element-set file over the size limit, refused before it is read",
       [&](const fs::path& d) { WriteSparse(d / "BIG.JSON", "[" + jsonSet + ",", 300'000'000); },
       Keys("big.json"), 1, "orbigon: File too large: "},
      {"a JSON text nested a million deep",
       [](const fs::path& d) {
         std::ofstream(d / "DEEP.JSON")
             << std::string(1'000'000, '[') << std::string(1'000'000, ']');
       },
       Keys("deep.json"), 1, "orbigon: DEEP.JSON is not a TLE or OMM file"},
      {"a million COMMENT lines before the message",
       [&](const fs::path& d) {
         WriteRepeated(
             d / "LONG.KVN", "", [](long) { return std::string("COMMENT preamble\n"); }, 17'000'000,
             "CCSDS_OMM_VERS = 2.0\nOBJECT_NAME = ISS\nEPOCH = 2019-343T16:38:29\n"
             "MEAN_MOTION = 15.5\nECCENTRICITY = 0.0007\nINCLINATION = 51.6\n"
             "RA_OF_ASC_NODE = 211.2\nARG_OF_PERICENTER = 17.7\nMEAN_ANOMALY = 85.6\n"
             "NORAD_CAT_ID = 25544\nBSTAR = 3.9e-05\n");
       },
       Keys("long.kvn"), 0, ""},
      {"one line of 100 MB in a TLE file",
       [&](const fs::path& d) {
         WriteRepeated(
             d / "LONG.TLE", oneSet, [](long) { return std::string(4096, 'x'); }, 100'000'000,
             "\n");
       },
       Keys("long.tle"), 1, "orbigon: TLE file LONG.TLE: line 4 is longer than 16 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario scenario;
    c.make(scenario.directory());
    const Measured run = RunMeasured(scenario.directory(), c.keys);
    std::cout << "[ MEASURED ] " << c.what << ": " << run.seconds << " s, " << run.peakKiB / 1024
              << " MiB at most\n";
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
    EXPECT_LE(run.err.size(), 2000u) << "every message a line or two";
#ifndef ORBIGON_NO_MEMORY_LIMIT
    EXPECT_LE(run.peakKiB, 64 * 1024) << "memory grew with the file";
    EXPECT_LE(run.seconds, 20.0) << "a bound ten times what it takes, against a hang";
#endif
  }
}

}  // namespace
}  // namespace orbigon::scenarios
