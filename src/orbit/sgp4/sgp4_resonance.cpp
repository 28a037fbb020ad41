#include "orbit/sgp4/sgp4_resonance.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/constants.hpp"

namespace orbigon::orbit::sdp4 {
namespace {

constexpr double kTwoThirds = 2.0 / 3.0;

// The resonance integration's fixed step, minutes.
constexpr double kResonanceStep = 720.0;

// The three terms of the 24-hour resonance (the papers' del1, del2, del3).
std::array<double, 3> SynchronousTerms(double e2, double cosi, double sini, double n,
                                       double aOverRe) {
  constexpr double q22 = 1.7891679e-6;
  constexpr double q31 = 2.1460748e-6;
  constexpr double q33 = 2.2123015e-7;
  const double g200 = 1.0 + e2 * (-2.5 + 0.8125 * e2);
  const double g310 = 1.0 + 2.0 * e2;
  const double g300 = 1.0 + e2 * (-6.0 + 6.60937 * e2);
  const double f220 = 0.75 * (1.0 + cosi) * (1.0 + cosi);
  const double f311 = 0.9375 * sini * sini * (1.0 + 3.0 * cosi) - 0.75 * (1.0 + cosi);
  const double onePlusCos = 1.0 + cosi;
  const double f330 = 1.875 * onePlusCos * onePlusCos * onePlusCos;
  const double base = 3.0 * n * n * aOverRe * aOverRe;
  return {
      base * f311 * g310 * q31 * aOverRe,
      2.0 * base * f220 * g200 * q22,
      3.0 * base * f330 * g300 * q33 * aOverRe,
  };
}

// The ten terms of the 12-hour resonance, d2201 .. d5433, from the eccentricity
// polynomials G and inclination functions F of the papers.
std::array<double, 10> HalfDayTerms(double e, double cosi, double sini, double n, double aOverRe) {
  constexpr double root22 = 1.7891679e-6;
  constexpr double root32 = 3.7393792e-7;
  constexpr double root44 = 7.3636953e-9;
  constexpr double root52 = 1.1428639e-7;
  constexpr double root54 = 2.1765803e-9;
  const double e2 = e * e;
  const double e3 = e * e2;

  const double g201 = -0.306 - (e - 0.64) * 0.440;
  double g211, g310, g322, g410, g422, g520;
  if (e <= 0.65) {
    g211 = 3.616 - 13.2470 * e + 16.2900 * e2;
    g310 = -19.302 + 117.3900 * e - 228.4190 * e2 + 156.5910 * e3;
    g322 = -18.9068 + 109.7927 * e - 214.6334 * e2 + 146.5816 * e3;
    g410 = -41.122 + 242.6940 * e - 471.0940 * e2 + 313.9530 * e3;
    g422 = -146.407 + 841.8800 * e - 1629.014 * e2 + 1083.4350 * e3;
    g520 = -532.114 + 3017.977 * e - 5740.032 * e2 + 3708.2760 * e3;
  } else {
    g211 = -72.099 + 331.819 * e - 508.738 * e2 + 266.724 * e3;
    g310 = -346.844 + 1582.851 * e - 2415.925 * e2 + 1246.113 * e3;
    g322 = -342.585 + 1554.908 * e - 2366.899 * e2 + 1215.972 * e3;
    g410 = -1052.797 + 4758.686 * e - 7193.992 * e2 + 3651.957 * e3;
    g422 = -3581.690 + 16178.110 * e - 24462.770 * e2 + 12422.520 * e3;
    g520 = e > 0.715 ? -5149.66 + 29936.92 * e - 54087.36 * e2 + 31324.56 * e3
                     : 1464.74 - 4664.75 * e + 3763.64 * e2;
  }
  double g533, g521, g532;
  if (e < 0.7) {
    g533 = -919.22770 + 4988.6100 * e - 9064.7700 * e2 + 5542.21 * e3;
    g521 = -822.71072 + 4568.6173 * e - 8491.4146 * e2 + 5337.524 * e3;
    g532 = -853.66600 + 4690.2500 * e - 8624.7700 * e2 + 5341.4 * e3;
  } else {
    g533 = -37995.780 + 161616.52 * e - 229838.20 * e2 + 109377.94 * e3;
    g521 = -51752.104 + 218913.95 * e - 309468.16 * e2 + 146349.42 * e3;
    g532 = -40023.880 + 170470.89 * e - 242699.48 * e2 + 115605.82 * e3;
  }

  const double c2 = cosi * cosi;
  const double s2 = sini * sini;
  const double f220 = 0.75 * (1.0 + 2.0 * cosi + c2);
  const double f221 = 1.5 * s2;
  const double f321 = 1.875 * sini * (1.0 - 2.0 * cosi - 3.0 * c2);
  const double f322 = -1.875 * sini * (1.0 + 2.0 * cosi - 3.0 * c2);
  const double f441 = 35.0 * s2 * f220;
  const double f442 = 39.3750 * s2 * s2;
  const double f522 =
      9.84375 * sini *
      (s2 * (1.0 - 2.0 * cosi - 5.0 * c2) + 0.33333333 * (-2.0 + 4.0 * cosi + 6.0 * c2));
  const double f523 = sini * (4.92187512 * s2 * (-2.0 - 4.0 * cosi + 10.0 * c2) +
                              6.56250012 * (1.0 + 2.0 * cosi - 3.0 * c2));
  const double f542 = 29.53125 * sini * (2.0 - 8.0 * cosi + c2 * (-12.0 + 8.0 * cosi + 10.0 * c2));
  const double f543 = 29.53125 * sini * (-2.0 - 8.0 * cosi + c2 * (12.0 + 8.0 * cosi - 10.0 * c2));

  // Each degree of the geopotential carries one more power of Re / a.
  double scale = 3.0 * n * n * aOverRe * aOverRe;
  const double k22 = scale * root22;
  scale *= aOverRe;
  const double k32 = scale * root32;
  scale *= aOverRe;
  const double k44 = 2.0 * scale * root44;
  scale *= aOverRe;
  const double k52 = scale * root52;
  const double k54 = 2.0 * scale * root54;
  return {
      k22 * f220 * g201, k22 * f221 * g211, k32 * f321 * g310, k32 * f322 * g322, k44 * f441 * g410,
      k44 * f442 * g422, k52 * f522 * g520, k52 * f523 * g532, k54 * f542 * g521, k54 * f543 * g533,
  };
}

Resonance ResonanceOf(double meanMotion, double eccentricity) {
  if (meanMotion > 0.0034906585 && meanMotion < 0.0052359877) return Resonance::Synchronous;
  if (meanMotion >= 8.26e-3 && meanMotion <= 9.24e-3 && eccentricity >= 0.5) {
    return Resonance::HalfDay;
  }
  return Resonance::None;
}

// Sets the rates of `p` from its mean motion, longitude and time: dn/dt, the longitude's own
// rate, and d2n/dt2.
void SetRates(const Sgp4Model& model, ResonancePoint& p) {
  const DeepSpaceTerms& d = model.deep;
  const double longitude = p.longitude;
  const double meanMotion = p.meanMotion;
  const double minutes = p.atTime_min;
  const double longitudeRate = meanMotion + d.longitudeRateOffset;
  if (d.resonance == Resonance::Synchronous) {
    constexpr double fasx2 = 0.13130908;
    constexpr double fasx4 = 2.8843198;
    constexpr double fasx6 = 0.37448087;
    const auto& [del1, del2, del3] = d.synchronous;
    const double ndot = del1 * std::sin(longitude - fasx2) +
                        del2 * std::sin(2.0 * (longitude - fasx4)) +
                        del3 * std::sin(3.0 * (longitude - fasx6));
    const double nddot = del1 * std::cos(longitude - fasx2) +
                         2.0 * del2 * std::cos(2.0 * (longitude - fasx4)) +
                         3.0 * del3 * std::cos(3.0 * (longitude - fasx6));
    p.meanMotionRate = ndot;
    p.longitudeRate = longitudeRate;
    p.meanMotionAcceleration = nddot * longitudeRate;
    return;
  }
  constexpr double g22 = 5.7686396;
  constexpr double g32 = 0.95240898;
  constexpr double g44 = 1.8014998;
  constexpr double g52 = 1.0508330;
  constexpr double g54 = 4.4108898;
  const auto& [d2201, d2211, d3210, d3222, d4410, d4422, d5220, d5232, d5421, d5433] = d.halfDay;
  const double w = model.argumentOfPerigee + model.perigeeRate * minutes;
  const double w2 = w + w;
  const double l = longitude;
  const double l2 = l + l;
  const double ndot = d2201 * std::sin(w2 + l - g22) + d2211 * std::sin(l - g22) +
                      d3210 * std::sin(w + l - g32) + d3222 * std::sin(-w + l - g32) +
                      d4410 * std::sin(w2 + l2 - g44) + d4422 * std::sin(l2 - g44) +
                      d5220 * std::sin(w + l - g52) + d5232 * std::sin(-w + l - g52) +
                      d5421 * std::sin(w + l2 - g54) + d5433 * std::sin(-w + l2 - g54);
  const double nddot = d2201 * std::cos(w2 + l - g22) + d2211 * std::cos(l - g22) +
                       d3210 * std::cos(w + l - g32) + d3222 * std::cos(-w + l - g32) +
                       d5220 * std::cos(w + l - g52) + d5232 * std::cos(-w + l - g52) +
                       2.0 * (d4410 * std::cos(w2 + l2 - g44) + d4422 * std::cos(l2 - g44) +
                              d5421 * std::cos(w + l2 - g54) + d5433 * std::cos(-w + l2 - g54));
  p.meanMotionRate = ndot;
  p.longitudeRate = longitudeRate;
  p.meanMotionAcceleration = nddot * longitudeRate;
}

ResonancePoint EpochPoint(const Sgp4Model& model) {
  ResonancePoint p;
  p.atTime_min = 0.0;
  p.longitude = model.deep.resonantLongitudeAtEpoch;
  p.meanMotion = model.meanMotion;
  SetRates(model, p);
  return p;
}

// One second-order Taylor step of `step` minutes (plus or minus the fixed step).
void Advance(const Sgp4Model& model, ResonancePoint& p, double step) {
  constexpr double halfStepSquared = 0.5 * kResonanceStep * kResonanceStep;
  p.longitude = p.longitude + p.longitudeRate * step + p.meanMotionRate * halfStepSquared;
  p.meanMotion =
      p.meanMotion + p.meanMotionRate * step + p.meanMotionAcceleration * halfStepSquared;
  p.atTime_min = p.atTime_min + step;
  SetRates(model, p);
}

// Whether the integration toward `minutes` steps on from the whole step at `atTime`: while
// the time is a whole step or more away.
bool StepsOn(double minutes, double atTime) {
  return std::fabs(minutes - atTime) >= kResonanceStep;
}

// From the last whole step to the time itself.
ResonantMotion ToTime(const ResonancePoint& p, double minutes) {
  const double rest = minutes - p.atTime_min;
  const double n =
      p.meanMotion + p.meanMotionRate * rest + p.meanMotionAcceleration * rest * rest * 0.5;
  const double l = p.longitude + p.longitudeRate * rest + p.meanMotionRate * rest * rest * 0.5;
  return {n, l};
}

// Keeps `p`, the `index`-th step of `side`, when it is the next point of the stride; a
// full side first drops every other point and doubles its stride.
void Keep(ResonanceSteps::Side& side, const ResonancePoint& p, std::int64_t index) {
  if (index % side.stride != 0 ||
      index / side.stride != static_cast<std::int64_t>(side.points.size())) {
    return;
  }
  if (side.points.size() == ResonanceSteps::kMaxPoints) {
    for (std::size_t k = 0; 2 * k < side.points.size(); ++k) side.points[k] = side.points[2 * k];
    side.points.resize(side.points.size() / 2);
    side.stride *= 2;
  }
  side.points.push_back(p);
}

}  // namespace

void InitializeResonance(DeepSpaceTerms& d, const DeepSpaceEpoch& epoch) {
  const double e = epoch.eccentricity;
  const double cosi = std::cos(epoch.inclination);
  const double sini = std::sin(epoch.inclination);
  d.resonance = ResonanceOf(epoch.meanMotion, epoch.eccentricity);
  if (d.resonance == Resonance::None) return;

  const double n = epoch.meanMotion;
  const double aOverRe = std::pow(n / UnitMeanMotion(), kTwoThirds);
  const double theta = std::fmod(epoch.siderealTime, kFullTurn);
  if (d.resonance == Resonance::Synchronous) {
    d.synchronous = SynchronousTerms(e * e, cosi, sini, n, aOverRe);
    d.resonantLongitudeAtEpoch = std::fmod(
        epoch.meanAnomaly + epoch.rightAscension + epoch.argumentOfPerigee - theta, kFullTurn);
    d.longitudeRateOffset = epoch.meanAnomalyRate + (epoch.perigeeRate + epoch.nodeRate) -
                            kEarthRotationPerMinute + d.meanAnomalyRate + d.perigeeRate +
                            d.nodeRate - n;
  } else {
    d.halfDay = HalfDayTerms(e, cosi, sini, n, aOverRe);
    d.resonantLongitudeAtEpoch = std::fmod(
        epoch.meanAnomaly + epoch.rightAscension + epoch.rightAscension - theta - theta, kFullTurn);
    d.longitudeRateOffset = epoch.meanAnomalyRate + d.meanAnomalyRate +
                            2.0 * (epoch.nodeRate + d.nodeRate - kEarthRotationPerMinute) - n;
  }
}

ResonantMotion IntegrateResonance(const Sgp4Model& model, double minutes) {
  if (!std::isfinite(minutes)) return {std::nan(""), std::nan("")};
  // Second-order Taylor steps of fixed length from the epoch up to the last whole step, then
  // one to the time: the cost grows with the time from the epoch, 1 step for each 12 hours.
  const double step = minutes > 0.0 ? kResonanceStep : -kResonanceStep;
  ResonancePoint p = EpochPoint(model);
  while (StepsOn(minutes, p.atTime_min)) Advance(model, p, step);
  return ToTime(p, minutes);
}

ResonantMotion IntegrateResonance(const Sgp4Model& model, double minutes, ResonanceSteps& steps) {
  if (!std::isfinite(minutes)) return {std::nan(""), std::nan("")};
  const double step = minutes > 0.0 ? kResonanceStep : -kResonanceStep;
  ResonanceSteps::Side& side = minutes > 0.0 ? steps.after : steps.before;
  if (side.points.empty()) side.points.push_back(EpochPoint(model));

  // The integration from the epoch reaches a kept step when it steps on from the one
  // before, which lies a whole step or more short of the time: true for the kept points up
  // to the nearest at or before the time, false for every one after it.
  const auto reached = [&](const ResonancePoint& p) {
    const double ahead = minutes - (p.atTime_min - step);
    return (step > 0.0 ? ahead : -ahead) >= kResonanceStep;
  };
  const auto nearest =
      std::partition_point(side.points.begin() + 1, side.points.end(), reached) - 1;
  ResonancePoint p = *nearest;
  std::int64_t index = (nearest - side.points.begin()) * side.stride;
  if (side.lastIndex > index && reached(side.last)) {
    p = side.last;
    index = side.lastIndex;
  }
  while (StepsOn(minutes, p.atTime_min)) {
    Advance(model, p, step);
    Keep(side, p, ++index);
  }
  side.last = p;
  side.lastIndex = index;
  return ToTime(p, minutes);
}

}  // namespace orbigon::orbit::sdp4
