// The satellites of one selection: colours, epoch elements and current states.
#pragma once

#include <array>
#include <cstdint>

#include "orbit/state_vector.hpp"

namespace orbigon::orbit {

// Classical orbital elements at the epoch: km, dimensionless, and radians.
struct ElementSet {
  double semimajorAxis;      // a, km
  double eccentricity;       // e
  double inclination;        // i, rad
  double argumentOfPerigee;  // omega, rad, from the ascending node in the orbit plane
  double rightAscension;     // Omega, rad, of the ascending node from the inertial x axis
  double trueAnomaly;        // nu, rad, at the epoch
};

inline constexpr int MaxSatellites = 5;

struct SatelliteRecord {
  std::int16_t colour = 0;  // palette index, as read from the elements file
  ElementSet elements{};
  StateVector state{};  // epoch state, then the state at the last display step reached
};

// Entries 1 to `count` are meaningful; a new selection overwrites them and leaves the
// entries above its count as they were.
struct SatelliteTable {
  std::int16_t count = 0;
  std::array<SatelliteRecord, MaxSatellites> records{};

  // Entry k of the file, k from 1 to MaxSatellites; throws std::out_of_range otherwise.
  SatelliteRecord& record(int k) { return records.at(static_cast<std::size_t>(k - 1)); }
  const SatelliteRecord& record(int k) const { return records.at(static_cast<std::size_t>(k - 1)); }
};

}  // namespace orbigon::orbit
