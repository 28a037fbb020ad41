#include "display/globe.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/constants.hpp"
#include "display/view_point.hpp"
#include "platform/sequential_file.hpp"

namespace orbigon::display {

GlobeTemplates BuildTemplates() {
  GlobeTemplates templates;
  for (int i = 0; i < kMeridianPoints; ++i) {
    const double a = i * kTemplateStep_rad;
    templates.meridian(1, i + 1) = std::sin(a);
    templates.meridian(2, i + 1) = 0.0;
    templates.meridian(3, i + 1) = std::cos(a);
  }
  for (int i = 0; i < kParallelPoints; ++i) {
    const double a = i * kTemplateStep_rad;
    templates.parallel(1, i + 1) = std::sin(a);
    templates.parallel(2, i + 1) = std::cos(a);
    templates.parallel(3, i + 1) = 1.0;
  }
  return templates;
}

void MeridianPoints(double longitude_rad, const PointSet<kMeridianPoints>& meridianTemplate,
                    PointSet<kMeridianPoints>& points) {
  ViewMatrix rotation;
  PlaneRotation(1, 2, longitude_rad, rotation);
  MatrixProduct(rotation, meridianTemplate, points, 3, 3, kMeridianPoints);
}

void ParallelPoints(double latitude_rad, const PointSet<kParallelPoints>& parallelTemplate,
                    PointSet<kParallelPoints>& points) {
  ViewMatrix scale;
  SetIdentity(3, scale);
  scale(1, 1) = std::cos(latitude_rad);
  scale(2, 2) = std::cos(latitude_rad);
  scale(3, 3) = std::sin(latitude_rad);
  MatrixProduct(scale, parallelTemplate, points, 3, 3, kParallelPoints);
}

void DrawGraticule(platform::Machine& machine, const GlobeTemplates& templates,
                   const ViewMatrix& view, double viewLatitude, const GlobeColours& colours) {
  PointSet<kMeridianPoints> meridian;
  PointSet<kMeridianPoints> meridianView;
  for (int longitude_deg = 0; longitude_deg <= 330; longitude_deg += 30) {
    MeridianPoints(longitude_deg * kRadiansPerDegree, templates.meridian, meridian);
    MatrixProduct(view, meridian, meridianView, 3, 3, kMeridianPoints);
    DrawFrontPolyline(machine, 1, kMeridianPoints, meridianView,
                      longitude_deg == 0 ? colours.outlineColour : colours.gridColour);
  }

  PointSet<kParallelPoints> parallel;
  PointSet<kParallelPoints> parallelView;
  for (int latitude_deg = -90; latitude_deg <= 90; latitude_deg += 30) {
    // Only parallels that can show any point on the near side.
    if (!(viewLatitude - 90.0 <= latitude_deg && latitude_deg <= viewLatitude + 90.0)) continue;
    ParallelPoints(latitude_deg * kRadiansPerDegree, templates.parallel, parallel);
    MatrixProduct(view, parallel, parallelView, 3, 3, kParallelPoints);
    DrawFrontPolyline(machine, 1, kParallelPoints, parallelView,
                      latitude_deg == 0 ? colours.outlineColour : colours.gridColour);
  }
}

namespace {

// One segment of a map polyline, from `previous` to `current` (view coordinates).
void DrawMapSegment(platform::Machine& machine, const ViewPoint& previous, const ViewPoint& current,
                    const GlobeColours& colours) {
  if (BothInFrontOrClearOfDisc(previous, current)) {
    machine.raster().Line(static_cast<float>(previous.east), static_cast<float>(previous.north),
                          static_cast<float>(current.east), static_cast<float>(current.north),
                          colours.gridColour);
  }
}

}  // namespace

void DrawWorldMap(platform::Machine& machine, const ViewMatrix& view, const GlobeColours& colours,
                  const WorldMap& map) {
  std::size_t begin = 0;
  for (const std::size_t end : map.ends) {
    ViewPoint previous;
    for (std::size_t j = begin; j < end; ++j) {
      const ViewPoint current = ToViewPoint(view, RealVector(map.points[j]));
      if (j > begin) DrawMapSegment(machine, previous, current, colours);
      previous = current;
    }
    begin = end;
  }
}

void DrawWorldMap(platform::Machine& machine, const ViewMatrix& view, const GlobeColours& colours,
                  const std::string& mapFile, WorldMap* keep) {
  if (keep != nullptr) *keep = WorldMap{};
  platform::SequentialFile file(machine, mapFile);
  if (keep != nullptr) {
    // Room for the points at once, as many as the file's size can hold at six bytes a
    // point ("0,0,0" and its line end) up to the most that are kept: a vector grown by
    // doubling would hold the buffers it outgrew beside the new one, half as much again
    // as the points themselves at the moment it grows.
    constexpr std::uintmax_t kShortestPoint_bytes = 6;
    keep->points.reserve(static_cast<std::size_t>(
        std::min<std::uintmax_t>(kMaxKeptMapPoints, file.Size() / kShortestPoint_bytes + 1)));
  }
  while (!file.AtEnd()) {
    // The indices only count the points and mark where a polyline begins. An int loop
    // counter keeps last = 32767 from overflowing; at most 65536 points follow a header.
    const int first = file.ReadInteger();
    const int last = file.ReadInteger();
    ViewPoint previous;
    for (int j = first; j <= last; ++j) {
      std::array<double, 3> xyz;
      file.ReadReals(xyz.data(), 3);
      const RealVector point(xyz);
      if (keep != nullptr && !keep->tooLarge) {
        if (keep->points.size() == kMaxKeptMapPoints) {
          *keep = WorldMap{};
          keep->tooLarge = true;
        } else {
          keep->points.push_back(point.values());
        }
      }
      const ViewPoint current = ToViewPoint(view, point);
      if (j > first) DrawMapSegment(machine, previous, current, colours);
      previous = current;
    }
    // A polyline without points draws nothing and is not kept: a map of headers alone
    // would otherwise grow the kept ends without bound.
    if (keep != nullptr && !keep->tooLarge &&
        keep->points.size() != (keep->ends.empty() ? 0 : keep->ends.back())) {
      keep->ends.push_back(keep->points.size());
    }
  }
  file.Close();
}

void DrawLimb(platform::Machine& machine, const GlobeColours& colours) {
  double previousX = 0.0;
  double previousY = 0.0;
  for (int a_deg = 0; a_deg <= 361; ++a_deg) {
    const double a = a_deg * kRadiansPerDegree;
    const double x = std::sin(a);
    const double y = std::cos(a);
    if (a_deg >= 2) {
      machine.raster().Line(static_cast<float>(x), static_cast<float>(y),
                            static_cast<float>(previousX), static_cast<float>(previousY),
                            colours.outlineColour);
    }
    previousX = x;
    previousY = y;
  }
}

}  // namespace orbigon::display
