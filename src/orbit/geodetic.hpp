// Places on the WGS84 ellipsoid: geodetic latitude, longitude and height, and the
// Earth-fixed position in km that they name.
#pragma once

#include <array>

namespace orbigon::orbit {

// The WGS84 ellipsoid (NIMA TR8350.2): equatorial radius and flattening.
inline constexpr double kWgs84EquatorialRadius_km = 6378.137;
inline constexpr double kWgs84Flattening = 1 / 298.257223563;

// Geodetic latitude (north positive) and east longitude in radians, height above the
// ellipsoid in km.
struct GeodeticPosition {
  double latitude_rad = 0;
  double longitude_rad = 0;
  double height_km = 0;
};

// The Earth-fixed position (km; axis 1 toward latitude 0 / longitude 0, axis 3 north) of a
// geodetic place: with e^2 = f (2 - f) and N = a / sqrt(1 - e^2 sin^2 lat),
//   x = (N + h) cos lat cos lon, y = (N + h) cos lat sin lon, z = (N (1 - e^2) + h) sin lat.
std::array<double, 3> GeodeticToEarthFixed(const GeodeticPosition& place);

// The geodetic place of an Earth-fixed position (km), longitude in (-pi, pi]: B. R.
// Bowring's iteration on the latitude ("Transformation from spatial to geographical
// coordinates", Survey Review 23, 1976), started from the parametric latitude, then the
// height h = p cos lat + z sin lat - a sqrt(1 - e^2 sin^2 lat), which holds at the poles as
// well as at the equator. Good to well under a millimetre from 100 km below the surface
// out beyond the Moon. On the polar axis the latitude is +-90 degrees and the longitude 0;
// at the centre itself the latitude is 0 and the height -a.
GeodeticPosition EarthFixedToGeodetic(const std::array<double, 3>& position_km);

}  // namespace orbigon::orbit
