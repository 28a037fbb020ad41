#include "orbit/orbit_derivative.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "common/constants.hpp"
#include "orbit_test_support.hpp"

namespace orbigon::orbit {
namespace {

constexpr double kMu = EarthGravParameter;
constexpr double kJ2Re2 = J2 * EarthRadius * EarthRadius;           // km^2
constexpr double kThreeJ2Re2 = 3 * J2 * EarthRadius * EarthRadius;  // km^2

StateVector Derivative(const StateVector& y) {
  StateVector dydt{};
  OrbitDerivative(0.0, y, dydt);
  return dydt;
}

TEST(OrbitDerivative, VelocityIsCopiedAndTimeIsIgnored) {
  const StateVector y{7000.0, -1200.0, 3000.0, 1.5, -6.25, 3.125};
  StateVector early{}, late{};
  OrbitDerivative(0.0, y, early);
  OrbitDerivative(1e6, y, late);
  EXPECT_EQ(early, late);
  EXPECT_EQ(early[0], 1.5);
  EXPECT_EQ(early[1], -6.25);
  EXPECT_EQ(early[2], 3.125);
}

// On the equator the J2 term strengthens the pull by 1 + 1.5 J2 (Re/r)^2; over the poles
// it weakens it by 1 - 3 J2 (Re/r)^2.
TEST(OrbitDerivative, AccelerationOnTheAxes) {
  struct Case {
    StateVector y;
    std::array<double, 3> acceleration;
  };
  const double r = 7000.0, r2 = r * r;
  const double equator = -(kMu / r2) * (1.0 + 0.5 * kThreeJ2Re2 / r2);
  const double pole = -(kMu / r2) * (1.0 - kThreeJ2Re2 / r2);
  const Case cases[] = {
      {{r, 0, 0, 0, 7.5, 0}, {equator, 0.0, 0.0}},
      {{0, -r, 0, 7.5, 0, 0}, {0.0, -equator, 0.0}},
      {{0, 0, r, 7.5, 0, 0}, {0.0, 0.0, pole}},
      {{0, 0, -r, 7.5, 0, 0}, {0.0, 0.0, -pole}},
  };
  for (const Case& c : cases) {
    const StateVector dydt = Derivative(c.y);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(dydt[i + 3], c.acceleration[i], 1e-15 * std::abs(equator))
          << "at (" << c.y[0] << ", " << c.y[1] << ", " << c.y[2] << ") component " << i + 4;
    }
  }
}

// The acceleration is minus the gradient of the J2 potential
// V = -mu/r + mu J2 Re^2 (3 z^2/r^2 - 1) / (2 r^3), here by central differences.
TEST(OrbitDerivative, IsTheGradientOfTheJ2Potential) {
  const auto potential = [](double x, double y, double z) {
    const double r = testing::Norm3(x, y, z);
    return -kMu / r + kMu * kJ2Re2 * (3.0 * z * z / (r * r) - 1.0) / (2.0 * r * r * r);
  };
  const StateVector points[] = {
      {6578.0, 1200.0, -2500.0, 0, 0, 0},
      {-3000.0, 4000.0, 5000.0, 0, 0, 0},
      {20000.0, -15000.0, 30000.0, 0, 0, 0},
      {1500.0, 500.0, 2000.0, 0, 0, 0},  // inside the Earth: the same formulas
  };
  for (const StateVector& p : points) {
    const StateVector dydt = Derivative(p);
    const double step = 1e-3;
    for (int i = 0; i < 3; ++i) {
      StateVector plus = p, minus = p;
      plus[i] += step;
      minus[i] -= step;
      const double gradient =
          (potential(plus[0], plus[1], plus[2]) - potential(minus[0], minus[1], minus[2])) /
          (2.0 * step);
      const double scale = kMu / (p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      EXPECT_NEAR(dydt[i + 3], -gradient, 1e-8 * scale)
          << "at (" << p[0] << ", " << p[1] << ", " << p[2] << ") component " << i + 4;
    }
  }
}

TEST(OrbitDerivative, AtTheEarthsCentreTheAccelerationIsNotFinite) {
  const StateVector dydt = Derivative({0, 0, 0, 1.0, 2.0, 3.0});
  EXPECT_FALSE(std::isfinite(dydt[3]) && std::isfinite(dydt[4]) && std::isfinite(dydt[5]));
}

}  // namespace
}  // namespace orbigon::orbit
