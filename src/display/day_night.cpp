#include "display/day_night.hpp"

#include <cmath>
#include <numbers>

#include "display/globe.hpp"

namespace orbigon::display {
namespace {

using Vector = std::array<double, 3>;

Vector Unit(const Vector& v) {
  const double length = std::hypot(v[0], v[1], v[2]);
  return {v[0] / length, v[1] / length, v[2] / length};
}

Vector Cross(const Vector& a, const Vector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The point `angle` along the circle of angular radius `radius` about the unit vector `pole`,
// (u, v) completing a right-handed set with it.
Vector OnCircle(const Vector& pole, const Vector& u, const Vector& v, double radius, double angle) {
  const double across = std::sin(radius);
  const double along = std::cos(radius);
  Vector p;
  for (int k = 0; k < 3; ++k) {
    p[k] = along * pole[k] + across * (std::cos(angle) * u[k] + std::sin(angle) * v[k]);
  }
  return p;
}

RealVector ToView(const ViewMatrix& view, const Vector& earthFixed) {
  RealVector w;
  MatrixTimesVector(view, RealVector(earthFixed), w, 3, 3);
  return w;
}

}  // namespace

void DrawDayNightLine(platform::Machine& machine, const ViewMatrix& view,
                      const std::array<double, 3>& towardSun) {
  const Vector subsolar = Unit(towardSun);
  // Any axis not along the Sun gives the circle's first direction; the pole is the safe one
  // except when the Sun stands over it.
  const Vector reference = std::abs(subsolar[2]) < 0.9 ? Vector{0, 0, 1} : Vector{1, 0, 0};
  const Vector u = Unit(Cross(reference, subsolar));
  const Vector v = Cross(subsolar, u);

  const int dots = static_cast<int>(std::lround(2 * std::numbers::pi / kDayNightDotStep_rad));
  for (int i = 0; i < dots; ++i) {
    const RealVector w =
        ToView(view, OnCircle(subsolar, u, v, std::numbers::pi / 2, i * kDayNightDotStep_rad));
    if (w(1) >= 0.0) {
      machine.raster().SetPoint(static_cast<float>(w(2)), static_cast<float>(w(3)),
                                kDayNightColour);
    }
  }

  const RealVector centre = ToView(view, subsolar);
  if (centre(1) < 0.0) return;
  machine.raster().SetPoint(static_cast<float>(centre(2)), static_cast<float>(centre(3)),
                            kDayNightColour);
  constexpr int kRingPoints = 25;  // 24 segments of 15 degrees, closed
  PointSet<kRingPoints> ring;
  for (int c = 1; c <= kRingPoints; ++c) {
    const RealVector w = ToView(view, OnCircle(subsolar, u, v, kSubsolarRingRadius_rad,
                                               (c - 1) * (2 * std::numbers::pi / 24)));
    for (int k = 1; k <= 3; ++k) ring(k, c) = w(k);
  }
  DrawFrontPolyline(machine, 1, kRingPoints, ring, kDayNightColour);
}

}  // namespace orbigon::display
