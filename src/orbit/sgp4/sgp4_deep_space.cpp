#include "orbit/sgp4/sgp4_deep_space.hpp"

#include <cmath>
#include <numbers>

#include "common/constants.hpp"
#include "orbit/sgp4/sgp4_resonance.hpp"

namespace orbigon::orbit::sdp4 {
namespace {

constexpr double kPi = std::numbers::pi;

// Mean motions (rad/min) and eccentricities of the Sun's and the Moon's apparent orbits,
// and their perturbing strengths over the satellite's mean motion.
constexpr double kSunMeanMotion = 1.19459e-5;
constexpr double kSunEccentricity = 0.01675;
constexpr double kSunStrength = 2.9864797e-6;
constexpr double kMoonMeanMotion = 1.5835218e-4;
constexpr double kMoonEccentricity = 0.05490;
constexpr double kMoonStrength = 4.7968065e-7;

// The ecliptic's obliquity and the Sun's perigee in the theory's fixed values.
constexpr double kSinObliquity = 0.39785416;
constexpr double kCosObliquity = 0.91744867;
constexpr double kSinSunPerigee = -0.98088458;
constexpr double kCosSunPerigee = 0.1945905;

// Inclinations within this of 0 or pi have no lunar-solar node rate.
constexpr double kNearEquatorial = 5.2359877e-2;

// A perturbing body's orbit plane and perigee: cos and sin of its argument of perigee,
// inclination and node, all relative to the satellite's equator and node.
struct BodyOrientation {
  double cosPerigee, sinPerigee;
  double cosInclination, sinInclination;
  double cosNode, sinNode;
};

// The satellite's orbit as the lunar-solar expansions see it.
struct OrbitShape {
  double eccentricity, eccentricitySquared, betaSquared, beta;
  double cosInclination, sinInclination;
  double cosPerigee, sinPerigee;
  double meanMotion;
};

// The expansion coefficients of one body's disturbing function over the satellite's
// orbit (the s and z quantities of the papers).
struct BodyExpansion {
  double s1, s2, s3, s4, s5, s6, s7;
  double z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
};

BodyExpansion ExpandBody(const BodyOrientation& b, const OrbitShape& o, double strength) {
  const double a1 = b.cosPerigee * b.cosNode + b.sinPerigee * b.cosInclination * b.sinNode;
  const double a3 = -b.sinPerigee * b.cosNode + b.cosPerigee * b.cosInclination * b.sinNode;
  const double a7 = -b.cosPerigee * b.sinNode + b.sinPerigee * b.cosInclination * b.cosNode;
  const double a8 = b.sinPerigee * b.sinInclination;
  const double a9 = b.sinPerigee * b.sinNode + b.cosPerigee * b.cosInclination * b.cosNode;
  const double a10 = b.cosPerigee * b.sinInclination;
  const double a2 = o.cosInclination * a7 + o.sinInclination * a8;
  const double a4 = o.cosInclination * a9 + o.sinInclination * a10;
  const double a5 = -o.sinInclination * a7 + o.cosInclination * a8;
  const double a6 = -o.sinInclination * a9 + o.cosInclination * a10;

  const double x1 = a1 * o.cosPerigee + a2 * o.sinPerigee;
  const double x2 = a3 * o.cosPerigee + a4 * o.sinPerigee;
  const double x3 = -a1 * o.sinPerigee + a2 * o.cosPerigee;
  const double x4 = -a3 * o.sinPerigee + a4 * o.cosPerigee;
  const double x5 = a5 * o.sinPerigee;
  const double x6 = a6 * o.sinPerigee;
  const double x7 = a5 * o.cosPerigee;
  const double x8 = a6 * o.cosPerigee;

  const double e2 = o.eccentricitySquared;
  BodyExpansion x{};
  x.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
  x.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
  x.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
  const double z1 = 3.0 * (a1 * a1 + a2 * a2) + x.z31 * e2;
  const double z2 = 6.0 * (a1 * a3 + a2 * a4) + x.z32 * e2;
  const double z3 = 3.0 * (a3 * a3 + a4 * a4) + x.z33 * e2;
  x.z11 = -6.0 * a1 * a5 + e2 * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
  x.z12 =
      -6.0 * (a1 * a6 + a3 * a5) + e2 * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
  x.z13 = -6.0 * a3 * a6 + e2 * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
  x.z21 = 6.0 * a2 * a5 + e2 * (24.0 * x1 * x5 - 6.0 * x3 * x7);
  x.z22 = 6.0 * (a4 * a5 + a2 * a6) + e2 * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
  x.z23 = 6.0 * a4 * a6 + e2 * (24.0 * x2 * x6 - 6.0 * x4 * x8);
  x.z1 = z1 + z1 + o.betaSquared * x.z31;
  x.z2 = z2 + z2 + o.betaSquared * x.z32;
  x.z3 = z3 + z3 + o.betaSquared * x.z33;

  x.s3 = strength / o.meanMotion;
  x.s2 = -0.5 * x.s3 / o.beta;
  x.s4 = x.s3 * o.beta;
  x.s1 = -15.0 * o.eccentricity * x.s4;
  x.s5 = x1 * x3 + x2 * x4;
  x.s6 = x2 * x3 + x1 * x4;
  x.s7 = x2 * x4 - x1 * x3;
  return x;
}

LunarSolarPeriodics::Body PeriodicCoefficients(const BodyExpansion& x, double bodyEccentricity,
                                               double eccentricitySquared) {
  LunarSolarPeriodics::Body p;
  p.e2 = 2.0 * x.s1 * x.s6;
  p.e3 = 2.0 * x.s1 * x.s7;
  p.i2 = 2.0 * x.s2 * x.z12;
  p.i3 = 2.0 * x.s2 * (x.z13 - x.z11);
  p.l2 = -2.0 * x.s3 * x.z2;
  p.l3 = -2.0 * x.s3 * (x.z3 - x.z1);
  p.l4 = -2.0 * x.s3 * (-21.0 - 9.0 * eccentricitySquared) * bodyEccentricity;
  p.gh2 = 2.0 * x.s4 * x.z32;
  p.gh3 = 2.0 * x.s4 * (x.z33 - x.z31);
  p.gh4 = -18.0 * x.s4 * bodyEccentricity;
  p.h2 = -2.0 * x.s2 * x.z22;
  p.h3 = -2.0 * x.s2 * (x.z23 - x.z21);
  return p;
}

// One body's secular rates of e, i, M, (perigee + node) and node (the node one not yet
// divided by sin i).
struct BodySecularRates {
  double e, i, m, perigeeAndNode, node;
};

BodySecularRates SecularRates(const BodyExpansion& x, double bodyMeanMotion,
                              double eccentricitySquared) {
  const double n = bodyMeanMotion;
  return {
      x.s1 * n * x.s5,
      x.s2 * n * (x.z11 + x.z13),
      -n * x.s3 * (x.z1 + x.z3 - 14.0 - 6.0 * eccentricitySquared),
      x.s4 * n * (x.z31 + x.z33 - 6.0),
      -n * x.s2 * (x.z21 + x.z23),
  };
}

// One body's long-period terms at `minutes`: e, i, M, perigee, node.
struct BodyPeriodicTerms {
  double e, i, l, gh, h;
};

BodyPeriodicTerms PeriodicTermsAt(const LunarSolarPeriodics::Body& p, double bodyMeanMotion,
                                  double bodyEccentricity, double minutes) {
  const double zm = p.meanAnomalyAtEpoch + bodyMeanMotion * minutes;
  const double zf = zm + 2.0 * bodyEccentricity * std::sin(zm);
  const double sinzf = std::sin(zf);
  const double f2 = 0.5 * sinzf * sinzf - 0.25;
  const double f3 = -0.5 * sinzf * std::cos(zf);
  return {
      p.e2 * f2 + p.e3 * f3,
      p.i2 * f2 + p.i3 * f3,
      p.l2 * f2 + p.l3 * f3 + p.l4 * sinzf,
      p.gh2 * f2 + p.gh3 * f3 + p.gh4 * sinzf,
      p.h2 * f2 + p.h3 * f3,
  };
}

}  // namespace

DeepSpaceTerms InitializeDeepSpace(const DeepSpaceEpoch& epoch) {
  const double e = epoch.eccentricity;
  OrbitShape orbit{};
  orbit.eccentricity = e;
  orbit.eccentricitySquared = e * e;
  orbit.betaSquared = 1.0 - orbit.eccentricitySquared;
  orbit.beta = std::sqrt(orbit.betaSquared);
  orbit.cosInclination = std::cos(epoch.inclination);
  orbit.sinInclination = std::sin(epoch.inclination);
  orbit.cosPerigee = std::cos(epoch.argumentOfPerigee);
  orbit.sinPerigee = std::sin(epoch.argumentOfPerigee);
  orbit.meanMotion = epoch.meanMotion;
  const double cosNode = std::cos(epoch.rightAscension);
  const double sinNode = std::sin(epoch.rightAscension);

  // The Moon's orbit at the epoch: its node on the ecliptic regresses in 18.6 years.
  const double day = epoch.daysSince1950 + 18261.5;  // days from 2000 January 1 12 h
  const double moonNode = std::fmod(4.5236020 - 9.2422029e-4 * day, kFullTurn);
  const double sinMoonNode = std::sin(moonNode);
  const double cosMoonNode = std::cos(moonNode);
  const double cosMoonInclination = 0.91375164 - 0.03568096 * cosMoonNode;
  const double sinMoonInclination = std::sqrt(1.0 - cosMoonInclination * cosMoonInclination);
  const double sinMoonEquatorNode = 0.089683511 * sinMoonNode / sinMoonInclination;
  const double cosMoonEquatorNode = std::sqrt(1.0 - sinMoonEquatorNode * sinMoonEquatorNode);
  const double moonPerigeeLongitude = 5.8351514 + 0.0019443680 * day;
  const double moonPerigee = moonPerigeeLongitude +
                             std::atan2(kSinObliquity * sinMoonNode / sinMoonInclination,
                                        cosMoonEquatorNode * cosMoonNode +
                                            kCosObliquity * sinMoonEquatorNode * sinMoonNode) -
                             moonNode;

  const BodyOrientation sun{kCosSunPerigee, kSinSunPerigee, kCosObliquity,
                            kSinObliquity,  cosNode,        sinNode};
  const BodyOrientation moon{std::cos(moonPerigee),
                             std::sin(moonPerigee),
                             cosMoonInclination,
                             sinMoonInclination,
                             cosMoonEquatorNode * cosNode + sinMoonEquatorNode * sinNode,
                             sinNode * cosMoonEquatorNode - cosNode * sinMoonEquatorNode};
  const BodyExpansion sunExpansion = ExpandBody(sun, orbit, kSunStrength);
  const BodyExpansion moonExpansion = ExpandBody(moon, orbit, kMoonStrength);

  DeepSpaceTerms d;
  d.periodics.sun = PeriodicCoefficients(sunExpansion, kSunEccentricity, orbit.eccentricitySquared);
  d.periodics.moon =
      PeriodicCoefficients(moonExpansion, kMoonEccentricity, orbit.eccentricitySquared);
  d.periodics.sun.meanAnomalyAtEpoch = std::fmod(6.2565837 + 0.017201977 * day, kFullTurn);
  d.periodics.moon.meanAnomalyAtEpoch =
      std::fmod(4.7199672 + 0.22997150 * day - moonPerigeeLongitude, kFullTurn);

  const BodySecularRates sunRates =
      SecularRates(sunExpansion, kSunMeanMotion, orbit.eccentricitySquared);
  const BodySecularRates moonRates =
      SecularRates(moonExpansion, kMoonMeanMotion, orbit.eccentricitySquared);
  const bool nearEquatorial =
      epoch.inclination < kNearEquatorial || epoch.inclination > kPi - kNearEquatorial;
  const double sini = orbit.sinInclination;
  const double cosi = orbit.cosInclination;
  double sunNode = nearEquatorial ? 0.0 : sunRates.node;
  const double moonNodeTerm = nearEquatorial ? 0.0 : moonRates.node;
  if (sini != 0.0) sunNode = sunNode / sini;
  d.eccentricityRate = sunRates.e + moonRates.e;
  d.inclinationRate = sunRates.i + moonRates.i;
  d.meanAnomalyRate = sunRates.m + moonRates.m;
  d.perigeeRate = sunRates.perigeeAndNode - cosi * sunNode + moonRates.perigeeAndNode;
  d.nodeRate = sunNode;
  if (sini != 0.0) {
    d.perigeeRate = d.perigeeRate - cosi / sini * moonNodeTerm;
    d.nodeRate = d.nodeRate + moonNodeTerm / sini;
  }

  d.siderealTimeAtEpoch = epoch.siderealTime;
  InitializeResonance(d, epoch);
  return d;
}

MeanElementsAt ApplyDeepSpaceSecular(const Sgp4Model& model, MeanElementsAt elements,
                                     double minutes, ResonanceSteps* steps) {
  const DeepSpaceTerms& d = model.deep;
  elements.eccentricity += d.eccentricityRate * minutes;
  elements.inclination += d.inclinationRate * minutes;
  elements.argumentOfPerigee += d.perigeeRate * minutes;
  elements.rightAscension += d.nodeRate * minutes;
  elements.meanAnomaly += d.meanAnomalyRate * minutes;
  if (d.resonance == Resonance::None) return elements;

  const ResonantMotion resonant =
      steps ? IntegrateResonance(model, minutes, *steps) : IntegrateResonance(model, minutes);
  const double theta =
      std::fmod(d.siderealTimeAtEpoch + minutes * kEarthRotationPerMinute, kFullTurn);
  if (d.resonance == Resonance::Synchronous) {
    elements.meanAnomaly =
        resonant.longitude - elements.rightAscension - elements.argumentOfPerigee + theta;
  } else {
    elements.meanAnomaly = resonant.longitude - 2.0 * elements.rightAscension + 2.0 * theta;
  }
  elements.meanMotion = resonant.meanMotion;
  return elements;
}

MeanElementsAt ApplyLunarSolarPeriodics(const LunarSolarPeriodics& periodics,
                                        MeanElementsAt elements, double minutes,
                                        SineCosine& inclination) {
  const BodyPeriodicTerms s =
      PeriodicTermsAt(periodics.sun, kSunMeanMotion, kSunEccentricity, minutes);
  const BodyPeriodicTerms m =
      PeriodicTermsAt(periodics.moon, kMoonMeanMotion, kMoonEccentricity, minutes);
  const double pe = s.e + m.e;
  const double pinc = s.i + m.i;
  const double pl = s.l + m.l;
  double pgh = s.gh + m.gh;
  double ph = s.h + m.h;

  elements.inclination += pinc;
  elements.eccentricity += pe;
  const double sini = std::sin(elements.inclination);
  const double cosi = std::cos(elements.inclination);
  inclination = {sini, cosi};
  if (elements.inclination >= 0.2) {
    ph = ph / sini;
    pgh = pgh - cosi * ph;
    elements.argumentOfPerigee += pgh;
    elements.rightAscension += ph;
    elements.meanAnomaly += pl;
    return elements;
  }

  // Lyddane's form, free of the 1 / sin i of low inclinations: perturb the components
  // sin i sin node and sin i cos node, and the longitude of the mean anomaly.
  const double sinNode = std::sin(elements.rightAscension);
  const double cosNode = std::cos(elements.rightAscension);
  const double alpha = sini * sinNode + (ph * cosNode + pinc * cosi * sinNode);
  const double beta = sini * cosNode + (-ph * sinNode + pinc * cosi * cosNode);
  const double node = std::fmod(elements.rightAscension, kFullTurn);
  const double longitude = elements.meanAnomaly + elements.argumentOfPerigee + cosi * node +
                           (pl + pgh - pinc * node * sini);
  double perturbedNode = std::atan2(alpha, beta);
  if (std::fabs(node - perturbedNode) > kPi) {
    perturbedNode += perturbedNode < node ? kFullTurn : -kFullTurn;
  }
  elements.rightAscension = perturbedNode;
  elements.meanAnomaly += pl;
  elements.argumentOfPerigee = longitude - elements.meanAnomaly - cosi * perturbedNode;
  return elements;
}

}  // namespace orbigon::orbit::sdp4
