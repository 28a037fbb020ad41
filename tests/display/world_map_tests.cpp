#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "display/globe.hpp"
#include "display/view.hpp"
#include "fake_host.hpp"
#include "frame_probe.hpp"
#include "platform/program_end.hpp"
#include "support/temporary_directory.hpp"

namespace orbigon::display {
namespace {

namespace fs = std::filesystem;
using testing::ColourNear;
using testing::FakeHost;
using testing::Window;

constexpr double kDeg = 0.017453292519943295;

// Runs in a fresh directory of its own, as the world map is read from the current one.
class InDirectory {
 public:
  explicit InDirectory(const fs::path& directory) : previous_(fs::current_path()) {
    fs::current_path(directory);
  }
  ~InDirectory() { fs::current_path(previous_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  fs::path previous_;
};

std::string UnitPoint(double latitude, double longitude) {
  std::ostringstream text;
  text.precision(17);
  const double phi = latitude * kDeg;
  const double lambda = longitude * kDeg;
  text << std::cos(phi) * std::cos(lambda) << ',' << std::cos(phi) * std::sin(lambda) << ','
       << std::sin(phi) << '\n';
  return text.str();
}

class WorldMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine.ShowGraphicsScreen();
    machine.raster().SetWindow(-4.0f / 3.0f, -1.0f, 4.0f / 3.0f, 1.0f);
  }
  void WriteMap(const std::string& contents) {
    std::ofstream(directory_ / "XYZMAP.DAT", std::ios::binary) << contents;
  }
  // Draws the map seen from latitude 0, longitude 0 (the identity view).
  void Draw(const ViewMatrix& view = MakeViewMatrix(0, 0)) {
    InDirectory here(directory_);
    DrawWorldMap(machine, view, colours);
  }
  // Drawing must end the program with `message`; each call uses a fresh machine so that
  // earlier messages do not count.
  void ExpectFatal(const std::string& message) {
    FakeHost freshHost;
    platform::Machine fresh{freshHost};
    fresh.ShowGraphicsScreen();
    bool ended = false;
    {
      InDirectory here(directory_);
      try {
        DrawWorldMap(fresh, MakeViewMatrix(0, 0), colours);
      } catch (const platform::ProgramEnd& end) {
        ended = true;
        EXPECT_EQ(end.status, platform::kExitFatal);
      }
    }
    EXPECT_TRUE(ended) << "DrawWorldMap returned";
    EXPECT_TRUE(testing::ScreenShows(fresh, message)) << message;
  }

  FakeHost host;
  platform::Machine machine{host};
  GlobeColours colours;
  Window window{-4.0 / 3.0, -1.0, 4.0 / 3.0, 1.0};

 private:
  orbigon::testing::TemporaryDirectory folder_{"orbigon-world-map"};
  const fs::path& directory_ = folder_.path();
};

TEST_F(WorldMapTest, JoinsThePointsOfEachPolylineOnTheNearSide) {
  // An arc along latitude 20 from 20 W to 20 E, then a separate one along 40 S; the arcs
  // are never joined to each other.
  std::string map = "1,5\n";
  for (double longitude : {-20.0, -10.0, 0.0, 10.0, 20.0}) map += UnitPoint(20, longitude);
  map += "7,9\n";
  for (double longitude : {-20.0, 0.0, 20.0}) map += UnitPoint(-40, longitude);
  WriteMap(map);
  Draw();

  const double y20 = std::sin(20 * kDeg);
  for (double longitude : {-15.0, -5.0, 5.0, 15.0}) {
    EXPECT_TRUE(ColourNear(machine, window, std::cos(20 * kDeg) * std::sin(longitude * kDeg), y20,
                           colours.gridColour))
        << longitude;
  }
  EXPECT_TRUE(ColourNear(machine, window, 0.0, std::sin(-40 * kDeg), colours.gridColour));
  // Between the last point of the first arc and the first of the second: nothing.
  const double xEnd = std::cos(20 * kDeg) * std::sin(20 * kDeg);
  const double xStart = std::cos(40 * kDeg) * std::sin(-20 * kDeg);
  EXPECT_FALSE(ColourNear(machine, window, (xEnd + xStart) / 2, (y20 + std::sin(-40 * kDeg)) / 2,
                          colours.gridColour, 2));
  EXPECT_EQ(testing::CountLit(machine), testing::CountColour(machine, colours.gridColour));
}

TEST_F(WorldMapTest, DrawsNothingForEmptyBehindOrSinglePointPolylines) {
  struct Case {
    std::string name, map;
  };
  const Case cases[] = {
      {"headers only, first > last", "5,4\n1,0\n32767,-32768\n"},
      {"behind the globe", "1,3\n" + UnitPoint(10, 150) + UnitPoint(20, 170) + UnitPoint(0, 200)},
      {"single points", "1,1\n" + UnitPoint(10, 10) + "3,3\n" + UnitPoint(-10, 20)},
      {"empty file", ""},
      {"only line ends", "\n\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteMap(c.map);
    Draw();
    EXPECT_EQ(testing::CountLit(machine), 0);
  }
}

TEST_F(WorldMapTest, ASegmentIsDrawnWhenBothEndsFaceTheViewerOrBothLieOffTheDisc) {
  // Along the equator from 50 E to 130 E: 50-70 and 70-89 face the viewer, 89-91 and
  // 91-130 do not, and all but the limb points lie within the disc.
  WriteMap("1,5\n" + UnitPoint(0, 50) + UnitPoint(0, 70) + UnitPoint(0, 89) + UnitPoint(0, 91) +
           UnitPoint(0, 130) +
           // Behind the globe but outside the disc in the picture: drawn.
           "1,2\n-0.5,1.2,0.5\n-0.5,1.25,-0.5\n"
           // Behind, from outside the disc to inside it: not drawn.
           "1,2\n-0.5,-1.2,0.5\n-0.5,-0.6,0.3\n");
  Draw();
  EXPECT_TRUE(ColourNear(machine, window, std::sin(60 * kDeg), 0.0, colours.gridColour));
  EXPECT_TRUE(ColourNear(machine, window, std::sin(80 * kDeg), 0.0, colours.gridColour));
  // The 91-130 segment runs back from the limb to x = sin 130 = 0.766, within the disc.
  EXPECT_FALSE(ColourNear(machine, window, 0.7, 0.0, colours.gridColour, 0));
  EXPECT_TRUE(ColourNear(machine, window, 1.225, 0.0, colours.gridColour));
  EXPECT_FALSE(ColourNear(machine, window, -0.9, 0.4, colours.gridColour, 2));
}

TEST_F(WorldMapTest, ItemsMaySpreadOverLinesAnyHow) {
  WriteMap("1,\n2,0.5,0.5,0.70710678\n0.5,\n-0.5,0.70710678\n");
  Draw();
  EXPECT_TRUE(ColourNear(machine, window, 0.0, 0.70710678, colours.gridColour));
}

TEST_F(WorldMapTest, BadFilesEndTheProgramWithThePlatformMessage) {
  struct Case {
    std::string name, map, message;
  };
  const Case cases[] = {
      {"a polyline cut short", "1,3\n" + UnitPoint(0, 0) + UnitPoint(0, 5),
       "Input past end of file"},
      {"a header without its last index", "1,2\n" + UnitPoint(0, 0) + UnitPoint(0, 5) + "1\n",
       "Input past end of file"},
      {"a point cut short", "1,1\n0.5,0.5\n", "Input past end of file"},
      {"a huge count on a short file", "-32768,32767\n" + UnitPoint(0, 0),
       "Input past end of file"},
      {"an index beyond 16 bits", "1,40000\n" + UnitPoint(0, 0), "Overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteMap(c.map);
    ExpectFatal(c.message);
  }
}

TEST_F(WorldMapTest, AMissingFileEndsTheProgram) {
  ExpectFatal("File not found");
}

// The map file that ships with the program.
const fs::path kShippedMapDirectory = fs::path(ORBIGON_SOURCE_DIR) / "data";

TEST(ShippedWorldMap, HoldsPolylinesOfUnitVectors) {
  std::ifstream file(kShippedMapDirectory / "XYZMAP.DAT");
  ASSERT_TRUE(file) << "data/XYZMAP.DAT is missing";
  std::string line;
  int polylines = 0;
  long points = 0;
  double worstNorm = 0.0;
  while (std::getline(file, line)) {
    int first = 0;
    int last = 0;
    char comma = 0;
    std::istringstream header(line);
    ASSERT_TRUE(header >> first >> comma >> last && comma == ',') << "header: " << line;
    ASSERT_EQ(first, 1);
    ASSERT_GE(last, 2) << "polyline " << polylines + 1;
    ASSERT_LE(last, 32767) << "polyline " << polylines + 1;
    ++polylines;
    for (int k = first; k <= last; ++k) {
      ASSERT_TRUE(std::getline(file, line)) << "polyline " << polylines << " cut short";
      double x = 0, y = 0, z = 0;
      char c1 = 0, c2 = 0;
      std::istringstream point(line);
      ASSERT_TRUE(point >> x >> c1 >> y >> c2 >> z && c1 == ',' && c2 == ',') << line;
      worstNorm = std::max(worstNorm, std::fabs(std::sqrt(x * x + y * y + z * z) - 1.0));
      // Natural Earth's cut lines are not coastline: no point at the south pole.
      ASSERT_GT(z, -0.99999) << line;
      ++points;
    }
  }
  EXPECT_GT(polylines, 1000);
  EXPECT_GT(points, 50000);
  EXPECT_LT(worstNorm, 2e-6);  // six decimals
}

TEST(ShippedWorldMap, OutlinesWellKnownCoasts) {
  FakeHost host;
  platform::Machine machine{host};
  machine.ShowGraphicsScreen();
  machine.raster().SetWindow(-4.0f / 3.0f, -1.0f, 4.0f / 3.0f, 1.0f);
  const Window window{-4.0 / 3.0, -1.0, 4.0 / 3.0, 1.0};
  const GlobeColours colours;
  {
    InDirectory here(kShippedMapDirectory);
    DrawWorldMap(machine, MakeViewMatrix(0, 0), colours);
  }
  auto near = [&](double latitude, double longitude, int tolerance) {
    const double phi = latitude * kDeg;
    const double lambda = longitude * kDeg;
    return ColourNear(machine, window, std::cos(phi) * std::sin(lambda), std::sin(phi),
                      colours.gridColour, tolerance);
  };
  // One pixel is about 27 km here.
  EXPECT_TRUE(near(-34.357, 18.474, 2)) << "Cape of Good Hope";
  EXPECT_TRUE(near(38.781, -9.500, 2)) << "Cabo da Roca";
  EXPECT_TRUE(near(14.725, -17.530, 2)) << "Cap-Vert";
  EXPECT_TRUE(near(11.830, 51.280, 2)) << "Cape Guardafui";
  EXPECT_TRUE(near(57.740, 10.600, 2)) << "Skagen";
  EXPECT_FALSE(near(23.0, 10.0, 8)) << "Sahara";
  EXPECT_FALSE(near(-25.0, -20.0, 8)) << "South Atlantic";
}

}  // namespace
}  // namespace orbigon::display
