#include "orbit/topocentric.hpp"

#include <cmath>

#include "common/constants.hpp"

namespace orbigon::orbit {
namespace {

using Vector = std::array<double, 3>;

double Dot(const Vector& a, const Vector& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vector Minus(const Vector& a, const Vector& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

}  // namespace

HorizonFrame MakeHorizonFrame(const GeodeticPosition& place) {
  const double sinLat = std::sin(place.latitude_rad), cosLat = std::cos(place.latitude_rad);
  const double sinLon = std::sin(place.longitude_rad), cosLon = std::cos(place.longitude_rad);
  return {GeodeticToEarthFixed(place),
          {-sinLon, cosLon, 0},
          {-sinLat * cosLon, -sinLat * sinLon, cosLat},
          {cosLat * cosLon, cosLat * sinLon, sinLat}};
}

LookAngles Look(const HorizonFrame& frame, const Vector& position_km, const Vector& velocity_km_s) {
  const Vector rho = Minus(position_km, frame.origin_km);
  const double e = Dot(rho, frame.east), n = Dot(rho, frame.north), u = Dot(rho, frame.up);
  double azimuth = std::atan2(e, n);
  if (azimuth < 0) azimuth += kFullTurn;
  if (azimuth >= kFullTurn) azimuth = 0;
  const double range = std::sqrt(Dot(rho, rho));
  return {azimuth, std::atan2(u, std::hypot(e, n)), range,
          range > 0 ? Dot(rho, velocity_km_s) / range : 0};
}

double Elevation(const HorizonFrame& frame, const Vector& position_km) {
  const Vector rho = Minus(position_km, frame.origin_km);
  return std::atan2(Dot(rho, frame.up), std::hypot(Dot(rho, frame.east), Dot(rho, frame.north)));
}

double ElevationRate(const HorizonFrame& frame, const Vector& position_km,
                     const Vector& velocity_km_s) {
  // With s = rho . up / |rho| = sin(elevation): ds/dt = (v . up |rho|^2 - (rho . up)(rho . v))
  // / |rho|^3, and d(elevation)/dt = ds/dt / cos(elevation).
  const Vector rho = Minus(position_km, frame.origin_km);
  const double r2 = Dot(rho, rho);
  const double u = Dot(rho, frame.up);
  const double horizontal2 = r2 - u * u;
  if (!(horizontal2 > 0)) return 0;  // straight overhead (or underfoot): no horizon direction
  const double r = std::sqrt(r2);
  const double ds = (Dot(velocity_km_s, frame.up) * r2 - u * Dot(rho, velocity_km_s)) / (r2 * r);
  return ds / (std::sqrt(horizontal2) / r);
}

}  // namespace orbigon::orbit
