// Classical orbital elements to the inertial position and velocity at the epoch.
#pragma once

#include <optional>

#include "orbit/satellite_table.hpp"
#include "orbit/state_vector.hpp"

namespace orbigon::orbit {

// Position (km) and velocity (km/s) of the satellite whose elements at the epoch are
// `elements`, in the inertial frame, with EarthGravParameter as mu. The true anomaly is
// given, so no Kepler equation is solved. Elliptic, circular and hyperbolic (a < 0,
// e > 1) orbits convert by the same formulas.
//
// std::nullopt when the elements describe no orbit: a semilatus rectum
// p = (1 - e^2) a that is not positive (e = 1, e > 1 with a > 0, a <= 0 with e < 1), a
// true anomaly at or beyond a hyperbola's asymptote (1 + e cos(nu) <= 0), or any input
// that makes a component non-finite.
std::optional<StateVector> ElementsToState(const ElementSet& elements);

}  // namespace orbigon::orbit
