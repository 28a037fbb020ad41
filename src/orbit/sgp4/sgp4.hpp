// SGP4/SDP4: the analytical theory that turns a catalogue element set into a position and
// velocity in the TEME frame (true equator, mean equinox of the element set's epoch).
//
// Written from F. R. Hoots and R. L. Roehrich, "Models for Propagation of NORAD Element
// Sets", Spacetrack Report No. 3 (1980), with the corrections of D. A. Vallado, P.
// Crawford, R. Hujsak and T. S. Kelso, "Revisiting Spacetrack Report #3", AIAA 2006-6753:
// WGS72 constants, the 'improved' operation mode (sidereal time of the epoch from the
// IAU 1982 expression of the Julian date, no wrapping of the node in the Lyddane branch),
// the near-earth theory for periods under 225 minutes and the deep-space one (lunar and
// solar terms, 12- and 24-hour resonances) for the rest.
//
// Initialisation derives everything from the mean elements once; propagation is then a
// function of the model and the time. For the 12- and 24-hour resonances it integrates the
// resonant motion in fixed steps: from the epoch at every call, or continued from the whole
// steps a ResonanceSteps beside the model has kept, with the same bits either way.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "orbit/sgp4/mean_elements.hpp"

namespace orbigon::orbit {

// Why a set cannot be propagated to a given time; the numbers are those every SGP4
// reports. SubOrbital is kept for its number only: the revised theory dropped the epoch
// perigee check in favour of the decay check at every time, so it is never returned.
enum class Sgp4Error {
  None = 0,
  MeanElements = 1,           // mean eccentricity out of [-0.001, 1)
  MeanMotion = 2,             // mean motion not positive
  PerturbedEccentricity = 3,  // eccentricity with lunar-solar periodics out of [0, 1]
  SemilatusRectum = 4,        // semilatus rectum negative
  SubOrbital = 5,             // epoch elements below the surface
  Decayed = 6,                // radius under one Earth radius
};

// A short reason in words, e.g. "satellite has decayed".
const char* Describe(Sgp4Error error);

// WGS72, the gravity model of the element sets.
namespace wgs72 {
inline constexpr double kGravParameter = 398600.8;  // km^3/s^2
inline constexpr double kEarthRadius = 6378.135;    // km
inline constexpr double kJ2 = 0.001082616;
inline constexpr double kJ3 = -0.00000253881;
inline constexpr double kJ4 = -0.00000165597;
}  // namespace wgs72

// Lunar-solar periodic coefficients of the deep-space theory (per body: eccentricity,
// inclination, mean longitude, perigee and node terms) and the phase of each body's
// mean anomaly at the epoch.
struct LunarSolarPeriodics {
  struct Body {
    double e2 = 0, e3 = 0;
    double i2 = 0, i3 = 0;
    double l2 = 0, l3 = 0, l4 = 0;
    double gh2 = 0, gh3 = 0, gh4 = 0;
    double h2 = 0, h3 = 0;
    double meanAnomalyAtEpoch = 0;  // rad
  };
  Body sun;
  Body moon;
};

enum class Resonance { None, Synchronous, HalfDay };

// The resonance terms of geosynchronous (24 h) and Molniya-type (12 h) orbits, and the
// lunar-solar secular rates (rad/min) of every deep-space orbit.
struct DeepSpaceTerms {
  LunarSolarPeriodics periodics;
  double eccentricityRate = 0;
  double inclinationRate = 0;
  double meanAnomalyRate = 0;
  double perigeeRate = 0;
  double nodeRate = 0;

  Resonance resonance = Resonance::None;
  double siderealTimeAtEpoch = 0;  // rad, Greenwich mean
  double resonantLongitudeAtEpoch = 0;
  double longitudeRateOffset = 0;  // rate of the resonant longitude less the mean motion
  // Synchronous: the three terms of the 24 h resonance.
  std::array<double, 3> synchronous{};
  // Half-day: d2201 d2211 d3210 d3222 d4410 d4422 d5220 d5232 d5421 d5433.
  std::array<double, 10> halfDay{};
};

// Everything initialisation derives from one element set. Angles in radians, times in
// minutes, lengths in Earth radii, mean motion in rad/min.
struct Sgp4Model {
  Sgp4Error initError = Sgp4Error::None;
  Sgp4Error error() const { return initError; }

  // The set's epoch, as in MeanElements.
  double epochJd = 0;
  double epochJdFraction = 0;

  // Epoch elements; the mean motion is the one recovered from the Kozai value of the set.
  double inclination = 0;
  double rightAscension = 0;
  double eccentricity = 0;
  double argumentOfPerigee = 0;
  double meanAnomaly = 0;
  double meanMotion = 0;
  double bstar = 0;

  bool deepSpace = false;
  bool simplifiedDrag = false;  // perigee under 220 km, or deep space: drag to first order

  // Secular rates of gravity.
  double meanAnomalyRate = 0;
  double perigeeRate = 0;
  double nodeRate = 0;

  // Drag.
  double eta = 0;
  double c1 = 0, c4 = 0, c5 = 0;
  double perigeeDragCoefficient = 0;      // omgcof
  double meanAnomalyDragCoefficient = 0;  // xmcof
  double nodeDragCoefficient = 0;
  double delta0Cubed = 0;  // (1 + eta cos M0)^3
  double sinMeanAnomaly0 = 0;
  double d2 = 0, d3 = 0, d4 = 0;
  double t2Coefficient = 0, t3Coefficient = 0, t4Coefficient = 0, t5Coefficient = 0;

  // Long-period (J3) and short-period (J2) coefficients of the epoch inclination.
  double longitudeJ3Coefficient = 0;  // xlcof
  double axisJ3Coefficient = 0;       // aycof
  double threeCos2iMinus1 = 0;        // con41
  double oneMinusCos2i = 0;           // x1mth2
  double sevenCos2iMinus1 = 0;        // x7thm1

  DeepSpaceTerms deep;
};

// The resonance integration at a whole number of its fixed steps from the epoch: the
// mean motion and resonant longitude there and their rates.
struct ResonancePoint {
  double atTime_min = 0;
  double meanMotion = 0;
  double longitude = 0;
  double meanMotionRate = 0;
  double longitudeRate = 0;
  double meanMotionAcceleration = 0;
};

// The whole steps of one model's resonance integration passed so far, kept by the owner of
// the model (one for each model, never shared) so that the next time continues from the
// nearest whole step at or before it, on its side of the epoch, instead of from the epoch:
// a run through a span costs steps in proportion to the span, not to its square. The
// integration is a fixed recurrence from the epoch, so a continued time has the same bits
// as one integrated from the epoch. Each side keeps the last point reached and points at
// every `stride`-th step; once kMaxPoints are held the stride doubles and every other
// point goes, so a long run in any order stays within a few steps per time and a bounded
// memory. Empty until its first use, for any model.
struct ResonanceSteps {
  static constexpr std::size_t kMaxPoints = 1024;
  struct Side {
    std::vector<ResonancePoint> points;  // step 0, stride, 2 stride, ...
    std::int64_t stride = 1;
    ResonancePoint last;          // the last point reached on this side
    std::int64_t lastIndex = -1;  // its number of steps from the epoch; -1: none yet
  };
  Side after;   // times after the epoch
  Side before;  // the epoch and times before it
};

// Derives the model and propagates it to the epoch once: model.error() is that
// propagation's error, or MeanElements (eccentricity outside [0, 1)) or MeanMotion (not
// positive) for a set that describes no orbit. The theory's own validity limits are not
// checked: an element set far from any real orbit propagates to whatever it gives.
Sgp4Model InitializeSgp4(const MeanElements& elements);

bool IsDeepSpace(const Sgp4Model& model);

struct TemeState {
  std::array<double, 3> position_km{};
  std::array<double, 3> velocity_km_s{};
  Sgp4Error error = Sgp4Error::None;
};

// The state `minutesSinceEpoch` after the set's epoch (negative: before it). When error is
// not None the vectors are no state; for Decayed they hold the computed one. A model whose
// initialisation failed gives its error at every time.
TemeState PropagateSgp4(const Sgp4Model& model, double minutesSinceEpoch);

// The same state, the resonance integration continued from and kept in `steps` (which
// belong to this model alone). For a model without resonance `steps` stay untouched.
TemeState PropagateSgp4(const Sgp4Model& model, double minutesSinceEpoch, ResonanceSteps& steps);

}  // namespace orbigon::orbit
