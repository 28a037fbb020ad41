// --animation: the GIF decoded by an independent reader (Pillow), its frames against the
// snapshots of the same selection, its frame count and timing, and a file that cannot be
// written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "png_pixels.hpp"
#include "scenario.hpp"

namespace orbigon::scenarios {
namespace {

struct Decoded {
  int frames = 0;
  int loop = -1;
  std::vector<int> durations_ms;
  std::filesystem::path folder;  // NNNN.png, one per frame from 0000
};

Decoded Decode(const std::filesystem::path& gif) {
  Decoded decoded;
  decoded.folder = gif.parent_path() / "frames";
  const std::string command = std::string(PYTHON_PIL_INTERPRETER) + " " + ORBIGON_SOURCE_DIR +
                              "/tests/scenarios/gif_frames.py " + gif.string() + " " +
                              decoded.folder.string() + " > " + gif.string() + ".txt";
  if (std::system(command.c_str()) != 0) return decoded;
  std::ifstream in(gif.string() + ".txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "frames") words >> decoded.frames;
    if (key == "loop") words >> decoded.loop;
    if (key == "durations") {
      for (int d; words >> d;) decoded.durations_ms.push_back(d);
    }
  }
  return decoded;
}

std::filesystem::path Frame(const Decoded& decoded, int n) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d.png", n);
  return decoded.folder / name;
}

// Stepping, every displayed step waits: each frame is that wait's snapshot, the last the
// final step's.
TEST(Animation, EveryFrameIsTheStepsSnapshotAndTheLastStaysThreeSeconds) {
  SelectionAnswers answers;
  answers.worldMap = "y";
  answers.file = "fivesat.dat";
  answers.singleStep = "y";
  Scenario scenario;
  scenario.WithWorldMap().WithDataFile("FIVESAT.DAT").WithArguments("--animation run.gif --lines");
  // The epoch's wait and six steps of ten minutes.
  const RunResult run = scenario.Run(answers.Keys() + std::string(7, '\n') + " n\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const Decoded decoded = Decode(run.directory / "run.gif");
  ASSERT_EQ(decoded.frames, 7);
  EXPECT_EQ(decoded.loop, 0);  // for ever
  EXPECT_EQ(decoded.durations_ms, (std::vector<int>{40, 40, 40, 40, 40, 40, 3000}));
  ASSERT_GE(run.snapshots.size(), 12u + 7);
  for (int n = 0; n < decoded.frames; ++n) {
    EXPECT_EQ(
        PixelsDiffering(Frame(decoded, n), run.snapshots[12 + static_cast<std::size_t>(n)].png), 0)
        << "frame " << n;
  }
}

// A day in two-minute steps is 721 displayed steps: every second one is a frame, 361 in
// all, the last the finished picture (its day and night those of the final step).
TEST(Animation, ALongRunKeepsToSixHundredFramesAndEndsOnTheFinishedPicture) {
  SelectionAnswers answers;
  answers.file = "fivesat.dat";
  answers.final = "1440";
  answers.step = "2";
  answers.zoom = "4.5";
  Scenario scenario;
  scenario.WithDataFile("FIVESAT.DAT").WithArguments("--animation day.gif --sun --now");
  const RunResult run = scenario.Run(answers.Keys() + " n\n");
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const Decoded decoded = Decode(run.directory / "day.gif");
  ASSERT_EQ(decoded.frames, 361);
  ASSERT_EQ(decoded.durations_ms.size(), 361u);
  EXPECT_EQ(decoded.durations_ms.front(), 40);
  EXPECT_EQ(decoded.durations_ms[359], 40);
  EXPECT_EQ(decoded.durations_ms.back(), 3000);
  ASSERT_GE(run.snapshots.size(), 13u);
  EXPECT_EQ(PixelsDiffering(Frame(decoded, 360), run.snapshots[12].png), 0);
  // Frames of only what changed: a day of five satellites in a few hundred kilobytes.
  EXPECT_LT(std::filesystem::file_size(run.directory / "day.gif"), 400u * 1024);
}

TEST(Animation, AFileThatCannotBeWrittenEndsTheRunWithItsReason) {
  SelectionAnswers answers;
  answers.file = "empty.dat";
  Scenario scenario;
  scenario.WithFile("EMPTY.DAT", kNoSatellites).WithArguments("--animation missing/run.gif");
  const RunResult run = scenario.Run(answers.Keys() + " n\n");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.standardError.find("cannot write missing/run.gif: No such file or directory"),
            std::string::npos)
      << run.standardError;
  EXPECT_FALSE(std::filesystem::exists(run.directory / "missing"));
}

}  // namespace
}  // namespace orbigon::scenarios
