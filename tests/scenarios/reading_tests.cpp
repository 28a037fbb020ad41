// The picture made readable: the legend of names, tracks joined by lines, the rings about
// the last positions. Pictures are checked against the positions of the --ephemeris file,
// projected here onto the screen from the view's own formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ephemeris_csv.hpp"
#include "png_pixels.hpp"
#include "scenario.hpp"

namespace orbigon::scenarios {
namespace {

constexpr const char* kIss =
    "ISS (ZARYA)\n"
    "1 25544U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991\n"
    "2 25544  51.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482\n";
// The same orbit 0.01 degree further along: about a kilometre behind, on the same pixels.
constexpr const char* kNauka =
    "ISS (NAUKA)\n"
    "1 49044U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9992\n"
    "2 49044  51.6439 211.2001 0007417  17.6667  85.6498 15.50103472202484\n";
constexpr const char* kPolar =
    "POLAR ORBITER WITH A LONGER NAME THAN FITS\n"
    "1 90001U 98067A   19343.69339541  .00001764  00000-0  38792-4 0  9991\n"
    "2 90001  97.6439 211.2001 0007417  17.6667  85.6398 15.50103472202482\n";

constexpr std::uint32_t kYellow = 0xFFFF55, kLightGreen = 0x55FF55, kLightRed = 0xFF5555;

SelectionAnswers Stations() {
  SelectionAnswers answers;
  answers.date = "12,9,2019";
  answers.time = "17,0,0";
  answers.final = "180";
  answers.step = "2";
  answers.zoom = "1.5";
  answers.file = "stations.tle";
  answers.viewpoint = "35\n330\n";
  return answers;
}

struct PictureRun {
  RunResult run;
  Pixels picture;  // the finished picture, at the wait for its key
  std::vector<EphemerisRow> rows;
};

PictureRun RunStations(const std::string& tle, const std::string& arguments,
                       const SelectionAnswers& answers = Stations()) {
  Scenario scenario;
  scenario.WithFile("STATIONS.TLE", tle).WithArguments("--ephemeris eph.csv " + arguments);
  PictureRun result{scenario.Run(answers.Keys()), {}, {}};
  EXPECT_EQ(result.run.exitStatus, 3) << result.run.standardError;
  if (result.run.snapshots.size() >= 2) {
    result.picture = ReadPng(result.run.snapshots[result.run.snapshots.size() - 2].png);
  }
  result.rows = ReadEphemeris(result.run.directory / "eph.csv");
  return result;
}

// Where the view puts an Earth-fixed point (Earth radii), in pixels: the view matrix of
// latitude phi and east longitude lambda, the window of +-a z across and +-z up.
struct Projection {
  double latitude_deg, longitude_deg, zoom, aspect = 4.0 / 3.0;

  std::pair<double, double> Pixel(const double e[3]) const {
    const double phi = latitude_deg * M_PI / 180, lambda = longitude_deg * M_PI / 180;
    const double east = -std::sin(lambda) * e[0] + std::cos(lambda) * e[1];
    const double north = -std::sin(phi) * std::cos(lambda) * e[0] -
                         std::sin(phi) * std::sin(lambda) * e[1] + std::cos(phi) * e[2];
    return {(east + aspect * zoom) / (2 * aspect * zoom) * 639, (zoom - north) / (2 * zoom) * 479};
  }
};

// The drawn positions of satellite k, in pixels, one per displayed step (none when not
// drawn).
std::vector<std::optional<std::pair<double, double>>> Track(const std::vector<EphemerisRow>& rows,
                                                            int k, const Projection& view) {
  std::vector<std::optional<std::pair<double, double>>> track;
  for (const EphemerisRow& row : rows) {
    if (row.satellite != k) continue;
    track.push_back(row.drawn ? std::optional(view.Pixel(&row.values[6])) : std::nullopt);
  }
  return track;
}

double DistanceToSegment(double x, double y, std::pair<double, double> a,
                         std::pair<double, double> b) {
  const double dx = b.first - a.first, dy = b.second - a.second;
  const double length2 = dx * dx + dy * dy;
  double t = length2 == 0 ? 0 : ((x - a.first) * dx + (y - a.second) * dy) / length2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (a.first + t * dx), y - (a.second + t * dy));
}

// Outside the captions (top-left and top-right) and the legend rows at the bottom.
bool InOpenPicture(int x, int y, int legendRows) {
  if (y < 48 && (x < 160 || x >= 472)) return false;
  return y < 480 - 16 * legendRows;
}

TEST(Legend, NamesInTheirColoursBottomLeftWithTheSatelliteAPairFliesWith) {
  const PictureRun result = RunStations(std::string(kIss) + kNauka + kPolar, "");
  ASSERT_GE(result.run.snapshots.size(), 2u);
  const Snapshot& shown = result.run.snapshots[result.run.snapshots.size() - 2];
  EXPECT_EQ(shown.Row(28), "ISS (ZARYA)");
  EXPECT_EQ(shown.Row(29), "ISS (NAUKA)  = with 1");
  EXPECT_EQ(shown.Row(30), "POLAR ORBITER WITH A LONGER NA");  // cut to 30 characters
  EXPECT_EQ(shown.Row(27), "");
  ASSERT_EQ(result.picture.width, 640);
  // Each row's glyphs are in its satellite's colour: the "I" of ISS and the "P" of POLAR.
  auto lit = [&](int row, std::uint32_t colour) {
    int count = 0;
    for (int y = 16 * (row - 1); y < 16 * row; ++y) {
      for (int x = 0; x < 8; ++x) count += result.picture.At(x, y) == colour;
    }
    return count;
  };
  EXPECT_GT(lit(28, kYellow), 10);
  EXPECT_GT(lit(29, kLightGreen), 10);
  EXPECT_GT(lit(30, kLightRed), 10);
  // The polar satellite flies alone, and the note is for the later of the pair only.
  EXPECT_EQ(shown.Row(30).find('='), std::string::npos);
}

TEST(Legend, APairApartForMostOfTheRunHasNoNote) {
  // Half a revolution apart: never on the same pixels.
  std::string apart = kNauka;
  apart.replace(apart.find("85.6498 15.50103472202484"), 25, "265.6398 15.5010347220248");
  // The line's checksum, made again.
  int sum = 0;
  const std::size_t line2 = apart.find("\n2 ") + 1;
  for (std::size_t i = line2; i < line2 + 68; ++i) {
    const char c = apart[i];
    sum += c >= '0' && c <= '9' ? c - '0' : c == '-';
  }
  apart[line2 + 68] = static_cast<char>('0' + sum % 10);
  const PictureRun result = RunStations(std::string(kIss) + apart, "");
  ASSERT_GE(result.run.snapshots.size(), 2u);
  const Snapshot& shown = result.run.snapshots[result.run.snapshots.size() - 2];
  EXPECT_EQ(shown.Row(29), "ISS (ZARYA)");
  EXPECT_EQ(shown.Row(30), "ISS (NAUKA)");
}

// Every pixel of the satellite's colour in the open picture lies on its track as the
// ephemeris gives it: on a segment between two drawn markers of successive steps with
// --lines, on a marker without; with --lines every such segment is drawn along its length;
// with --now a ring of radius 3 stands about the last marker.
TEST(Lines, TracksAreTheEphemerisPositionsJoinedWhenBothEndsAreDrawn) {
  const Projection view{35, 330, 1.5};
  for (const bool lines : {false, true}) {
    SCOPED_TRACE(lines ? "--lines --now" : "no option");
    const PictureRun result = RunStations(kIss, lines ? "--lines --now" : "");
    ASSERT_EQ(result.picture.width, 640);
    const auto track = Track(result.rows, 1, view);
    ASSERT_GT(track.size(), 80u);
    int segments = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (result.picture.At(x, y) != kYellow || !InOpenPicture(x, y, 1)) continue;
        double nearest = 1e9;
        for (std::size_t n = 0; n < track.size(); ++n) {
          if (!track[n]) continue;
          nearest = std::min(nearest, std::hypot(x - track[n]->first, y - track[n]->second));
          if (lines && n > 0 && track[n - 1]) {
            nearest = std::min(nearest, DistanceToSegment(x, y, *track[n - 1], *track[n]));
          }
        }
        if (lines && track.back()) {
          const double fromLast = std::hypot(x - track.back()->first, y - track.back()->second);
          if (std::abs(fromLast - 3) < 1.2) continue;  // the ring
        }
        EXPECT_LT(nearest, 1.0) << "stray yellow pixel at " << x << "," << y;
      }
    }
    if (!lines) continue;
    // Each segment drawn along its length (later segments and markers may cross it, but
    // only in the satellite's own colour).
    for (std::size_t n = 1; n < track.size(); ++n) {
      if (!track[n] || !track[n - 1]) continue;
      ++segments;
      for (double t = 0; t <= 1; t += 0.05) {
        const double x = track[n - 1]->first + t * (track[n]->first - track[n - 1]->first);
        const double y = track[n - 1]->second + t * (track[n]->second - track[n - 1]->second);
        const int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
        if (!InOpenPicture(px, py, 1)) continue;
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) near |= result.picture.At(px + dx, py + dy) == kYellow;
        }
        EXPECT_TRUE(near) << "segment " << n << " missing near " << px << "," << py;
      }
    }
    EXPECT_GT(segments, 40);
    // The ring about the last marker.
    ASSERT_TRUE(track.back());
    const int cx = static_cast<int>(std::lround(track.back()->first));
    const int cy = static_cast<int>(std::lround(track.back()->second));
    for (const auto& [dx, dy] : {std::pair{3, 0}, {-3, 0}, {0, 3}, {0, -3}, {2, 2}, {-2, -2}}) {
      EXPECT_EQ(result.picture.At(cx + dx, cy + dy), kYellow) << "ring at " << dx << "," << dy;
    }
  }
}

}  // namespace
}  // namespace orbigon::scenarios
