// The tesseral resonances of the deep-space theory: orbits of about one revolution a day
// (24 h, synchronous) and eccentric ones of about two (12 h, Molniya-type), whose mean
// motion and resonant longitude are integrated from the epoch. Used by the deep-space
// part of SGP4 only.
#pragma once

#include "orbit/sgp4/sgp4_deep_space.hpp"

namespace orbigon::orbit::sdp4 {

// Earth's rotation, rad/min.
inline constexpr double kEarthRotationPerMinute = 4.37526908801129966e-3;

// Sets the resonance of `terms` (whose lunar-solar secular rates are set already), its
// coefficients, the resonant longitude at the epoch and its rate.
void InitializeResonance(DeepSpaceTerms& terms, const DeepSpaceEpoch& epoch);

struct ResonantMotion {
  double meanMotion;  // rad/min
  double longitude;   // the resonant longitude, rad
};

// The mean motion and resonant longitude `minutes` from the epoch of a resonant orbit,
// integrated from the epoch in fixed steps at every call; NaN for a time that is not finite.
ResonantMotion IntegrateResonance(const Sgp4Model& model, double minutes);

// The same, continued from the nearest whole step at or before `minutes` that `steps` keep
// on its side of the epoch, and the steps passed kept there.
ResonantMotion IntegrateResonance(const Sgp4Model& model, double minutes, ResonanceSteps& steps);

}  // namespace orbigon::orbit::sdp4
