#include "orbit/sgp4/sgp4.hpp"

#include <cmath>
#include <numbers>

#include "common/constants.hpp"
#include "orbit/sgp4/sgp4_deep_space.hpp"

namespace orbigon::orbit {
namespace {

using wgs72::kJ2;
using wgs72::kJ4;

constexpr double kPi = std::numbers::pi;
constexpr double kTwoThirds = 2.0 / 3.0;
constexpr double kJ3OverJ2 = wgs72::kJ3 / wgs72::kJ2;
constexpr double kMinutesPerDay = 1440.0;
constexpr double kJulianDate1950 = 2433281.5;  // 1949 December 31 0 h

// Orbits of this period (minutes) or longer take the deep-space theory.
constexpr double kDeepSpacePeriod = 225.0;

// Guard of 1 + cos i in the J3 long-period term of retrograde equatorial orbits.
constexpr double kSmallOnePlusCos = 1.5e-12;

// Greenwich mean sidereal time (rad) of a Julian date of UT1, IAU 1982.
double GreenwichMeanSiderealTime(double jd) {
  const double t = (jd - 2451545.0) / 36525.0;
  const double seconds = -6.2e-6 * t * t * t + 0.093104 * t * t +
                         (876600.0 * 3600.0 + 8640184.812866) * t + 67310.54841;
  const double angle = std::fmod(seconds * kRadiansPerDegree / 240.0, kFullTurn);
  return angle < 0.0 ? angle + kFullTurn : angle;
}

double LongitudeJ3Coefficient(double sini, double cosi) {
  const double onePlusCos =
      std::fabs(cosi + 1.0) > kSmallOnePlusCos ? 1.0 + cosi : kSmallOnePlusCos;
  return -0.25 * kJ3OverJ2 * sini * (3.0 + 5.0 * cosi) / onePlusCos;
}

// The un-Kozai'd mean motion (rad/min) of a set's Kozai mean motion: the element sets give
// the one of Kozai's theory, SGP4 works with Brouwer's.
double BrouwerMeanMotion(double kozaiMeanMotion, double cosi2, double eccentricity) {
  const double betaSquared = 1.0 - eccentricity * eccentricity;
  const double ak = std::pow(sdp4::UnitMeanMotion() / kozaiMeanMotion, kTwoThirds);
  const double d1 = 0.75 * kJ2 * (3.0 * cosi2 - 1.0) / (std::sqrt(betaSquared) * betaSquared);
  double delta = d1 / (ak * ak);
  const double adel =
      ak * (1.0 - delta * delta - delta * (1.0 / 3.0 + 134.0 * delta * delta / 81.0));
  delta = d1 / (adel * adel);
  return kozaiMeanMotion / (1.0 + delta);
}

// The atmosphere of the drag model: the density parameter s (Earth radii from the centre)
// and (q0 - s)^4, both lowered for perigees under 156 km.
struct Atmosphere {
  double s;
  double q0MinusSToThe4;
};

Atmosphere AtmosphereFor(double perigeeRadius) {
  const double perigeeHeight = (perigeeRadius - 1.0) * wgs72::kEarthRadius;
  if (perigeeHeight >= 156.0) {
    return {78.0 / wgs72::kEarthRadius + 1.0, std::pow((120.0 - 78.0) / wgs72::kEarthRadius, 4.0)};
  }
  const double sHeight = perigeeHeight < 98.0 ? 20.0 : perigeeHeight - 78.0;
  return {sHeight / wgs72::kEarthRadius + 1.0,
          std::pow((120.0 - sHeight) / wgs72::kEarthRadius, 4.0)};
}

// The epoch orbit every part of the initialisation starts from.
struct EpochOrbit {
  double a;  // Brouwer semimajor axis, Earth radii
  double n;  // Brouwer mean motion, rad/min
  double e, betaSquared, beta;
  double sini, cosi, cosi2;
};

// Secular rates of J2 (to second order) and J4; returns the first-order J2 node rate,
// which the node's drag term takes.
double SetGravityRates(Sgp4Model& m, const EpochOrbit& o) {
  const double p = o.a * o.betaSquared;
  const double cosi2 = o.cosi2;
  const double cosi4 = cosi2 * cosi2;
  const double pInvSquared = 1.0 / (p * p);
  const double k1 = 1.5 * kJ2 * pInvSquared * o.n;
  const double k2 = 0.5 * k1 * kJ2 * pInvSquared;
  const double k4 = -0.46875 * kJ4 * pInvSquared * pInvSquared * o.n;
  m.meanAnomalyRate = o.n + 0.5 * k1 * o.beta * m.threeCos2iMinus1 +
                      0.0625 * k2 * o.beta * (13.0 - 78.0 * cosi2 + 137.0 * cosi4);
  m.perigeeRate = -0.5 * k1 * (1.0 - 5.0 * cosi2) +
                  0.0625 * k2 * (7.0 - 114.0 * cosi2 + 395.0 * cosi4) +
                  k4 * (3.0 - 36.0 * cosi2 + 49.0 * cosi4);
  const double nodeRateJ2 = -k1 * o.cosi;
  m.nodeRate =
      nodeRateJ2 + (0.5 * k2 * (4.0 - 19.0 * cosi2) + 2.0 * k4 * (3.0 - 7.0 * cosi2)) * o.cosi;
  return nodeRateJ2;
}

// The drag coefficients C1, C4, C5, the drag terms of perigee, anomaly and node, and the
// higher powers of time of the full drag model.
void SetDragTerms(Sgp4Model& m, const EpochOrbit& o, double nodeRateJ2) {
  const Atmosphere atmosphere = AtmosphereFor(o.a * (1.0 - o.e));
  const double a = o.a;
  const double e = o.e;
  const double n = o.n;
  const double s = atmosphere.s;
  const double xi = 1.0 / (a - s);
  m.eta = a * e * xi;
  const double eta = m.eta;
  const double eta2 = eta * eta;
  const double eEta = e * eta;
  const double psi2 = std::fabs(1.0 - eta2);
  const double coef = atmosphere.q0MinusSToThe4 * std::pow(xi, 4.0);
  const double coef1 = coef / std::pow(psi2, 3.5);
  const double c2 =
      coef1 * n *
      (a * (1.0 + 1.5 * eta2 + eEta * (4.0 + eta2)) +
       0.375 * kJ2 * xi / psi2 * m.threeCos2iMinus1 * (8.0 + 3.0 * eta2 * (8.0 + eta2)));
  m.c1 = m.bstar * c2;
  const double c3 = e > 1.0e-4 ? -2.0 * coef * xi * kJ3OverJ2 * n * o.sini / e : 0.0;
  m.c4 = 2.0 * n * coef1 * a * o.betaSquared *
         (eta * (2.0 + 0.5 * eta2) + e * (0.5 + 2.0 * eta2) -
          kJ2 * xi / (a * psi2) *
              (-3.0 * m.threeCos2iMinus1 * (1.0 - 2.0 * eEta + eta2 * (1.5 - 0.5 * eEta)) +
               0.75 * m.oneMinusCos2i * (2.0 * eta2 - eEta * (1.0 + eta2)) *
                   std::cos(2.0 * m.argumentOfPerigee)));
  m.c5 = 2.0 * coef1 * a * o.betaSquared * (1.0 + 2.75 * (eta2 + eEta) + eEta * eta2);

  m.perigeeDragCoefficient = m.bstar * c3 * std::cos(m.argumentOfPerigee);
  m.meanAnomalyDragCoefficient = e > 1.0e-4 ? -kTwoThirds * coef * m.bstar / eEta : 0.0;
  m.nodeDragCoefficient = 3.5 * o.betaSquared * nodeRateJ2 * m.c1;
  m.t2Coefficient = 1.5 * m.c1;
  const double delta0 = 1.0 + eta * std::cos(m.meanAnomaly);
  m.delta0Cubed = delta0 * delta0 * delta0;
  m.sinMeanAnomaly0 = std::sin(m.meanAnomaly);
  if (m.simplifiedDrag) return;

  const double c1Squared = m.c1 * m.c1;
  m.d2 = 4.0 * a * xi * c1Squared;
  const double k = m.d2 * xi * m.c1 / 3.0;
  m.d3 = (17.0 * a + s) * k;
  m.d4 = 0.5 * k * a * xi * (221.0 * a + 31.0 * s) * m.c1;
  m.t3Coefficient = m.d2 + 2.0 * c1Squared;
  m.t4Coefficient = 0.25 * (3.0 * m.d3 + m.c1 * (12.0 * m.d2 + 10.0 * c1Squared));
  m.t5Coefficient = 0.2 * (3.0 * m.d4 + 12.0 * m.c1 * m.d3 + 6.0 * m.d2 * m.d2 +
                           15.0 * c1Squared * (2.0 * m.d2 + c1Squared));
}

sdp4::DeepSpaceEpoch DeepSpaceEpochOf(const Sgp4Model& m) {
  sdp4::DeepSpaceEpoch epoch;
  // The lunar-solar terms take the epoch from one Julian date, rounded to its double
  // (about 4e-5 s today); the published verification states were made so, and a
  // distant, eccentric orbit shows the difference at the 1e-7 km level.
  const double epochJulianDate = m.epochJd + m.epochJdFraction;
  epoch.daysSince1950 = epochJulianDate - kJulianDate1950;
  epoch.siderealTime = GreenwichMeanSiderealTime(epochJulianDate);
  epoch.eccentricity = m.eccentricity;
  epoch.inclination = m.inclination;
  epoch.rightAscension = m.rightAscension;
  epoch.argumentOfPerigee = m.argumentOfPerigee;
  epoch.meanAnomaly = m.meanAnomaly;
  epoch.meanMotion = m.meanMotion;
  epoch.meanAnomalyRate = m.meanAnomalyRate;
  epoch.perigeeRate = m.perigeeRate;
  epoch.nodeRate = m.nodeRate;
  return epoch;
}

// The mean elements at a time with the secular effects of gravity, drag and, in deep
// space, of the Moon and the Sun and the resonances; then the drag's change of the
// semimajor axis (the factor tempA^2), eccentricity and mean anomaly.
struct SecularState {
  sdp4::MeanElementsAt mean;
  double semimajorAxis;
  double meanMotion;  // of that axis
  Sgp4Error error;
};

SecularState SecularStateAt(const Sgp4Model& m, double t, ResonanceSteps* steps) {
  const double meanAnomalyDf = m.meanAnomaly + m.meanAnomalyRate * t;
  const double perigeeDf = m.argumentOfPerigee + m.perigeeRate * t;
  const double nodeDf = m.rightAscension + m.nodeRate * t;
  const double t2 = t * t;
  SecularState s{{m.eccentricity, m.inclination, nodeDf + m.nodeDragCoefficient * t2, perigeeDf,
                  meanAnomalyDf, m.meanMotion},
                 0.0,
                 0.0,
                 Sgp4Error::None};
  sdp4::MeanElementsAt& mean = s.mean;
  double tempA = 1.0 - m.c1 * t;
  double tempE = m.bstar * m.c4 * t;
  double tempL = m.t2Coefficient * t2;
  if (!m.simplifiedDrag) {
    const double delta = 1.0 + m.eta * std::cos(meanAnomalyDf);
    const double perigeeDrag = m.perigeeDragCoefficient * t;
    const double anomalyDrag =
        m.meanAnomalyDragCoefficient * (delta * delta * delta - m.delta0Cubed);
    const double drag = perigeeDrag + anomalyDrag;
    mean.meanAnomaly = meanAnomalyDf + drag;
    mean.argumentOfPerigee = perigeeDf - drag;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    tempA = tempA - m.d2 * t2 - m.d3 * t3 - m.d4 * t4;
    tempE = tempE + m.bstar * m.c5 * (std::sin(mean.meanAnomaly) - m.sinMeanAnomaly0);
    tempL = tempL + m.t3Coefficient * t3 + t4 * (m.t4Coefficient + t * m.t5Coefficient);
  }
  if (m.deepSpace) mean = sdp4::ApplyDeepSpaceSecular(m, mean, t, steps);

  if (!(mean.meanMotion > 0.0)) {
    s.error = Sgp4Error::MeanMotion;
    return s;
  }
  s.semimajorAxis = std::pow(sdp4::UnitMeanMotion() / mean.meanMotion, kTwoThirds) * tempA * tempA;
  s.meanMotion = sdp4::UnitMeanMotion() / std::pow(s.semimajorAxis, 1.5);
  mean.eccentricity = mean.eccentricity - tempE;
  if (!(mean.eccentricity < 1.0 && mean.eccentricity >= -0.001)) {
    s.error = Sgp4Error::MeanElements;
    return s;
  }
  if (mean.eccentricity < 1.0e-6) mean.eccentricity = 1.0e-6;
  mean.meanAnomaly = mean.meanAnomaly + m.meanMotion * tempL;
  const double longitude = mean.meanAnomaly + mean.argumentOfPerigee + mean.rightAscension;
  mean.rightAscension = std::fmod(mean.rightAscension, kFullTurn);
  mean.argumentOfPerigee = std::fmod(mean.argumentOfPerigee, kFullTurn);
  mean.meanAnomaly = std::fmod(
      std::fmod(longitude, kFullTurn) - mean.argumentOfPerigee - mean.rightAscension, kFullTurn);
  return s;
}

// The periodic coefficients that depend on the inclination alone: the long-period J3 ones
// and those of the short-period J2 terms.
struct InclinationFunctions {
  double longitudeJ3, axisJ3;
  double threeCos2iMinus1, oneMinusCos2i, sevenCos2iMinus1;
};

InclinationFunctions InclinationFunctionsOf(double sini, double cosi) {
  const double cosi2 = cosi * cosi;
  return {LongitudeJ3Coefficient(sini, cosi), -0.5 * kJ3OverJ2 * sini, 3.0 * cosi2 - 1.0,
          1.0 - cosi2, 7.0 * cosi2 - 1.0};
}

struct EccentricAnomaly {
  double sinE, cosE;
};

// Kepler's equation for E + omega in the eccentricity-vector form (axn, ayn), from the
// mean longitude from the node u; Newton steps no larger than 0.95 rad.
EccentricAnomaly SolveKepler(double u, double axn, double ayn) {
  double eo1 = u;
  EccentricAnomaly anomaly{0.0, 0.0};
  double correction = 9999.9;
  for (int iteration = 1; std::fabs(correction) >= 1.0e-12 && iteration <= 10; ++iteration) {
    anomaly = {std::sin(eo1), std::cos(eo1)};
    correction = (u - ayn * anomaly.cosE + axn * anomaly.sinE - eo1) /
                 (1.0 - anomaly.cosE * axn - anomaly.sinE * ayn);
    if (std::fabs(correction) >= 0.95) correction = correction > 0.0 ? 0.95 : -0.95;
    eo1 = eo1 + correction;
  }
  return anomaly;
}

// The osculating state of the mean elements `mean` (with the lunar-solar periodics
// already in, the sine and cosine of their inclination `inclination`) of semimajor axis a
// and mean motion n: long-period J3 terms, Kepler's equation, short-period J2 terms, and
// the position and velocity in TEME.
TemeState OsculatingState(const sdp4::MeanElementsAt& mean, double a, double n,
                          const InclinationFunctions& f, const sdp4::SineCosine& inclination) {
  TemeState state;
  const double e = mean.eccentricity;
  const double sini = inclination.sin;
  const double cosi = inclination.cos;

  const double axn = e * std::cos(mean.argumentOfPerigee);
  const double oneOverP = 1.0 / (a * (1.0 - e * e));
  const double ayn = e * std::sin(mean.argumentOfPerigee) + oneOverP * f.axisJ3;
  const double trueLongitude = mean.meanAnomaly + mean.argumentOfPerigee + mean.rightAscension +
                               oneOverP * f.longitudeJ3 * axn;
  const EccentricAnomaly anomaly =
      SolveKepler(std::fmod(trueLongitude - mean.rightAscension, kFullTurn), axn, ayn);
  const double sinE = anomaly.sinE;
  const double cosE = anomaly.cosE;

  const double eCosE = axn * cosE + ayn * sinE;
  const double eSinE = axn * sinE - ayn * cosE;
  const double eSquared = axn * axn + ayn * ayn;
  const double pl = a * (1.0 - eSquared);
  if (!(pl >= 0.0)) {
    state.error = Sgp4Error::SemilatusRectum;
    return state;
  }
  const double r = a * (1.0 - eCosE);
  const double rDot = std::sqrt(a) * eSinE / r;
  const double rfDot = std::sqrt(pl) / r;
  const double betaL = std::sqrt(1.0 - eSquared);
  const double k = eSinE / (1.0 + betaL);
  const double sinu = a / r * (sinE - ayn - axn * k);
  const double cosu = a / r * (cosE - axn + ayn * k);
  const double argumentOfLatitude = std::atan2(sinu, cosu);
  const double sin2u = (cosu + cosu) * sinu;
  const double cos2u = 1.0 - 2.0 * sinu * sinu;
  const double k1 = 0.5 * kJ2 * (1.0 / pl);
  const double k2 = k1 * (1.0 / pl);

  const double radius =
      r * (1.0 - 1.5 * k2 * betaL * f.threeCos2iMinus1) + 0.5 * k1 * f.oneMinusCos2i * cos2u;
  const double uk = argumentOfLatitude - 0.25 * k2 * f.sevenCos2iMinus1 * sin2u;
  const double nodeK = mean.rightAscension + 1.5 * k2 * cosi * sin2u;
  const double inclinationK = mean.inclination + 1.5 * k2 * cosi * sini * cos2u;
  const double radiusDot = rDot - n * k1 * f.oneMinusCos2i * sin2u / sdp4::UnitMeanMotion();
  const double rfDotK = rfDot + n * k1 * (f.oneMinusCos2i * cos2u + 1.5 * f.threeCos2iMinus1) /
                                    sdp4::UnitMeanMotion();

  // Orientation vectors: U towards the satellite, V along its motion in the orbit plane.
  const double sinuk = std::sin(uk);
  const double cosuk = std::cos(uk);
  const double sinNode = std::sin(nodeK);
  const double cosNode = std::cos(nodeK);
  const double sinik = std::sin(inclinationK);
  const double cosik = std::cos(inclinationK);
  const double mx = -sinNode * cosik;
  const double my = cosNode * cosik;
  const std::array<double, 3> uVector{mx * sinuk + cosNode * cosuk, my * sinuk + sinNode * cosuk,
                                      sinik * sinuk};
  const std::array<double, 3> vVector{mx * cosuk - cosNode * sinuk, my * cosuk - sinNode * sinuk,
                                      sinik * cosuk};
  const double kmPerSecond = wgs72::kEarthRadius * sdp4::UnitMeanMotion() / 60.0;
  for (int i = 0; i < 3; ++i) {
    state.position_km[i] = radius * uVector[i] * wgs72::kEarthRadius;
    state.velocity_km_s[i] = (radiusDot * uVector[i] + rfDotK * vVector[i]) * kmPerSecond;
  }
  if (radius < 1.0) state.error = Sgp4Error::Decayed;
  return state;
}

}  // namespace

const char* Describe(Sgp4Error error) {
  switch (error) {
    case Sgp4Error::None:
      return "no error";
    case Sgp4Error::MeanElements:
      return "mean eccentricity out of range";
    case Sgp4Error::MeanMotion:
      return "mean motion is not positive";
    case Sgp4Error::PerturbedEccentricity:
      return "perturbed eccentricity out of range";
    case Sgp4Error::SemilatusRectum:
      return "semilatus rectum is negative";
    case Sgp4Error::SubOrbital:
      return "epoch elements are sub-orbital";
    case Sgp4Error::Decayed:
      return "satellite has decayed";
  }
  return "unknown error";
}

Sgp4Model InitializeSgp4(const MeanElements& elements) {
  Sgp4Model m;
  m.epochJd = elements.epochJd;
  m.epochJdFraction = elements.epochJdFraction;
  m.inclination = elements.inclination_deg * kRadiansPerDegree;
  m.rightAscension = elements.rightAscension_deg * kRadiansPerDegree;
  m.eccentricity = elements.eccentricity;
  m.argumentOfPerigee = elements.argumentOfPerigee_deg * kRadiansPerDegree;
  m.meanAnomaly = elements.meanAnomaly_deg * kRadiansPerDegree;
  m.bstar = elements.bstar;
  const double kozaiMeanMotion = elements.meanMotion_revPerDay / (kMinutesPerDay / kFullTurn);
  // Elements that describe no elliptic orbit stop here (also NaN ones): the expressions
  // below would give no error, only non-finite states.
  if (!(m.eccentricity >= 0.0 && m.eccentricity < 1.0)) {
    m.initError = Sgp4Error::MeanElements;
    return m;
  }
  if (!(kozaiMeanMotion > 0.0 && std::isfinite(kozaiMeanMotion))) {
    m.initError = Sgp4Error::MeanMotion;
    return m;
  }

  EpochOrbit o{};
  o.e = m.eccentricity;
  o.betaSquared = 1.0 - o.e * o.e;
  o.beta = std::sqrt(o.betaSquared);
  o.cosi = std::cos(m.inclination);
  o.sini = std::sin(m.inclination);
  o.cosi2 = o.cosi * o.cosi;
  m.meanMotion = BrouwerMeanMotion(kozaiMeanMotion, o.cosi2, o.e);
  o.n = m.meanMotion;
  o.a = std::pow(sdp4::UnitMeanMotion() / o.n, kTwoThirds);

  const InclinationFunctions f = InclinationFunctionsOf(o.sini, o.cosi);
  m.longitudeJ3Coefficient = f.longitudeJ3;
  m.axisJ3Coefficient = f.axisJ3;
  m.threeCos2iMinus1 = f.threeCos2iMinus1;
  m.oneMinusCos2i = f.oneMinusCos2i;
  m.sevenCos2iMinus1 = f.sevenCos2iMinus1;

  m.deepSpace = kFullTurn / o.n >= kDeepSpacePeriod;
  m.simplifiedDrag = m.deepSpace || o.a * (1.0 - o.e) < 220.0 / wgs72::kEarthRadius + 1.0;
  const double nodeRateJ2 = SetGravityRates(m, o);
  SetDragTerms(m, o, nodeRateJ2);
  if (m.deepSpace) m.deep = sdp4::InitializeDeepSpace(DeepSpaceEpochOf(m));

  m.initError = PropagateSgp4(m, 0.0).error;
  return m;
}

bool IsDeepSpace(const Sgp4Model& model) {
  return model.deepSpace;
}

// The state at `t`; the resonance from the epoch when `steps` is null.
static TemeState StateAt(const Sgp4Model& m, double t, ResonanceSteps* steps) {
  if (m.error() != Sgp4Error::None) return {.error = m.error()};
  SecularState secular = SecularStateAt(m, t, steps);
  if (secular.error != Sgp4Error::None) return {.error = secular.error};
  sdp4::MeanElementsAt& mean = secular.mean;
  if (!m.deepSpace) {
    return OsculatingState(mean, secular.semimajorAxis, secular.meanMotion,
                           {m.longitudeJ3Coefficient, m.axisJ3Coefficient, m.threeCos2iMinus1,
                            m.oneMinusCos2i, m.sevenCos2iMinus1},
                           {std::sin(mean.inclination), std::cos(mean.inclination)});
  }

  // The lunar-solar periodics move the inclination, and the coefficients of it with it.
  sdp4::SineCosine inclination;
  mean = sdp4::ApplyLunarSolarPeriodics(m.deep.periodics, mean, t, inclination);
  if (mean.inclination < 0.0) {
    mean.inclination = -mean.inclination;
    mean.rightAscension = mean.rightAscension + kPi;
    mean.argumentOfPerigee = mean.argumentOfPerigee - kPi;
    inclination = {std::sin(mean.inclination), std::cos(mean.inclination)};
  }
  if (mean.eccentricity < 0.0 || mean.eccentricity > 1.0) {
    return {.error = Sgp4Error::PerturbedEccentricity};
  }
  return OsculatingState(mean, secular.semimajorAxis, secular.meanMotion,
                         InclinationFunctionsOf(inclination.sin, inclination.cos), inclination);
}

TemeState PropagateSgp4(const Sgp4Model& model, double minutesSinceEpoch) {
  return StateAt(model, minutesSinceEpoch, nullptr);
}

TemeState PropagateSgp4(const Sgp4Model& model, double minutesSinceEpoch, ResonanceSteps& steps) {
  return StateAt(model, minutesSinceEpoch, &steps);
}

}  // namespace orbigon::orbit
