// The integrator and force model against independent references: Boost.Odeint's
// Fehlberg 7(8), the analytic two-body motion, the conserved quantities of a J2 orbit
// and the analytic nodal regression.
#include <gtest/gtest.h>

#include <boost/numeric/odeint.hpp>
#include <cmath>

#include "orbit/orbit_derivative.hpp"
#include "orbit/rkf78.hpp"
#include "orbit/rkf78_integrate.hpp"
#include "orbit_test_support.hpp"

namespace orbigon::orbit {
namespace {

namespace ode = boost::numeric::odeint;
using testing::kDeg;
using testing::kDisplayStep_s;
using testing::kInitialGuess_s;
using testing::kStepsPerDay;
using testing::kTolerance;

struct OdeintSystem {
  void operator()(const StateVector& y, StateVector& dydt, double t) const {
    OrbitDerivative(t, y, dydt);
  }
};

// Propagates `x` over `steps` display steps of `displayStep_s` as the display loop does.
void Propagate(StateVector& x, int steps, double displayStep_s) {
  double stepEnd = 0.0;
  for (int n = 1; n <= steps; ++n) {
    const double stepStart = stepEnd;
    stepEnd = stepStart + displayStep_s;
    double t = stepStart;
    ASSERT_EQ(IntegrateRkf78(t, stepEnd, kInitialGuess_s, kTolerance, x),
              IntegrationOutcome::Reached)
        << "display step " << n;
  }
}

// One accepted step of ours is one eighth-order step of Odeint's Fehlberg 7(8): the
// same stages and weights, summed in another order, so equal to round-off.
TEST(Rkf78Reference, OneStepAgreesWithBoostOdeintFehlberg78) {
  struct Case {
    const char* what;
    ElementSet elements;
    double h_s;
  };
  const Case cases[] = {
      {"low orbit, 60 s", testing::SampleOrbits()[0].elements, 60.0},
      {"low orbit, backward 45 s", testing::SampleOrbits()[0].elements, -45.0},
      {"Molniya near apogee, 600 s", testing::SampleOrbits()[2].elements, 600.0},
      {"Molniya at perigee, 20 s",
       {26554.0, 0.72, 63.4 * kDeg, 270.0 * kDeg, 60.0 * kDeg, 0.0},
       20.0},
      {"hyperbolic, 30 s",
       {-10000.0, 1.5, 30.0 * kDeg, 10.0 * kDeg, 80.0 * kDeg, 20.0 * kDeg},
       30.0},
  };
  for (const Case& c : cases) {
    const StateVector start = testing::StateOf(c.elements);
    StateVector ours = start;
    double t = 100.0;
    Rkf78Counts counts;
    // A loose tolerance so that the first, full step is accepted.
    ASSERT_EQ(IntegrateRkf78(t, 100.0 + c.h_s, c.h_s, 1e-4, ours, counts),
              IntegrationOutcome::Reached);
    ASSERT_EQ(counts.attempts, 1) << c.what;

    StateVector theirs = start;
    ode::runge_kutta_fehlberg78<StateVector> stepper;
    stepper.do_step(OdeintSystem{}, theirs, 100.0, c.h_s);

    const double r = testing::Norm3(start[0], start[1], start[2]);
    const double v = testing::Norm3(start[3], start[4], start[5]);
    for (int i = 0; i < 6; ++i) {
      EXPECT_NEAR(ours[i], theirs[i], 2e-15 * (i < 3 ? r : v)) << c.what << ", component " << i + 1;
    }
  }
}

// Central gravity alone has the analytic Kepler solution.
TEST(Rkf78Reference, TwoBodyMotionFollowsKeplersEquation) {
  const auto kepler = [](double, const StateVector& y, StateVector& dydt) {
    const double r2 = y[0] * y[0] + y[1] * y[1] + y[2] * y[2];
    const double g = -EarthGravParameter / (r2 * std::sqrt(r2));
    dydt = {y[3], y[4], y[5], g * y[0], g * y[1], g * y[2]};
  };
  struct Case {
    const char* what;
    ElementSet elements;
    double maxError_km;
  };
  const Case cases[] = {
      {"low orbit", testing::SampleOrbits()[0].elements, 1e-7},
      {"Molniya", testing::SampleOrbits()[2].elements, 1e-7},
      {"eccentric low perigee", {12000.0, 0.4, 20.0 * kDeg, 30.0 * kDeg, 40.0 * kDeg, 0.0}, 1e-7},
  };
  for (const Case& c : cases) {
    StateVector x = testing::StateOf(c.elements);
    double stepEnd = 0.0;
    double worst = 0.0;
    for (int n = 1; n <= kStepsPerDay; ++n) {
      const double stepStart = stepEnd;
      stepEnd = stepStart + kDisplayStep_s;
      double t = stepStart;
      Rkf78Counts counts;
      ASSERT_EQ(IntegrateRkf78With(kepler, t, stepEnd, kInitialGuess_s, kTolerance, x, counts),
                IntegrationOutcome::Reached);
      worst =
          std::max(worst, testing::PositionDistance(x, testing::KeplerState(c.elements, stepEnd)));
    }
    EXPECT_LT(worst, c.maxError_km) << c.what;
  }
}

// J2 is a conservative, axially symmetric force: the energy including the J2 potential
// and the angular momentum about the z axis stay constant.
TEST(Rkf78Reference, EnergyAndPolarAngularMomentumAreConservedOverADay) {
  for (const testing::NamedOrbit& orbit : testing::SampleOrbits()) {
    StateVector x = testing::StateOf(orbit.elements);
    const double energy = testing::J2Energy(x);
    const double hz = testing::PolarAngularMomentum(x);
    Propagate(x, kStepsPerDay, kDisplayStep_s);
    EXPECT_NEAR(testing::J2Energy(x), energy, 1e-12 * std::abs(energy)) << orbit.name;
    // The geostationary orbit's tiny inclination leaves hz almost its whole magnitude.
    EXPECT_NEAR(testing::PolarAngularMomentum(x), hz, 1e-12 * std::abs(hz)) << orbit.name;
  }
}

// The ascending node drifts at the secular rate -1.5 n J2 (Re/p)^2 cos i; fitted over
// three days of one-minute samples, the short-period wobble averages out.
TEST(Rkf78Reference, NodeRegressesAtTheAnalyticSecularRate) {
  const ElementSet cases[] = {
      testing::SampleOrbits()[1].elements,  // sun-synchronous: +0.9856 degrees a day
      testing::SampleOrbits()[0].elements,  // space station: about -5 degrees a day
      testing::SampleOrbits()[3].elements,  // navigation satellite
  };
  for (const ElementSet& elements : cases) {
    const double a = elements.semimajorAxis, e = elements.eccentricity;
    const double p = a * (1.0 - e * e);
    const double n = std::sqrt(EarthGravParameter / (a * a * a));
    const double analytic =
        -1.5 * n * J2 * (EarthRadius / p) * (EarthRadius / p) * std::cos(elements.inclination);

    StateVector x = testing::StateOf(elements);
    // Least-squares line through the unwrapped node angle.
    double sumT = 0, sumO = 0, sumTT = 0, sumTO = 0, previous = 0, turns = 0;
    const int samples = 3 * kStepsPerDay;
    double stepEnd = 0.0;
    for (int s = 0; s <= samples; ++s) {
      if (s > 0) {
        const double stepStart = stepEnd;
        stepEnd = stepStart + kDisplayStep_s;
        double t = stepStart;
        ASSERT_EQ(IntegrateRkf78(t, stepEnd, kInitialGuess_s, kTolerance, x),
                  IntegrationOutcome::Reached);
      }
      const double hx = x[1] * x[5] - x[2] * x[4];
      const double hy = x[2] * x[3] - x[0] * x[5];
      double node = std::atan2(hx, -hy) + turns;
      if (s > 0 && node - previous > 3.0) turns -= kFullTurn, node -= kFullTurn;
      if (s > 0 && node - previous < -3.0) turns += kFullTurn, node += kFullTurn;
      previous = node;
      sumT += stepEnd, sumO += node, sumTT += stepEnd * stepEnd, sumTO += stepEnd * node;
    }
    const double m = samples + 1;
    const double rate = (m * sumTO - sumT * sumO) / (m * sumTT - sumT * sumT);
    EXPECT_NEAR(rate / analytic, 1.0, 0.01)
        << "i = " << elements.inclination / kDeg << ": fitted " << rate / kDeg * 86400
        << " deg/day, analytic " << analytic / kDeg * 86400;
  }
}

// A day of the five sample orbits, in one-minute display steps, against Odeint's
// controlled Fehlberg 7(8) at the same tolerance over the same display steps.
TEST(Rkf78Reference, ADayOfTheSampleOrbitsAgreesWithBoostOdeint) {
  for (const testing::NamedOrbit& orbit : testing::SampleOrbits()) {
    StateVector ours = testing::StateOf(orbit.elements);
    StateVector theirs = ours;
    Propagate(ours, kStepsPerDay, kDisplayStep_s);
    auto stepper =
        ode::make_controlled(kTolerance, kTolerance, ode::runge_kutta_fehlberg78<StateVector>());
    for (int n = 1; n <= kStepsPerDay; ++n) {
      ode::integrate_adaptive(stepper, OdeintSystem{}, theirs, (n - 1) * kDisplayStep_s,
                              n * kDisplayStep_s, kInitialGuess_s);
    }
    EXPECT_LT(testing::PositionDistance(ours, theirs), 1e-7) << orbit.name;
  }
}

}  // namespace
}  // namespace orbigon::orbit
