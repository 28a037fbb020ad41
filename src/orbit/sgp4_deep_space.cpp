#include "orbit/sgp4_deep_space.hpp"

#include <cmath>
#include <numbers>

#include "common/constants.hpp"

namespace orbigon::orbit::sdp4 {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoThirds = 2.0 / 3.0;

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

// Earth's rotation, rad/min.
constexpr double kEarthRotation = 4.37526908801129966e-3;

// Inclinations within this of 0 or pi have no lunar-solar node rate.
constexpr double kNearEquatorial = 5.2359877e-2;

// The resonance integration's fixed step, minutes.
constexpr double kResonanceStep = 720.0;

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

// The resonant longitude's rates: dn/dt, its own rate, and d2n/dt2.
struct ResonanceRates {
  double meanMotionRate, longitudeRate, meanMotionAcceleration;
};

ResonanceRates RatesAt(const Sgp4Model& model, double longitude, double meanMotion,
                       double minutes) {
  const DeepSpaceTerms& d = model.deep;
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
    return {ndot, longitudeRate, nddot * longitudeRate};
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
  return {ndot, longitudeRate, nddot * longitudeRate};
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
  d.resonance = ResonanceOf(epoch.meanMotion, e);
  if (d.resonance == Resonance::None) return d;

  const double n = epoch.meanMotion;
  const double aOverRe = std::pow(n / UnitMeanMotion(), kTwoThirds);
  const double theta = std::fmod(epoch.siderealTime, kFullTurn);
  if (d.resonance == Resonance::Synchronous) {
    d.synchronous = SynchronousTerms(orbit.eccentricitySquared, cosi, sini, n, aOverRe);
    d.resonantLongitudeAtEpoch = std::fmod(
        epoch.meanAnomaly + epoch.rightAscension + epoch.argumentOfPerigee - theta, kFullTurn);
    d.longitudeRateOffset = epoch.meanAnomalyRate + (epoch.perigeeRate + epoch.nodeRate) -
                            kEarthRotation + d.meanAnomalyRate + d.perigeeRate + d.nodeRate - n;
  } else {
    d.halfDay = HalfDayTerms(e, cosi, sini, n, aOverRe);
    d.resonantLongitudeAtEpoch = std::fmod(
        epoch.meanAnomaly + epoch.rightAscension + epoch.rightAscension - theta - theta, kFullTurn);
    d.longitudeRateOffset = epoch.meanAnomalyRate + d.meanAnomalyRate +
                            2.0 * (epoch.nodeRate + d.nodeRate - kEarthRotation) - n;
  }
  return d;
}

MeanElementsAt ApplyDeepSpaceSecular(const Sgp4Model& model, MeanElementsAt elements,
                                     double minutes) {
  const DeepSpaceTerms& d = model.deep;
  elements.eccentricity += d.eccentricityRate * minutes;
  elements.inclination += d.inclinationRate * minutes;
  elements.argumentOfPerigee += d.perigeeRate * minutes;
  elements.rightAscension += d.nodeRate * minutes;
  elements.meanAnomaly += d.meanAnomalyRate * minutes;
  if (d.resonance == Resonance::None) return elements;

  // Integrate the resonant longitude and the mean motion from the epoch in fixed steps
  // (Euler-Maclaurin, second order) up to the last whole step, then a Taylor step to the time.
  const double step = minutes > 0.0 ? kResonanceStep : -kResonanceStep;
  const double halfStepSquared = 0.5 * kResonanceStep * kResonanceStep;
  double atTime = 0.0;
  double longitude = d.resonantLongitudeAtEpoch;
  double meanMotion = model.meanMotion;
  ResonanceRates rates = RatesAt(model, longitude, meanMotion, atTime);
  while (std::fabs(minutes - atTime) >= kResonanceStep) {
    longitude = longitude + rates.longitudeRate * step + rates.meanMotionRate * halfStepSquared;
    meanMotion =
        meanMotion + rates.meanMotionRate * step + rates.meanMotionAcceleration * halfStepSquared;
    atTime = atTime + step;
    rates = RatesAt(model, longitude, meanMotion, atTime);
  }
  const double rest = minutes - atTime;
  const double n =
      meanMotion + rates.meanMotionRate * rest + rates.meanMotionAcceleration * rest * rest * 0.5;
  const double l =
      longitude + rates.longitudeRate * rest + rates.meanMotionRate * rest * rest * 0.5;

  const double theta = std::fmod(d.siderealTimeAtEpoch + minutes * kEarthRotation, kFullTurn);
  if (d.resonance == Resonance::Synchronous) {
    elements.meanAnomaly = l - elements.rightAscension - elements.argumentOfPerigee + theta;
  } else {
    elements.meanAnomaly = l - 2.0 * elements.rightAscension + 2.0 * theta;
  }
  elements.meanMotion = n;
  return elements;
}

MeanElementsAt ApplyLunarSolarPeriodics(const LunarSolarPeriodics& periodics,
                                        MeanElementsAt elements, double minutes) {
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
