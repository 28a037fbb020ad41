// Where a satellite stands in an observer's sky: the local horizon frame of a place on the
// WGS84 ellipsoid, and the azimuth, elevation, range and range rate seen from it.
#pragma once

#include <array>

#include "orbit/geodetic.hpp"

namespace orbigon::orbit {

// The observer's horizon frame in Earth-fixed km: its origin, and unit vectors toward
// the east, the north and up along the ellipsoid's normal (the geodetic zenith).
struct HorizonFrame {
  std::array<double, 3> origin_km;
  std::array<double, 3> east, north, up;
};

// The frame at `place`: east = (-sin lon, cos lon, 0), north = (-sin lat cos lon,
// -sin lat sin lon, cos lat), up = (cos lat cos lon, cos lat sin lon, sin lat).
HorizonFrame MakeHorizonFrame(const GeodeticPosition& place);

// The look angles of a target: azimuth from north through east in [0, 2 pi), elevation
// above the geometric horizon (no refraction) in [-pi/2, pi/2], range in km and its rate in
// km/s (positive when the target recedes).
struct LookAngles {
  double azimuth_rad;
  double elevation_rad;
  double range_km;
  double rangeRate_km_s;
};

// The look angles of a target at the Earth-fixed `position_km`, moving at the Earth-fixed
// `velocity_km_s` (its velocity relative to the turning Earth): with rho the vector from
// the observer to the target, azimuth = atan2(rho . east, rho . north), elevation =
// atan2(rho . up, sqrt((rho . east)^2 + (rho . north)^2)), range = |rho|, range rate =
// rho . v / |rho|.
LookAngles Look(const HorizonFrame& frame, const std::array<double, 3>& position_km,
                const std::array<double, 3>& velocity_km_s);

// The elevation alone (radians), as Look gives it.
double Elevation(const HorizonFrame& frame, const std::array<double, 3>& position_km);

// The rate of the elevation (rad/s) of a target at `position_km` moving at `velocity_km_s`
// (both Earth-fixed): d/dt of asin(rho . up / |rho|).
double ElevationRate(const HorizonFrame& frame, const std::array<double, 3>& position_km,
                     const std::array<double, 3>& velocity_km_s);

}  // namespace orbigon::orbit
