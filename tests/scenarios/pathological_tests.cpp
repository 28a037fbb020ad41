// Legal but hard selections: each must finish in bounded time with sound results.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ephemeris_csv.hpp"
#include "scenario.hpp"

namespace orbigon::scenarios {
namespace {

// An elements file with one satellite of the given elements and a well-behaved second one.
std::string ElementsFile(const std::string& a, const std::string& e, const std::string& i,
                         const std::string& w, const std::string& raan, const std::string& nu) {
  std::ostringstream file;
  file << "aspect\n1.3333333333333333\ncount\n2\n";
  file << "colour\n12\na\n"
       << a << "\ne\n"
       << e << "\ni\n"
       << i << "\nw\n"
       << w << "\nraan\n"
       << raan << "\nnu\n"
       << nu << "\n";
  file << "colour\n14\na\n7000\ne\n0.001\ni\n51.6\nw\n0\nraan\n0\nnu\n0\n";
  return file.str();
}

std::string Keys(const std::string& final, const std::string& step, const std::string& zoom) {
  return " n\n1,1,2000\n0,0,0\n0\n" + final + "\n" + step + "\n" + zoom +
         "\nsat.dat\nn\n30\n20\n n\n";
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

struct HardOrbit {
  const char* name;
  const char* a;
  const char* e;
  const char* i;
  const char* w;
  const char* raan;
  const char* nu;
};

class HardOrbits : public ::testing::TestWithParam<HardOrbit> {};

void PrintTo(const HardOrbit& orbit, std::ostream* out) {
  *out << orbit.name;
}

TEST_P(HardOrbits, FinishWithFiniteStatesAndTheOtherSatelliteUnharmed) {
  const HardOrbit& o = GetParam();
  Scenario scenario;
  scenario.WithFile("SAT.DAT", ElementsFile(o.a, o.e, o.i, o.w, o.raan, o.nu));
  scenario.WithArguments("--ephemeris eph.csv");
  const auto start = std::chrono::steady_clock::now();
  const RunResult run = scenario.Run(Keys("1440", "10", "3"));
  const double elapsed = Seconds(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  RecordProperty("seconds", std::to_string(elapsed));
  const auto rows = ReadEphemeris(run.directory / "eph.csv");
  int steadyRows = 0;
  for (const EphemerisRow& row : rows) {
    for (double v : row.values) ASSERT_TRUE(std::isfinite(v)) << o.name << " t=" << row.time_s;
    steadyRows += row.satellite == 2;
  }
  // The well-behaved satellite has its epoch row and all 144 steps.
  EXPECT_EQ(steadyRows, 145);
}

INSTANTIATE_TEST_SUITE_P(
    Pathological, HardOrbits,
    ::testing::Values(
        HardOrbit{"ThroughTheEarthsCentre", "7000", "0.9999999", "30", "0", "0", "180"},
        HardOrbit{"Eccentricity0999", "7000", "0.999", "63.4", "270", "0", "0"},
        HardOrbit{"Hyperbolic", "-10000", "1.5", "20", "0", "0", "0"},
        HardOrbit{"AnglesFarBeyond360", "8000", "0.01", "1e6", "-7200.5", "3600000", "1e9"}),
    [](const ::testing::TestParamInfo<HardOrbit>& c) { return std::string(c.param.name); });

TEST(Pathological, OrbitThroughTheCentreIsDroppedWithANoteAndTheRestGoesOn) {
  Scenario scenario;
  scenario.WithFile("SAT.DAT", ElementsFile("7000", "0.9999999", "30", "0", "0", "180"));
  const RunResult run = scenario.Run(Keys("600", "10", "3"));
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_NE(run.standardError.find("satellite 1 cannot be propagated"), std::string::npos)
      << run.standardError;
}

TEST(Pathological, LongAndFineSpansFinish) {
  struct Span {
    const char* final;
    const char* step;
  };
  // A year in one-minute steps, and a day in steps of 0.001 minutes.
  for (const Span& span : {Span{"525600", "1"}, Span{"1440", "0.001"}}) {
    Scenario scenario;
    scenario.WithDataFile("FIVESAT.DAT");
    std::string keys = Keys(span.final, span.step, "8");
    keys.replace(keys.find("sat.dat"), 7, "fivesat.dat");
    const RunResult run = scenario.Run(keys);
    EXPECT_EQ(run.exitStatus, 0) << span.final << " by " << span.step << run.standardError;
  }
}

TEST(Pathological, HugeAndTinyZoomDrawOrRefuseClearly) {
  Scenario scenario;
  scenario.WithFile("SAT.DAT", ElementsFile("7000", "0", "0", "0", "0", "0"));
  for (const char* zoom : {"1e30", "1e-30"}) {
    const RunResult run = scenario.Run(Keys("60", "10", zoom));
    EXPECT_EQ(run.exitStatus, 0) << zoom << run.standardError;
  }
  // A zoom that single precision cannot hold is refused at its question (the dialogue
  // tests show that); one whose window width, aspect ratio times zoom, overflows single
  // precision cannot be drawn: a clear message.
  Scenario wide;
  wide.WithFile("SAT.DAT", "aspect\n1e30\ncount\n0\n");
  const RunResult run = wide.Run(Keys("60", "10", "1e30"));
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.standardError.find("Zoom factor out of range"), std::string::npos)
      << run.standardError;
}

long PeakChildMemory_kB() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

// Writes a world map of `polylines` polylines of `points` points each, streamed to the
// file so that the test itself stays small (a large test process would show in the
// children's peak memory through fork).
void WriteWorldMap(const std::filesystem::path& path, int polylines, int points) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  for (int p = 0; p < polylines; ++p) {
    std::fprintf(file, "1,%d\n", points);
    for (int k = 0; k < points; ++k) {
      const double lon = 0.001 * (p * points + k);
      const double lat = std::sin(0.37 * p + 0.01 * k);
      std::fprintf(file, "%.6f,%.6f,%.6f\n", std::cos(lat) * std::cos(lon),
                   std::cos(lat) * std::sin(lon), std::sin(lat));
    }
  }
  std::fclose(file);
}

TEST(Pathological, MemoryStaysFlatWithAMillionPointWorldMap) {
  const std::string keys = " y\n1,1,2000\n0,0,0\n0\n10\n10\n1\nsat.dat\nn\n30\n20\n n\n";
  const std::string elements = ElementsFile("7000", "0", "0", "0", "0", "0");
  Scenario small;
  small.WithFile("SAT.DAT", elements);
  WriteWorldMap(small.directory() / "XYZMAP.DAT", 10, 1000);
  ASSERT_EQ(small.Run(keys).exitStatus, 0);
  const long smallPeak = PeakChildMemory_kB();

  // A million points held in memory would take at least 24 MB, a million polylines'
  // ends 8 MB (a polyline of no points: a header alone).
  struct Large {
    int polylines;
    int points;
  };
  for (const Large& map : {Large{100, 10000}, Large{1000000, 0}}) {
    Scenario large;
    large.WithFile("SAT.DAT", elements);
    WriteWorldMap(large.directory() / "XYZMAP.DAT", map.polylines, map.points);
    const RunResult run = large.Run(keys);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const long largePeak = PeakChildMemory_kB();
    EXPECT_LT(largePeak - smallPeak, 4 * 1024)
        << map.polylines << " polylines of " << map.points << " points: " << smallPeak
        << " kB, then " << largePeak << " kB";
  }
}

}  // namespace
}  // namespace orbigon::scenarios
