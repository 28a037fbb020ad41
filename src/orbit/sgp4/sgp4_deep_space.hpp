// The deep-space part of SGP4 (SDP4): lunar and solar perturbations of orbits with periods
// of 225 minutes or more, and the tesseral resonances of 24- and 12-hour orbits. Used by
// sgp4.cpp only; see sgp4.hpp for the papers.
#pragma once

#include <cmath>

#include "orbit/sgp4/sgp4.hpp"

namespace orbigon::orbit::sdp4 {

// sqrt(mu / Re^3) in 1/min: the mean motion of a circular orbit of one Earth radius, the
// theory's unit of mean motion (the papers' k_e).
inline double UnitMeanMotion() {
  return 60.0 / std::sqrt(wgs72::kEarthRadius * wgs72::kEarthRadius * wgs72::kEarthRadius /
                          wgs72::kGravParameter);
}

// The epoch elements and gravity rates the deep-space initialisation starts from.
struct DeepSpaceEpoch {
  double daysSince1950 = 0;  // epoch, days from 1949 December 31 0 h UT
  double siderealTime = 0;   // rad, Greenwich mean, at the epoch
  double eccentricity = 0;
  double inclination = 0;
  double rightAscension = 0;
  double argumentOfPerigee = 0;
  double meanAnomaly = 0;
  double meanMotion = 0;  // rad/min, un-Kozai'd
  double meanAnomalyRate = 0;
  double perigeeRate = 0;
  double nodeRate = 0;
};

DeepSpaceTerms InitializeDeepSpace(const DeepSpaceEpoch& epoch);

// Mean elements on their way through the theory (radians, rad/min).
struct MeanElementsAt {
  double eccentricity;
  double inclination;
  double rightAscension;
  double argumentOfPerigee;
  double meanAnomaly;
  double meanMotion;
};

// Adds the lunar-solar secular rates over `minutes` to `elements` (which carry the gravity
// and drag secular terms already) and, for a resonant orbit, replaces the mean motion and
// mean anomaly by those of the resonance integration: from the epoch when `steps` is null,
// else continued from and kept in `steps`.
MeanElementsAt ApplyDeepSpaceSecular(const Sgp4Model& model, MeanElementsAt elements,
                                     double minutes, ResonanceSteps* steps);

// The sine and cosine of one angle, each taken once for all its uses.
struct SineCosine {
  double sin;
  double cos;
};

// Adds the lunar-solar long-period terms at `minutes` to the eccentricity, inclination,
// node, perigee and mean anomaly; the Lyddane form for inclinations under 0.2 rad.
// `inclination` is set to the sine and cosine of the new inclination.
MeanElementsAt ApplyLunarSolarPeriodics(const LunarSolarPeriodics& periodics,
                                        MeanElementsAt elements, double minutes,
                                        SineCosine& inclination);

}  // namespace orbigon::orbit::sdp4
