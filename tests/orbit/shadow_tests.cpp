#include "orbit/shadow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "common/constants.hpp"
#include "orbit/orbit_derivative.hpp"
#include "orbit/rkf78.hpp"

namespace orbigon::orbit {
namespace {

using Vector = std::array<double, 3>;

constexpr double kSunDistance_km = 149597870.7;
const Vector kSun = {kSunDistance_km, 0, 0};

double Dot(const Vector& a, const Vector& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The Sun `near` moved by `distance_km` five ways: across the line of sight toward and away
// from the satellite's side (`tilt` about the line), along the line both ways, and in a
// random direction.
std::array<Vector, 5> MovedSuns(const Vector& near, double tilt, double distance_km,
                                std::mt19937_64& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  const Vector across = {0, std::cos(tilt), std::sin(tilt)};
  Vector random3 = {unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5};
  const double length = std::sqrt(Dot(random3, random3));
  for (double& v : random3) v /= length;
  const Vector moves[] = {
      across, {-across[0], -across[1], -across[2]}, {1, 0, 0}, {-1, 0, 0}, random3};
  std::array<Vector, 5> suns;
  for (int m = 0; m < 5; ++m) {
    for (int k = 0; k < 3; ++k) suns[m][k] = near[k] + moves[m][k] * distance_km;
  }
  return suns;
}

// An independent count: the share of a fine grid of points on the Sun's disc (facing the
// satellite) whose ray from the satellite misses the Earth's sphere.
double SampledSunlitFraction(const Vector& satellite) {
  const Vector toSun = {kSun[0] - satellite[0], kSun[1] - satellite[1], kSun[2] - satellite[2]};
  const double length = std::sqrt(Dot(toSun, toSun));
  const Vector w = {toSun[0] / length, toSun[1] / length, toSun[2] / length};
  // Two unit vectors across the line of sight.
  Vector u = std::abs(w[2]) < 0.9 ? Vector{-w[1], w[0], 0} : Vector{0, -w[2], w[1]};
  const double uLength = std::sqrt(Dot(u, u));
  for (double& v : u) v /= uLength;
  const Vector v = {w[1] * u[2] - w[2] * u[1], w[2] * u[0] - w[0] * u[2],
                    w[0] * u[1] - w[1] * u[0]};

  constexpr int kGrid = 600;
  int onDisc = 0;
  int seen = 0;
  for (int i = 0; i < kGrid; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      const double p = (2 * (i + 0.5) / kGrid - 1);
      const double q = (2 * (j + 0.5) / kGrid - 1);
      if (p * p + q * q > 1) continue;
      ++onDisc;
      Vector ray;
      for (int k = 0; k < 3; ++k) ray[k] = toSun[k] + SunRadius * (p * u[k] + q * v[k]);
      const double rayLength = std::sqrt(Dot(ray, ray));
      for (double& r : ray) r /= rayLength;
      // The ray satellite + s ray meets the sphere when the closest approach to the centre,
      // ahead of the satellite, is within EarthRadius.
      const double along = -Dot(satellite, ray);
      const double closest2 = Dot(satellite, satellite) - along * along;
      const bool blocked = along > 0 && closest2 < EarthRadius * EarthRadius;
      seen += !blocked;
    }
  }
  return static_cast<double>(seen) / onDisc;
}

TEST(SunlitFraction, Table) {
  struct Case {
    std::string where;
    Vector satellite;
    double fraction;  // NaN: the sampled reference
  };
  const double kSampled = std::nan("");
  // At 7000 km the Earth's disc has a radius of asin(6378.14 / 7000) = 65.67 deg, so its
  // limb lies 180 - 65.67 degrees from the Sun's direction.
  const double edge = (180 - std::asin(EarthRadius / 7000) / kRadiansPerDegree) * kRadiansPerDegree;
  const std::vector<Case> cases = {
      {"directly behind the Earth", {-7000, 0, 0}, 0},
      {"behind, off the axis but deep in the umbra", {-6000, 3000, 1000}, 0},
      {"beside the Earth", {0, 7000, 0}, 1},
      {"between the Earth and the Sun", {42164, 0, 0}, 1},
      {"at the shadow's edge", {7000 * std::cos(edge), 7000 * std::sin(edge), 0}, kSampled},
      {"deeper in the penumbra, a sixth of the Sun left",
       {7000 * std::cos(edge + 0.0025), 7000 * std::sin(edge + 0.0025), 0},
       kSampled},
      {"beyond the umbra's end, the Earth inside the Sun's disc", {-3.0e6, 0, 0}, kSampled},
  };
  for (const Case& c : cases) {
    const double fraction = SunlitFraction(c.satellite, kSun);
    const double expected =
        std::isnan(c.fraction) ? SampledSunlitFraction(c.satellite) : c.fraction;
    EXPECT_NEAR(fraction, expected, 2e-3) << c.where;
    if (std::isnan(c.fraction)) {
      EXPECT_GT(fraction, 0.05) << c.where;
      EXPECT_LT(fraction, 0.95) << c.where;
    }
  }
}

TEST(SunlitFraction, FallsSteadilyThroughThePenumbra) {
  const double edge = (180 - std::asin(EarthRadius / 7000) / kRadiansPerDegree) * kRadiansPerDegree;
  double previous = 1;
  for (double offset = -0.006; offset <= 0.006; offset += 0.0005) {
    const double angle = edge + offset;
    const double fraction =
        SunlitFraction({7000 * std::cos(angle), 7000 * std::sin(angle), 0}, kSun);
    EXPECT_LE(fraction, previous) << offset;
    previous = fraction;
  }
  EXPECT_EQ(previous, 0);
}

TEST(ClearSunlitFraction, DecidesSunlightAndUmbraAndLeavesThePenumbra) {
  const double edge = (180 - std::asin(EarthRadius / 7000) / kRadiansPerDegree) * kRadiansPerDegree;
  struct Case {
    std::string where;
    Vector satellite;
    double clear;
  };
  const std::vector<Case> cases = {
      {"inside the Earth", {1000, 2000, 0}, 0},
      {"beside the Earth", {0, 7000, 0}, 1},
      {"toward the Sun", {42164, 0, 0}, 1},
      {"geostationary, just out of the shadow",
       {-42164 * std::cos(0.16), 42164 * std::sin(0.16), 0},
       1},
      {"directly behind the Earth", {-7000, 0, 0}, 0},
      {"at the shadow's edge", {7000 * std::cos(edge), 7000 * std::sin(edge), 0}, kUnclearSunlit},
      {"a metre above the ground", {0, EarthRadius + 0.001, 0}, kUnclearSunlit},
      {"beyond the umbra's end", {-3.0e6, 0, 0}, kUnclearSunlit},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClearSunlitFraction(c.satellite, NearSun(kSun, 50)), c.clear) << c.where;
  }
}

// Wherever it decides, it gives what SunlitFraction gives with the exact Sun, to the bit,
// for every Sun within the error: satellites from low orbits to far beyond the Moon, most
// of them within a few microradians of the penumbra's two edges, each against Suns moved
// by the whole error in random directions.
TEST(ClearSunlitFraction, AgreesToTheBitWithTheExactSunWhereverItDecides) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  constexpr double kError_km = 50;
  int decided = 0, samples = 0;
  for (int n = 0; n < 200000; ++n) {
    const double u = unit(random);
    const double radius = EarthRadius * std::pow(200.0, u * u) + 0.01;
    // The angle from the anti-Sun direction at which the satellite's view of the Sun's
    // disc begins or ends to meet the Earth's (a and b the two apparent radii).
    const double a = std::asin(SunRadius / kSunDistance_km);
    const double b = std::asin(EarthRadius / radius);
    const double edges[] = {b + a, b - a};
    const double offset = (unit(random) - 0.5) * (n % 4 == 0 ? 0.2 : 2e-6);
    const double angle = std::numbers::pi - edges[n % 2] - offset;
    const double tilt = (unit(random) - 0.5) * 2;
    const Vector satellite = {radius * std::cos(angle), radius * std::sin(angle) * std::cos(tilt),
                              radius * std::sin(angle) * std::sin(tilt)};
    const Vector near = {kSun[0] + 3000 * (unit(random) - 0.5),
                         kSun[1] + 1e6 * (unit(random) - 0.5),
                         kSun[2] + 1e6 * (unit(random) - 0.5)};
    const double clear = ClearSunlitFraction(satellite, NearSun(near, kError_km));
    if (clear == kUnclearSunlit) continue;
    ++decided;
    // The whole error across the line of sight, where it turns the Sun's direction most,
    // along it and in a random direction.
    for (const Vector& sun : MovedSuns(near, tilt, kError_km, random)) {
      ++samples;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(clear),
                std::bit_cast<std::uint64_t>(SunlitFraction(satellite, sun)))
          << "radius " << radius << ", offset " << offset << ", clear " << clear;
    }
  }
  // Most are decided: the undecided are those within the margins of the penumbra.
  EXPECT_GT(decided, 60000);
  RecordProperty("decided", std::to_string(decided));
  RecordProperty("samples", std::to_string(samples));
}

// How many positions the cones decide, and how many of those differ from SunlitFraction
// with the Sun moved by `moved_km` from the one the cones are aimed by, when the cones
// are sized for an error of `sizedFor_km`. The positions lie within a few kilometres of
// either cone, of the plane where the penumbra begins and of the ground, from low orbits to
// the cones' reach.
struct Tally {
  int decided = 0;
  int differ = 0;
};

Tally CompareWithExactSun(double sizedFor_km, double moved_km, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  Tally tally;
  for (int n = 0; n < 120000; ++n) {
    // Suns at the distances of the year, on the x axis.
    const double d = 1.471e8 + 0.05e8 * unit(random);
    const Vector near = {d, 0, 0};
    const double sinF = (SunRadius + EarthRadius) / d;
    const double sinG = (SunRadius - EarthRadius) / d;
    const double cosF = std::sqrt(1 - sinF * sinF);
    const double cosG = std::sqrt(1 - sinG * sinG);
    // Along the line from the Sun (z, away from it) and across it (rho).
    double z = 0, rho = 0;
    const double offset_km = 3 * (unit(random) - 0.5);
    const double far = std::pow(unit(random), 2);
    switch (n % 4) {
      case 0:  // the penumbra's cone
        z = -30 + (ShadowConeSizes::kConeReach_km * 0.99 + 30) * far;
        rho = EarthRadius / cosF + z * sinF / cosF + offset_km;
        break;
      case 1:  // the umbra's cone
        z = 29 + (ShadowConeSizes::kConeReach_km * 0.99 - 29) * far;
        rho = EarthRadius / cosG - z * sinG / cosG + offset_km;
        if (rho < 0) continue;
        break;
      case 2:  // the plane where the penumbra begins, beside the Earth
        z = -EarthRadius * sinF + offset_km;
        rho = EarthRadius * (1 + 2 * unit(random));
        break;
      default: {  // just above the ground, anywhere
        const double r = EarthRadius + 2 * unit(random);
        const double angle = std::numbers::pi * unit(random);
        z = r * std::cos(angle);
        rho = r * std::sin(angle);
      }
    }
    const double tilt = 2 * std::numbers::pi * unit(random);
    const Vector satellite = {-z, rho * std::cos(tilt), rho * std::sin(tilt)};
    const double fraction = ShadowCones(NearSun(near, sizedFor_km)).Fraction(satellite);
    if (fraction == kUnclearSunlit) continue;
    ++tally.decided;
    // The Sun moved across the line, toward and away from the satellite's side, where it
    // turns the cones most, along the line, and in a random direction.
    for (const Vector& sun : MovedSuns(near, tilt, moved_km, random)) {
      if (std::bit_cast<std::uint64_t>(fraction) !=
          std::bit_cast<std::uint64_t>(SunlitFraction(satellite, sun))) {
        ++tally.differ;
      }
    }
  }
  return tally;
}

// Wherever the cones decide, SunlitFraction gives the same share to the bit for every Sun
// within the error they are sized for; sized for a quarter of the error that the Sun is
// moved by, they are wrong somewhere, so the margin for the Sun's error is not idle.
TEST(ShadowCones, AgreeToTheBitWithTheExactSunWhereverTheyDecide) {
  for (const double error_km : {50.0, 0.0}) {
    const Tally tally = CompareWithExactSun(error_km, error_km, 11);
    EXPECT_EQ(tally.differ, 0) << "sized for " << error_km << " km";
    EXPECT_GT(tally.decided, 50000) << "sized for " << error_km << " km";
  }
  EXPECT_GT(CompareWithExactSun(12.5, 50, 11).differ, 0);
}

TEST(ShadowCones, DecideNothingBeyondTheirBounds) {
  const Vector behind = {-7000, 0, 0};
  EXPECT_EQ(ShadowCones(NearSun(kSun, 50)).Fraction(behind), 0);
  EXPECT_EQ(ShadowCones(NearSun(kSun, 2e4)).Fraction(behind), kUnclearSunlit);
  EXPECT_EQ(ShadowCones(NearSun({1e8, 0, 0}, 50)).Fraction(behind), kUnclearSunlit);
  EXPECT_EQ(ShadowCones(NearSun(kSun, 50)).Fraction({-2e6, 0, 0}), kUnclearSunlit);
  const double nan = std::nan("");
  EXPECT_EQ(ShadowCones(NearSun(kSun, 50)).Fraction({nan, 0, 0}), kUnclearSunlit);
  EXPECT_EQ(ShadowCones(NearSun({nan, 0, 0}, 50)).Fraction(behind), kUnclearSunlit);
}

StateVector Moved(const StateVector& state, const Vector& direction, double distance_km) {
  StateVector moved = state;
  for (int k = 0; k < 3; ++k) moved[k] += direction[k] * distance_km;
  return moved;
}

// The stretch over which a share is settled against its worst case: the satellite flying
// at the speed bound straight at the cone's surface. It is still outside at the stretch's
// end, and inside the shadow or out of it had the stretch been 1.3 times longer.
TEST(ShadowCones, SettledStretchHoldsAtTheSpeedLimitStraightAtTheCone) {
  const ShadowCones cones(NearSun(kSun, 0));
  const ShadowConeSizes& sizes = cones.sizes();
  const double k = sizes.penumbraSlope;
  const double norm = std::sqrt(1 + k * k);
  struct Case {
    std::string where;
    double z, rho;  // along the line away from the Sun, and across it
    double fraction;
    double sign;  // +1 toward the cone's axis, -1 away from it
  };
  const std::vector<Case> cases = {
      {"geostationary, beside the shadow", 40000, 12000, 1, 1},
      {"a low orbit near the terminator", 500, 7500, 1, 1},
      {"deep in the umbra", 20000, 500, 0, -1},
  };
  for (const Case& c : cases) {
    const StateVector state = {-c.z, c.rho, 0, 0.5, -1.0, 2.0};
    ASSERT_EQ(cones.Fraction({state[0], state[1], state[2]}), c.fraction) << c.where;
    const double span = cones.SettledSpan_s(state, c.fraction);
    ASSERT_GT(span, 60) << c.where;
    // Straight at the cone's surface, at right angles to it.
    const double slope = c.fraction == 1 ? k : -sizes.umbraSlope;
    const Vector toward = {-slope / norm * c.sign, -c.sign / norm, 0};
    const double reach = SpeedBound(state) * span;
    EXPECT_EQ(SunlitFraction({state[0] + toward[0] * reach, state[1] + toward[1] * reach, 0}, kSun),
              c.fraction)
        << c.where;
    const StateVector beyond = Moved(state, toward, 1.3 * reach);
    EXPECT_NE(SunlitFraction({beyond[0], beyond[1], beyond[2]}, kSun), c.fraction) << c.where;
  }
}

// A satellite falling straight down from rest, 500 km up: it stays above the Earth's sphere
// grown by the margin for the stretch, and has fallen below it 1.3 times as long after.
TEST(ShadowCones, SettledStretchHoldsInAFallToTheGround) {
  const ShadowCones cones(NearSun(kSun, 0));
  const ShadowConeSizes& sizes = cones.sizes();
  StateVector state = {EarthRadius + 500, 0, 0, 0, 0, 0};
  ASSERT_EQ(cones.Fraction({state[0], state[1], state[2]}), 1);
  const double span = cones.SettledSpan_s(state, 1);
  ASSERT_GT(span, 200);
  for (const double until : {span, 1.3 * span}) {
    StateVector x = state;
    double t = 0;
    ASSERT_EQ(IntegrateRkf78(t, until, 10, 1e-12, x), IntegrationOutcome::Reached);
    const double r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    if (until == span) {
      EXPECT_GT(r, sizes.clearOfEarth_km);
    } else {
      EXPECT_LT(r, sizes.clearOfEarth_km);
    }
  }
}

// Over an orbit whose perigee grazes the ground, no speed exceeds the bound made at apogee,
// and the fastest comes within 2 % of it.
TEST(SpeedBound, HoldsAndIsCloseForAnOrbitGrazingTheGround) {
  const double perigee = EarthRadius + 1;
  const double apogee = 20000;
  const double a = (perigee + apogee) / 2;
  const double apogeeSpeed = std::sqrt(EarthGravParameter * (2 / apogee - 1 / a));
  StateVector x = {apogee, 0, 0, 0, apogeeSpeed * std::cos(0.9), apogeeSpeed * std::sin(0.9)};
  const double bound = SpeedBound(x);
  double fastest = 0;
  double t = 0;
  for (int n = 1; n <= 1600; ++n) {
    ASSERT_EQ(IntegrateRkf78(t, 10.0 * n, 10, 1e-12, x), IntegrationOutcome::Reached);
    fastest = std::max(fastest, std::sqrt(x[3] * x[3] + x[4] * x[4] + x[5] * x[5]));
  }
  EXPECT_LE(fastest, bound);
  EXPECT_GT(fastest, bound / 1.02);
}

}  // namespace
}  // namespace orbigon::orbit
