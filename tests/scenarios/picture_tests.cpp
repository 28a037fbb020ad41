// The finished picture as the headless front end writes it: the globe's geometry at its
// pixels, and one golden image that guards a whole picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "png_pixels.hpp"
#include "scenario.hpp"

namespace orbigon::scenarios {
namespace {

constexpr std::uint32_t kLightGrey =
    0xAAAAAA;                                  // palette colour 7: outline, prime meridian, equator
constexpr std::uint32_t kDarkGrey = 0x555555;  // palette colour 8: the rest of the graticule

// Whether a pixel within one pixel of (x, y) has `colour`.
bool NearColour(const Pixels& p, int x, int y, std::uint32_t colour) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (p.At(x + dx, y + dy) == colour) return true;
    }
  }
  return false;
}

Pixels FinishedPicture(const std::string& zoom, const std::string& viewpoint) {
  Scenario scenario;
  scenario.WithFile("EMPTY.DAT", kNoSatellites);
  SelectionAnswers answers;
  answers.file = "empty.dat";
  answers.zoom = zoom;
  answers.viewpoint = viewpoint;
  const RunResult run = scenario.Run(answers.Keys() + " n\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  if (run.snapshots.size() < 3) return {};
  // The wait after the display loop, before the closing question and the end.
  return ReadPng(run.snapshots[run.snapshots.size() - 3].png);
}

TEST(Picture, SeenFromZeroZeroTheMeridianAndEquatorCrossAtTheCentre) {
  const Pixels p = FinishedPicture("2", "0\n0\n");
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 480);
  // The limb has a radius of 240 / zoom = 120 pixels around the centre (319.5, 239.5).
  for (int k = -100; k <= 100; k += 20) {
    EXPECT_TRUE(NearColour(p, 320, 240 + k, kLightGrey)) << "prime meridian at row " << 240 + k;
    EXPECT_TRUE(NearColour(p, 320 + k, 240, kLightGrey)) << "equator at column " << 320 + k;
  }
  for (auto [x, y] : {std::pair{440, 240}, {200, 240}, {320, 120}, {320, 360}}) {
    EXPECT_TRUE(NearColour(p, x, y, kLightGrey)) << "limb at " << x << "," << y;
  }
  // Nothing beyond the limb; the parallels of 30 degrees north and south in dark grey,
  // 120 sin 30 = 60 pixels above and below the equator.
  EXPECT_EQ(p.At(460, 240), 0u);
  EXPECT_EQ(p.At(320, 100), 0u);
  EXPECT_TRUE(NearColour(p, 350, 180, kDarkGrey));
  EXPECT_TRUE(NearColour(p, 350, 300, kDarkGrey));
}

// The pixels of a README picture that differ from a fresh headless run of `keysFile` on
// `elementsFile` (both in data/) with `arguments`; -1 if the run does not get there.
int PixelsDifferingFromGolden(const std::string& keysFile, const std::string& elementsFile,
                              const std::string& arguments, const std::string& golden) {
  Scenario scenario;
  scenario.WithWorldMap().WithDataFile(elementsFile).WithDataFile(keysFile);
  scenario.WithArguments(arguments);
  const std::string keys = [&] {
    std::ifstream in(std::string(ORBIGON_SOURCE_DIR) + "/data/" + keysFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  const RunResult run = scenario.Run(keys);
  // The script ends at the wait after the picture.
  EXPECT_EQ(run.exitStatus, 3) << run.standardError;
  if (run.snapshots.size() < 2) return -1;
  return PixelsDiffering(run.snapshots[run.snapshots.size() - 2].png,
                         std::string(ORBIGON_SOURCE_DIR) + "/docs/" + golden);
}

TEST(Picture, DemoSelectionDrawsTheReadmePictureExactly) {
  EXPECT_EQ(PixelsDifferingFromGolden("DEMO.KEYS", "FIVESAT.DAT", "", "demo.png"), 0)
      << "pixels differ from docs/demo.png (tools/make-demo-picture makes it)";
}

TEST(Picture, SunSelectionDrawsTheReadmeSunPictureExactly) {
  EXPECT_EQ(PixelsDifferingFromGolden("SUN.KEYS", "SUNLIT.DAT", "--sun", "sun.png"), 0)
      << "pixels differ from docs/sun.png (tools/make-sun-picture makes it)";
}

}  // namespace
}  // namespace orbigon::scenarios
