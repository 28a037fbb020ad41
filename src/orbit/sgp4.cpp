#include "orbit/sgp4.hpp"

#include <cmath>
#include <numbers>

#include "common/constants.hpp"
#include "orbit/sgp4_deep_space.hpp"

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

  const double e = m.eccentricity;
  const double betaSquared = 1.0 - e * e;
  const double beta = std::sqrt(betaSquared);
  const double cosi = std::cos(m.inclination);
  const double sini = std::sin(m.inclination);
  const double cosi2 = cosi * cosi;
  m.meanMotion = BrouwerMeanMotion(kozaiMeanMotion, cosi2, e);
  const double n = m.meanMotion;

  const double a = std::pow(sdp4::UnitMeanMotion() / n, kTwoThirds);
  const double p = a * betaSquared;
  const double perigeeRadius = a * (1.0 - e);
  const double oneMinus5Cos2i = 1.0 - 5.0 * cosi2;
  m.threeCos2iMinus1 = 3.0 * cosi2 - 1.0;
  m.oneMinusCos2i = 1.0 - cosi2;
  m.sevenCos2iMinus1 = 7.0 * cosi2 - 1.0;
  m.simplifiedDrag = perigeeRadius < 220.0 / wgs72::kEarthRadius + 1.0;

  // The atmosphere's density parameter s and (q0 - s)^4, lowered for perigees under 156 km.
  double s = 78.0 / wgs72::kEarthRadius + 1.0;
  double q0MinusSToThe4 = std::pow((120.0 - 78.0) / wgs72::kEarthRadius, 4.0);
  const double perigeeHeight = (perigeeRadius - 1.0) * wgs72::kEarthRadius;
  if (perigeeHeight < 156.0) {
    double sHeight = perigeeHeight - 78.0;
    if (perigeeHeight < 98.0) sHeight = 20.0;
    q0MinusSToThe4 = std::pow((120.0 - sHeight) / wgs72::kEarthRadius, 4.0);
    s = sHeight / wgs72::kEarthRadius + 1.0;
  }

  const double xi = 1.0 / (a - s);
  m.eta = a * e * xi;
  const double eta = m.eta;
  const double eta2 = eta * eta;
  const double eEta = e * eta;
  const double psi2 = std::fabs(1.0 - eta2);
  const double coef = q0MinusSToThe4 * std::pow(xi, 4.0);
  const double coef1 = coef / std::pow(psi2, 3.5);
  const double c2 =
      coef1 * n *
      (a * (1.0 + 1.5 * eta2 + eEta * (4.0 + eta2)) +
       0.375 * kJ2 * xi / psi2 * m.threeCos2iMinus1 * (8.0 + 3.0 * eta2 * (8.0 + eta2)));
  m.c1 = m.bstar * c2;
  const double c3 = e > 1.0e-4 ? -2.0 * coef * xi * kJ3OverJ2 * n * sini / e : 0.0;
  m.c4 = 2.0 * n * coef1 * a * betaSquared *
         (eta * (2.0 + 0.5 * eta2) + e * (0.5 + 2.0 * eta2) -
          kJ2 * xi / (a * psi2) *
              (-3.0 * m.threeCos2iMinus1 * (1.0 - 2.0 * eEta + eta2 * (1.5 - 0.5 * eEta)) +
               0.75 * m.oneMinusCos2i * (2.0 * eta2 - eEta * (1.0 + eta2)) *
                   std::cos(2.0 * m.argumentOfPerigee)));
  m.c5 = 2.0 * coef1 * a * betaSquared * (1.0 + 2.75 * (eta2 + eEta) + eEta * eta2);

  // Secular rates of J2 (to second order) and J4.
  const double cosi4 = cosi2 * cosi2;
  const double pInvSquared = 1.0 / (p * p);
  const double k1 = 1.5 * kJ2 * pInvSquared * n;
  const double k2 = 0.5 * k1 * kJ2 * pInvSquared;
  const double k4 = -0.46875 * kJ4 * pInvSquared * pInvSquared * n;
  m.meanAnomalyRate = n + 0.5 * k1 * beta * m.threeCos2iMinus1 +
                      0.0625 * k2 * beta * (13.0 - 78.0 * cosi2 + 137.0 * cosi4);
  m.perigeeRate = -0.5 * k1 * oneMinus5Cos2i + 0.0625 * k2 * (7.0 - 114.0 * cosi2 + 395.0 * cosi4) +
                  k4 * (3.0 - 36.0 * cosi2 + 49.0 * cosi4);
  const double nodeRateJ2 = -k1 * cosi;
  m.nodeRate =
      nodeRateJ2 + (0.5 * k2 * (4.0 - 19.0 * cosi2) + 2.0 * k4 * (3.0 - 7.0 * cosi2)) * cosi;

  m.perigeeDragCoefficient = m.bstar * c3 * std::cos(m.argumentOfPerigee);
  m.meanAnomalyDragCoefficient = e > 1.0e-4 ? -kTwoThirds * coef * m.bstar / eEta : 0.0;
  m.nodeDragCoefficient = 3.5 * betaSquared * nodeRateJ2 * m.c1;
  m.t2Coefficient = 1.5 * m.c1;
  m.longitudeJ3Coefficient = LongitudeJ3Coefficient(sini, cosi);
  m.axisJ3Coefficient = -0.5 * kJ3OverJ2 * sini;
  const double delta0 = 1.0 + eta * std::cos(m.meanAnomaly);
  m.delta0Cubed = delta0 * delta0 * delta0;
  m.sinMeanAnomaly0 = std::sin(m.meanAnomaly);

  if (kFullTurn / n >= kDeepSpacePeriod) {
    m.deepSpace = true;
    m.simplifiedDrag = true;
    sdp4::DeepSpaceEpoch epoch;
    // The lunar-solar terms take the epoch from one Julian date, rounded to its double
    // (about 4e-5 s today); the published verification states were made so, and a
    // distant, eccentric orbit shows the difference at the 1e-7 km level.
    const double epochJulianDate = m.epochJd + m.epochJdFraction;
    epoch.daysSince1950 = epochJulianDate - kJulianDate1950;
    epoch.siderealTime = GreenwichMeanSiderealTime(epochJulianDate);
    epoch.eccentricity = e;
    epoch.inclination = m.inclination;
    epoch.rightAscension = m.rightAscension;
    epoch.argumentOfPerigee = m.argumentOfPerigee;
    epoch.meanAnomaly = m.meanAnomaly;
    epoch.meanMotion = n;
    epoch.meanAnomalyRate = m.meanAnomalyRate;
    epoch.perigeeRate = m.perigeeRate;
    epoch.nodeRate = m.nodeRate;
    m.deep = sdp4::InitializeDeepSpace(epoch);
  }

  if (!m.simplifiedDrag) {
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

  m.initError = PropagateSgp4(m, 0.0).error;
  return m;
}

bool IsDeepSpace(const Sgp4Model& model) {
  return model.deepSpace;
}

TemeState PropagateSgp4(const Sgp4Model& m, double t) {
  TemeState state;
  state.error = m.error();
  if (state.error != Sgp4Error::None) return state;

  // Secular gravity and drag.
  const double meanAnomalyDf = m.meanAnomaly + m.meanAnomalyRate * t;
  const double perigeeDf = m.argumentOfPerigee + m.perigeeRate * t;
  const double nodeDf = m.rightAscension + m.nodeRate * t;
  const double t2 = t * t;
  sdp4::MeanElementsAt mean{m.eccentricity, m.inclination, nodeDf + m.nodeDragCoefficient * t2,
                            perigeeDf,      meanAnomalyDf, m.meanMotion};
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
  if (m.deepSpace) mean = sdp4::ApplyDeepSpaceSecular(m, mean, t);

  if (!(mean.meanMotion > 0.0)) {
    state.error = Sgp4Error::MeanMotion;
    return state;
  }
  const double a = std::pow(sdp4::UnitMeanMotion() / mean.meanMotion, kTwoThirds) * tempA * tempA;
  const double n = sdp4::UnitMeanMotion() / std::pow(a, 1.5);
  mean.eccentricity = mean.eccentricity - tempE;
  if (!(mean.eccentricity < 1.0 && mean.eccentricity >= -0.001)) {
    state.error = Sgp4Error::MeanElements;
    return state;
  }
  if (mean.eccentricity < 1.0e-6) mean.eccentricity = 1.0e-6;
  mean.meanAnomaly = mean.meanAnomaly + m.meanMotion * tempL;
  const double longitude = mean.meanAnomaly + mean.argumentOfPerigee + mean.rightAscension;
  mean.rightAscension = std::fmod(mean.rightAscension, kFullTurn);
  mean.argumentOfPerigee = std::fmod(mean.argumentOfPerigee, kFullTurn);
  mean.meanAnomaly = std::fmod(
      std::fmod(longitude, kFullTurn) - mean.argumentOfPerigee - mean.rightAscension, kFullTurn);

  // Lunar-solar periodics, and the long-period coefficients of the perturbed inclination.
  double longitudeJ3 = m.longitudeJ3Coefficient;
  double axisJ3 = m.axisJ3Coefficient;
  double threeCos2iMinus1 = m.threeCos2iMinus1;
  double oneMinusCos2i = m.oneMinusCos2i;
  double sevenCos2iMinus1 = m.sevenCos2iMinus1;
  if (m.deepSpace) {
    mean = sdp4::ApplyLunarSolarPeriodics(m.deep.periodics, mean, t);
    if (mean.inclination < 0.0) {
      mean.inclination = -mean.inclination;
      mean.rightAscension = mean.rightAscension + kPi;
      mean.argumentOfPerigee = mean.argumentOfPerigee - kPi;
    }
    if (mean.eccentricity < 0.0 || mean.eccentricity > 1.0) {
      state.error = Sgp4Error::PerturbedEccentricity;
      return state;
    }
    const double sinip = std::sin(mean.inclination);
    const double cosip = std::cos(mean.inclination);
    axisJ3 = -0.5 * kJ3OverJ2 * sinip;
    longitudeJ3 = LongitudeJ3Coefficient(sinip, cosip);
    const double cos2 = cosip * cosip;
    threeCos2iMinus1 = 3.0 * cos2 - 1.0;
    oneMinusCos2i = 1.0 - cos2;
    sevenCos2iMinus1 = 7.0 * cos2 - 1.0;
  }
  const double e = mean.eccentricity;
  const double sini = std::sin(mean.inclination);
  const double cosi = std::cos(mean.inclination);

  // Long-period J3 terms, in the components of the eccentricity vector.
  const double axn = e * std::cos(mean.argumentOfPerigee);
  const double oneOverP = 1.0 / (a * (1.0 - e * e));
  const double ayn = e * std::sin(mean.argumentOfPerigee) + oneOverP * axisJ3;
  const double trueLongitude = mean.meanAnomaly + mean.argumentOfPerigee + mean.rightAscension +
                               oneOverP * longitudeJ3 * axn;

  // Kepler's equation in the eccentricity-vector form, Newton steps no larger than 0.95 rad.
  const double u = std::fmod(trueLongitude - mean.rightAscension, kFullTurn);
  double eo1 = u;
  double sinEo1 = 0.0;
  double cosEo1 = 0.0;
  double correction = 9999.9;
  for (int iteration = 1; std::fabs(correction) >= 1.0e-12 && iteration <= 10; ++iteration) {
    sinEo1 = std::sin(eo1);
    cosEo1 = std::cos(eo1);
    correction = (u - ayn * cosEo1 + axn * sinEo1 - eo1) / (1.0 - cosEo1 * axn - sinEo1 * ayn);
    if (std::fabs(correction) >= 0.95) correction = correction > 0.0 ? 0.95 : -0.95;
    eo1 = eo1 + correction;
  }

  // Short-period J2 terms.
  const double eCosE = axn * cosEo1 + ayn * sinEo1;
  const double eSinE = axn * sinEo1 - ayn * cosEo1;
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
  const double sinu = a / r * (sinEo1 - ayn - axn * k);
  const double cosu = a / r * (cosEo1 - axn + ayn * k);
  const double argumentOfLatitude = std::atan2(sinu, cosu);
  const double sin2u = (cosu + cosu) * sinu;
  const double cos2u = 1.0 - 2.0 * sinu * sinu;
  const double k1 = 0.5 * kJ2 * (1.0 / pl);
  const double k2 = k1 * (1.0 / pl);

  const double radius =
      r * (1.0 - 1.5 * k2 * betaL * threeCos2iMinus1) + 0.5 * k1 * oneMinusCos2i * cos2u;
  const double uk = argumentOfLatitude - 0.25 * k2 * sevenCos2iMinus1 * sin2u;
  const double nodeK = mean.rightAscension + 1.5 * k2 * cosi * sin2u;
  const double inclinationK = mean.inclination + 1.5 * k2 * cosi * sini * cos2u;
  const double radiusDot = rDot - n * k1 * oneMinusCos2i * sin2u / sdp4::UnitMeanMotion();
  const double rfDotK =
      rfDot + n * k1 * (oneMinusCos2i * cos2u + 1.5 * threeCos2iMinus1) / sdp4::UnitMeanMotion();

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

}  // namespace orbigon::orbit
