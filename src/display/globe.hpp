// The wire globe: graticule templates, meridians and parallels every 30 degrees, the
// coastlines of the world map file, and the limb (the globe's outline circle).
//
// Far-side lines are left out by rules on the depth (view axis 1) of their points; a point
// is drawn at window position (view axis 2, view axis 3).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/matrix.hpp"
#include "platform/large_pages.hpp"
#include "platform/machine.hpp"

namespace orbigon::display {

struct GlobeColours {
  std::int16_t gridColour = 8;     // the other meridians and parallels, the world map
  std::int16_t outlineColour = 7;  // the limb, the prime meridian and the equator
};

inline constexpr int kMeridianPoints = 46;  // pole to pole in 4-degree steps
inline constexpr int kParallelPoints = 91;  // once around, closed, in 4-degree steps
inline constexpr double kTemplateStep_rad = 0.06981317007977318;  // 4 degrees

struct GlobeTemplates {
  // Column c: (sin a, 0, cos a), a = 4 (c - 1) degrees of colatitude: the meridian of
  // longitude 0 from the north pole to the south pole.
  PointSet<kMeridianPoints> meridian;
  // Column c: (sin a, cos a, 1): the unit circle from (0, 1) through (1, 0), closed; the
  // row of ones carries the parallel's height once scaled.
  PointSet<kParallelPoints> parallel;
};

// Both templates; built once at start-up and only read afterwards.
GlobeTemplates BuildTemplates();

// The meridian of east longitude `longitude_rad`, in Earth-fixed coordinates.
void MeridianPoints(double longitude_rad, const PointSet<kMeridianPoints>& meridianTemplate,
                    PointSet<kMeridianPoints>& points);

// The parallel of latitude `latitude_rad`, in Earth-fixed coordinates: it starts at
// 90 degrees east and runs westward once around the globe.
void ParallelPoints(double latitude_rad, const PointSet<kParallelPoints>& parallelTemplate,
                    PointSet<kParallelPoints>& points);

// Draws columns first .. last of `points` (view coordinates) as a polyline. A segment is
// drawn when its later end faces the viewer (depth >= 0), whatever its earlier end does.
// Only columns inside the point set are visited; the polyline then starts at the first
// of them.
template <int Points>
void DrawFrontPolyline(platform::Machine& machine, std::int16_t first, std::int16_t last,
                       const PointSet<Points>& points, std::int16_t colour) {
  const int begin = first > 1 ? first : 1;
  const int end = last < Points ? last : Points;
  for (int k = begin; k <= end; ++k) {
    if (k > begin && points(1, k) >= 0.0) {
      machine.raster().Line(static_cast<float>(points(2, k - 1)),
                            static_cast<float>(points(3, k - 1)), static_cast<float>(points(2, k)),
                            static_cast<float>(points(3, k)), colour);
    }
  }
}

// The 12 meridians (every 30 degrees from 0) and those of the 7 parallels (every 30
// degrees from -90) that lie within 90 degrees of `viewLatitude` (degrees). The prime
// meridian and the equator are in the outline colour, the rest in the grid colour.
void DrawGraticule(platform::Machine& machine, const GlobeTemplates& templates,
                   const ViewMatrix& view, double viewLatitude, const GlobeColours& colours);

inline constexpr const char* kWorldMapFile = "XYZMAP.DAT";

// Reads the world map (`file`, by default "XYZMAP.DAT" in the current directory) and
// draws its polylines in the grid colour. A segment is drawn when both its ends face the viewer, or
// both lie on or outside the limb in the picture. The file is streamed; nothing of it is kept. A
// missing or short file, or a malformed index, ends the program with the platform's message.
//
// With `keep`, the points read are also kept there, so that the same map can be drawn
// again (from another viewpoint) without reading the file; a map of more than
// kMaxKeptMapPoints points is not kept (memory stays flat with any map), only marked so.
inline constexpr std::size_t kMaxKeptMapPoints = 65536;  // 1.5 MB; data/XYZMAP.DAT has 60365
struct WorldMap {
  // Every polyline's points, one after another, at full precision, so that a redraw gives
  // the bits of the first drawing; in huge pages, which the first drawing maps at a few
  // faults instead of one every 170 points.
  std::vector<std::array<double, 3>, platform::LargePageAllocator<std::array<double, 3>>> points;
  std::vector<std::size_t> ends;  // where each polyline's points end
  bool tooLarge = false;          // more points than are kept
};
void DrawWorldMap(platform::Machine& machine, const ViewMatrix& view, const GlobeColours& colours,
                  const std::string& file = kWorldMapFile, WorldMap* keep = nullptr);
// The kept map, drawn as DrawWorldMap draws the file.
void DrawWorldMap(platform::Machine& machine, const ViewMatrix& view, const GlobeColours& colours,
                  const WorldMap& map);

// The outline circle of radius 1 about the window's origin, in the outline colour: 360
// one-degree segments clockwise from the top.
void DrawLimb(platform::Machine& machine, const GlobeColours& colours);

}  // namespace orbigon::display
