#include "orbit/shadow.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "common/constants.hpp"

namespace orbigon::orbit {
namespace {

using Vector = std::array<double, 3>;

constexpr double kSunDistance_km = 149597870.7;
const Vector kSun = {kSunDistance_km, 0, 0};

double Dot(const Vector& a, const Vector& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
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
    Vector across = {0, std::cos(tilt), std::sin(tilt)};
    Vector random3 = {unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5};
    const double length = std::sqrt(Dot(random3, random3));
    for (double& v : random3) v /= length;
    const Vector moves[] = {
        across, {-across[0], -across[1], -across[2]}, {1, 0, 0}, {-1, 0, 0}, random3};
    for (const Vector& move : moves) {
      const Vector sun = {near[0] + move[0] * kError_km, near[1] + move[1] * kError_km,
                          near[2] + move[2] * kError_km};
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

}  // namespace
}  // namespace orbigon::orbit
