#include "orbit/geodetic.hpp"

#include <cmath>
#include <numbers>

namespace orbigon::orbit {
namespace {

constexpr double kA = kWgs84EquatorialRadius_km;
constexpr double kF = kWgs84Flattening;
constexpr double kE2 = kF * (2 - kF);     // first eccentricity squared
constexpr double kB = kA * (1 - kF);      // polar radius
constexpr double kEp2 = kE2 / (1 - kE2);  // second eccentricity squared
constexpr int kBowringIterations = 4;     // each one gains about three orders

}  // namespace

std::array<double, 3> GeodeticToEarthFixed(const GeodeticPosition& place) {
  const double sinLat = std::sin(place.latitude_rad);
  const double cosLat = std::cos(place.latitude_rad);
  const double n = kA / std::sqrt(1 - kE2 * sinLat * sinLat);
  const double r = (n + place.height_km) * cosLat;
  return {r * std::cos(place.longitude_rad), r * std::sin(place.longitude_rad),
          (n * (1 - kE2) + place.height_km) * sinLat};
}

GeodeticPosition EarthFixedToGeodetic(const std::array<double, 3>& position_km) {
  const double x = position_km[0], y = position_km[1], z = position_km[2];
  const double p = std::hypot(x, y);
  GeodeticPosition place;
  place.longitude_rad = p == 0 ? 0 : std::atan2(y, x);
  if (p == 0 && z == 0) {
    place.height_km = -kA;
    return place;
  }
  // Bowring: tan lat = (z + e'^2 b sin^3 u) / (p - e^2 a cos^3 u), with the parametric
  // latitude u from tan u = (1 - f) tan lat.
  double u = std::atan2(z, (1 - kF) * p);
  double latitude = 0;
  for (int i = 0; i < kBowringIterations; ++i) {
    const double su = std::sin(u), cu = std::cos(u);
    latitude = std::atan2(z + kEp2 * kB * su * su * su, p - kE2 * kA * cu * cu * cu);
    u = std::atan2((1 - kF) * std::sin(latitude), std::cos(latitude));
  }
  if (p == 0) latitude = std::copysign(std::numbers::pi / 2, z);
  const double sinLat = std::sin(latitude);
  place.latitude_rad = latitude;
  place.height_km = p * std::cos(latitude) + z * sinLat - kA * std::sqrt(1 - kE2 * sinLat * sinLat);
  return place;
}

}  // namespace orbigon::orbit
