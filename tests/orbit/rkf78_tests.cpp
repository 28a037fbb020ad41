// Step control and guards of the integrator.
#include "orbit/rkf78.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "literal_rkf78.hpp"
#include "orbit/orbit_derivative.hpp"
#include "orbit/rkf78_integrate.hpp"
#include "orbit_test_support.hpp"

namespace orbigon::orbit {
namespace {

using testing::kInitialGuess_s;
using testing::kTolerance;

const StateVector kLowOrbit = testing::StateOf(testing::SampleOrbits()[0].elements);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool SameBits(const StateVector& a, const StateVector& b) {
  return std::memcmp(a.data(), b.data(), sizeof(StateVector)) == 0;
}

bool AllFinite(const StateVector& x) {
  for (const double v : x) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// OrbitDerivative that remembers every stage it was asked for.
struct Recorder {
  struct Call {
    double t;
    StateVector y;
  };
  std::vector<Call> calls;
  void operator()(double t, const StateVector& y, StateVector& dydt) {
    calls.push_back({t, y});
    OrbitDerivative(t, y, dydt);
  }
};

// The orbit model as a first-order system, for TryStep.
const auto kOrbitModel = [](double t, const StateVector& y, StateVector& dydt) {
  OrbitDerivative(t, y, dydt);
};
using OrbitStepper = FirstOrderRkf78Stepper<const decltype(kOrbitModel)>;

TEST(IntegrateRkf78, ZeroSpanMakesNoDerivativeCall) {
  for (const double h0 : {30.0, 0.0}) {
    double t = 120.0;
    StateVector x = kLowOrbit;
    Rkf78Counts counts;
    EXPECT_EQ(IntegrateRkf78(t, 120.0, h0, kTolerance, x, counts), IntegrationOutcome::Reached);
    EXPECT_EQ(t, 120.0);
    EXPECT_TRUE(SameBits(x, kLowOrbit));
    EXPECT_EQ(counts.derivativeCalls, 0);
  }
}

// A span shorter than the 1e-8 s the loop's end allows, but not zero, is one step of
// exactly that span, whatever the guess: the state moves with the time.
TEST(IntegrateRkf78, SpanBelowTheEndThresholdIsOneStepOfExactlyThatSpan) {
  for (const double span : {5e-9, -9e-9, 1e-12}) {
    for (const double h0 : {30.0, 0.0}) {
      const double tf = 120.0 + span;
      double t = 120.0;
      StateVector x = kLowOrbit;
      Rkf78Counts counts;
      EXPECT_EQ(IntegrateRkf78(t, tf, h0, kTolerance, x, counts), IntegrationOutcome::Reached)
          << "span " << span << " h0 " << h0;
      EXPECT_EQ(t, tf);
      EXPECT_EQ(counts.attempts, 1);
      EXPECT_EQ(counts.derivativeCalls, kRkf78Stages);
      const StateVector drifted{kLowOrbit[0] + kLowOrbit[3] * (tf - 120.0),
                                kLowOrbit[1] + kLowOrbit[4] * (tf - 120.0),
                                kLowOrbit[2] + kLowOrbit[5] * (tf - 120.0)};
      EXPECT_FALSE(SameBits(x, kLowOrbit)) << "span " << span;
      EXPECT_LT(testing::PositionDistance(x, drifted), 1e-12) << "span " << span;
    }
  }
}

// Ten thousand display steps of 1e-10 minutes carry the orbit as far as one call over their
// sum does (0.46 m), to the rounding of 10,000 additions to a 7000 km position.
TEST(IntegrateRkf78, DisplayStepsShorterThanTheEndThresholdMoveTheOrbit) {
  constexpr double kStep_s = 6e-9;
  constexpr int kSteps = 10000;
  StateVector stepped = kLowOrbit;
  for (int n = 1; n <= kSteps; ++n) {
    double t = (n - 1) * kStep_s;
    ASSERT_EQ(IntegrateRkf78(t, n * kStep_s, kInitialGuess_s, kTolerance, stepped),
              IntegrationOutcome::Reached);
  }
  StateVector whole = kLowOrbit;
  double t = 0.0;
  ASSERT_EQ(IntegrateRkf78(t, kSteps * kStep_s, kInitialGuess_s, kTolerance, whole),
            IntegrationOutcome::Reached);
  EXPECT_GT(testing::PositionDistance(stepped, kLowOrbit), 4e-4);
  EXPECT_LT(testing::PositionDistance(stepped, whole), 1e-8);
}

TEST(IntegrateRkf78, ReachesTheFinalTimeForwardAndBackward) {
  for (const double span : {60.0, -60.0, 1e-7, 3600.0, -5400.0, 86400.0}) {
    double t = 1000.0;
    StateVector x = kLowOrbit;
    EXPECT_EQ(IntegrateRkf78(t, 1000.0 + span, kInitialGuess_s, kTolerance, x),
              IntegrationOutcome::Reached)
        << "span " << span;
    EXPECT_LT(std::abs(t - (1000.0 + span)), 1e-8) << "span " << span;
  }
}

// A display step of three years is drawn like any other: one call of about 640,000 steps
// (a fifth of a second), the energy kept to 1e-6 of itself (measured 5.1e-7).
TEST(IntegrateRkf78, ReachesTheEndOfASpanOfYears) {
  constexpr double kThreeYears_s = 3 * 365.25 * 86400;
  Rkf78Counts counts;
  double t = 0.0;
  StateVector x = kLowOrbit;
  ASSERT_EQ(IntegrateRkf78(t, kThreeYears_s, kInitialGuess_s, kTolerance, x, counts),
            IntegrationOutcome::Reached);
  EXPECT_LT(std::abs(t - kThreeYears_s), 1e-8);
  EXPECT_GT(counts.attempts, 600'000);
  EXPECT_NEAR(testing::J2Energy(x), testing::J2Energy(kLowOrbit),
              1e-6 * std::abs(testing::J2Energy(kLowOrbit)));
}

// tf - t = 60 s from a 30 s guess: the first step is 30 s; the next would grow up to 16
// times but is cut to the 30 s that remain; the call makes exactly these two steps.
TEST(TryStep, SixtySecondsFromAThirtySecondGuessAreTwoStepsOfThirty) {
  OrbitStepper stepper(kOrbitModel);
  double t = 0.0;
  StateVector x = kLowOrbit;
  const StepTrial first = TryStep(stepper, t, x, 30.0, 60.0, kTolerance);
  EXPECT_EQ(first.result, StepResult::Accepted);
  EXPECT_EQ(t, 30.0);
  EXPECT_EQ(first.next_s, 30.0);
  const StepTrial second = TryStep(stepper, t, x, first.next_s, 60.0, kTolerance);
  EXPECT_EQ(second.result, StepResult::Accepted);
  EXPECT_EQ(t, 60.0);

  Rkf78Counts counts;
  double tCall = 0.0;
  StateVector xCall = kLowOrbit;
  ASSERT_EQ(IntegrateRkf78(tCall, 60.0, 30.0, kTolerance, xCall, counts),
            IntegrationOutcome::Reached);
  EXPECT_EQ(counts.attempts, 2);
  EXPECT_EQ(counts.derivativeCalls, 2 * kRkf78Stages);
  EXPECT_TRUE(SameBits(xCall, x));
}

// With a zero derivative the error is nil, errmax stays at tol, and every step is
// 0.9 tol^(-1/8) = 16.0045 times the last (tol = 1e-10), until the last one of a call is
// cut to end at tf.
TEST(TryStep, StepGrowsByNoMoreThanTheControllersLimit) {
  const auto still = [](double, const StateVector&, StateVector& dydt) { dydt = {}; };
  FirstOrderRkf78Stepper stepper(still);
  const double growth = 16.0045147;  // 0.9 * 10^(10/8)
  double t = 0.0;
  StateVector x{1, 2, 3, 4, 5, 6};
  double h = 1.0;
  for (int n = 0; n < 3; ++n) {
    const StepTrial trial = TryStep(stepper, t, x, h, 1e9, 1e-10);
    ASSERT_EQ(trial.result, StepResult::Accepted);
    EXPECT_NEAR(trial.next_s / h, growth, 1e-6) << "step " << n;
    h = trial.next_s;
  }
  EXPECT_TRUE(SameBits(x, {1, 2, 3, 4, 5, 6}));

  Rkf78Counts counts;
  t = 0.0;
  ASSERT_EQ(IntegrateRkf78With(still, t, 1000.0, 1.0, 1e-10, x, counts),
            IntegrationOutcome::Reached);
  EXPECT_EQ(counts.attempts, 4);  // 1, 16, 256 s, then the 727 s that remain
  EXPECT_EQ(t, 1000.0);
}

TEST(TryStep, RejectedStepLeavesTimeAndStateExactlyAsTheyWere) {
  OrbitStepper stepper(kOrbitModel);
  double t = 500.0;
  StateVector x = kLowOrbit;
  // A 2000 s step of a low orbit is far too long.
  const StepTrial trial = TryStep(stepper, t, x, 2000.0, 2500.0, kTolerance);
  EXPECT_EQ(trial.result, StepResult::Rejected);
  EXPECT_EQ(t, 500.0);
  EXPECT_TRUE(SameBits(x, kLowOrbit));
  EXPECT_GT(trial.next_s, 0.0);
  EXPECT_LT(trial.next_s, 0.9 * 2000.0);
}

// A non-finite derivative at the start (the Earth's centre) leaves nothing to retry: the
// next step is 0. One inside the step (a model that fails beyond t = 100 s) is retried with
// a tenth of the step.
TEST(TryStep, NonFiniteStepsSayHowToRetry) {
  const auto failing = [](double t, const StateVector& y, StateVector& dydt) {
    OrbitDerivative(t, y, dydt);
    if (t > 100.0) dydt[4] = kNaN;
  };
  FirstOrderRkf78Stepper failingStepper(failing);
  double t = 0.0;
  StateVector x = kLowOrbit;
  const StepTrial inside = TryStep(failingStepper, t, x, 300.0, 600.0, kTolerance);
  EXPECT_EQ(inside.result, StepResult::NonFinite);
  EXPECT_EQ(inside.next_s, 300.0 * 0.1);
  EXPECT_EQ(t, 0.0);
  EXPECT_TRUE(SameBits(x, kLowOrbit));

  OrbitStepper stepper(kOrbitModel);
  const StateVector atCentre{0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  x = atCentre;
  const StepTrial start = TryStep(stepper, t, x, 30.0, 60.0, kTolerance);
  EXPECT_EQ(start.result, StepResult::NonFinite);
  EXPECT_EQ(start.next_s, 0.0);
  EXPECT_TRUE(SameBits(x, atCentre));
}

// A force model whose only non-zero derivative is stage 1's, so that from x = 0 the
// error of a 1 s step is exactly |d c(12)| and the new state stays 0: with
// tol = d c(12) the scaled error is exactly 1, and such a step is accepted.
TEST(TryStep, AcceptsAStepWhoseScaledErrorIsExactlyOne) {
  const double d = 1e-9;
  const double tol = d * kRkf78Tableau.c[11];
  long calls = 0;
  const auto firstStageOnly = [&calls, d](double, const StateVector&, StateVector& dydt) {
    dydt = {};
    if (calls++ % kRkf78Stages == 0) dydt[0] = d;
  };
  FirstOrderRkf78Stepper stepper(firstStageOnly);
  double t = 0.0;
  StateVector x{};
  EXPECT_EQ(TryStep(stepper, t, x, 1.0, 1.0, tol).result, StepResult::Accepted);
  EXPECT_EQ(t, 1.0);
}

// NextStep leaves out the power only when the step it would give is longer than what
// remains; otherwise it is (1/errmax)^(1/8) 0.9 h to the bit.
TEST(NextStep, CutsToTheRemainderOnlyWhenThePowerWouldPassIt) {
  for (double errmax = 1e-12; errmax < 1e3; errmax *= 1.37) {
    for (const double h : {30.0, -45.5, 1e-6}) {
      for (const double remaining : {h, 2 * h, 16 * h, 17 * h, 1e6 * h}) {
        const double power = std::pow(1.0 / errmax, 0.125) * 0.9 * h;
        const double next = NextStep(errmax, h, remaining);
        if (std::abs(power) > std::abs(remaining)) {
          EXPECT_TRUE(next == remaining || next == power) << errmax << " " << h << " " << remaining;
        } else {
          EXPECT_EQ(next, power) << errmax << " " << h << " " << remaining;
        }
      }
    }
  }
}

// The cut is decided by 2^(e / 8) 0.9 |h|, e the binary exponent of 1/errmax as std::ilogb
// gives it and the power of two as std::ldexp makes it, over every exponent down to errmax
// so small that 1/errmax is infinite.
TEST(NextStep, DecidesTheCutByTheExponentOfTheInverseError) {
  for (double errmax = 1.0; errmax > 0.0; errmax /= 3.1) {
    for (const double h : {30.0, -45.5, 1e-6}) {
      for (const double remaining : {h, 3 * h, 1e6 * h, 1e300 * h}) {
        const bool cut =
            std::ldexp(0.9, std::ilogb(1.0 / errmax) / 8) * std::abs(h) > std::abs(remaining);
        const double expected = cut ? remaining : std::pow(1.0 / errmax, 0.125) * 0.9 * h;
        EXPECT_EQ(NextStep(errmax, h, remaining), expected)
            << errmax << " " << h << " " << remaining;
      }
    }
  }
}

// The display loop's use of the integrator, compared with the plain full-sum loop.
struct Propagation {
  std::string name;
  double displayStep_s;
  double span_s;
  double h0_s;
};

TEST(IntegrateRkf78, GivesTheSameBitsAsThePlainFullSumLoop) {
  const Propagation runs[] = {
      {"one-minute steps for a day", 60.0, 86400.0, 30.0},
      {"hour steps with long trial steps", 3600.0, 86400.0, 3000.0},
      {"backward ten-minute steps", -600.0, -43200.0, 30.0},
  };
  for (const Propagation& run : runs) {
    for (const testing::NamedOrbit& orbit : testing::SampleOrbits()) {
      StateVector ours = testing::StateOf(orbit.elements);
      StateVector plain = ours;
      Rkf78Counts counts;
      long plainAttempts = 0;
      const int steps = static_cast<int>(std::lround(run.span_s / run.displayStep_s));
      double stepEnd = 0.0;
      for (int n = 1; n <= steps; ++n) {
        const double stepStart = stepEnd;
        stepEnd = stepStart + run.displayStep_s;
        double tOurs = stepStart, tPlain = stepStart;
        ASSERT_EQ(IntegrateRkf78(tOurs, stepEnd, run.h0_s, kTolerance, ours, counts),
                  IntegrationOutcome::Reached);
        testing::LiteralRkf78(tPlain, stepEnd, run.h0_s, kTolerance, plain, plainAttempts);
        ASSERT_EQ(tOurs, tPlain) << run.name << ", " << orbit.name << ", step " << n;
        ASSERT_TRUE(SameBits(ours, plain)) << run.name << ", " << orbit.name << ", step " << n;
      }
      EXPECT_EQ(counts.attempts, plainAttempts) << run.name << ", " << orbit.name;
    }
  }
}

// ---- Guards: every call ends, soon, with a finite state, and says why it stopped short.

struct Stuck {
  const char* what;
  StateVector x;
  double t_s, tf_s, h0_s;
  std::optional<IntegrationOutcome> outcome;  // any but Reached when empty
  bool unchanged;                             // t and x exactly as given
};

TEST(IntegrateRkf78, EndsWithAFiniteStateWhenItCannotReachTheFinalTime) {
  const StateVector fallingIn{7000.0, 0.0, 0.0, -1.0, 0.0, 0.0};  // through the centre
  const StateVector atCentre{0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  const StateVector withNaN{7000.0, kNaN, 0.0, 0.0, 7.5, 0.0};
  const Stuck cases[] = {
      {"zero initial guess", kLowOrbit, 0.0, 60.0, 0.0, IntegrationOutcome::StepUnderflow, true},
      {"NaN initial guess", kLowOrbit, 0.0, 60.0, kNaN, IntegrationOutcome::StepUnderflow, true},
      {"time too large to advance", kLowOrbit, 1e30, 2e30, 30.0, IntegrationOutcome::StepUnderflow,
       true},
      {"state at the Earth's centre", atCentre, 0.0, 60.0, 30.0, IntegrationOutcome::NonFiniteState,
       true},
      {"NaN in the state", withNaN, 0.0, 60.0, 30.0, IntegrationOutcome::NonFiniteState, true},
      {"NaN start time", kLowOrbit, kNaN, 60.0, 30.0, IntegrationOutcome::NonFiniteState, true},
      {"infinite final time", kLowOrbit, 0.0, kInf, 30.0, IntegrationOutcome::NonFiniteState, true},
      // Which guard ends it depends on the last bits of the steps near the centre.
      {"radial fall through the centre", fallingIn, 0.0, 3000.0, 30.0, std::nullopt, false},
  };
  for (const Stuck& c : cases) {
    double t = c.t_s;
    StateVector x = c.x;
    Rkf78Counts counts;
    const IntegrationOutcome outcome = IntegrateRkf78(t, c.tf_s, c.h0_s, kTolerance, x, counts);
    if (c.outcome) {
      EXPECT_EQ(outcome, *c.outcome) << c.what;
    } else {
      EXPECT_NE(outcome, IntegrationOutcome::Reached) << c.what;
    }
    EXPECT_LT(counts.attempts, 10'000) << c.what;  // ends in bounded time, and soon
    if (c.unchanged) {
      EXPECT_TRUE(t == c.t_s || (std::isnan(t) && std::isnan(c.t_s))) << c.what;
      EXPECT_TRUE(SameBits(x, c.x)) << c.what;
    } else {
      EXPECT_TRUE(AllFinite(x)) << c.what;
      EXPECT_GT(t, c.t_s) << c.what;
      EXPECT_LT(t, c.tf_s) << c.what;
    }
  }
}

// A force model that fails beyond t = 100 s: steps that reach past it are retried
// shorter and shorter until time cannot advance, and the last good state is returned.
TEST(IntegrateRkf78, NonFiniteTrialStatesShrinkTheStepUntilItCannotAdvance) {
  const auto failing = [](double t, const StateVector& y, StateVector& dydt) {
    OrbitDerivative(t, y, dydt);
    if (t > 100.0) dydt[4] = kNaN;
  };
  Rkf78Counts counts;
  double t = 0.0;
  StateVector x = kLowOrbit;
  EXPECT_EQ(IntegrateRkf78With(failing, t, 600.0, 30.0, kTolerance, x, counts),
            IntegrationOutcome::NonFiniteState);
  EXPECT_LE(t, 100.0);
  EXPECT_GT(t, 100.0 - 1e-9);
  EXPECT_TRUE(AllFinite(x));
  EXPECT_LT(counts.attempts, 1000);
}

// A state falling toward the centre so fast that the second stage of a 30 s step lands
// exactly on it. The orbit model's own stepper checks only the ends of a step; it must
// still see the non-finite stage, and agree with the first-order stepper, which checks
// every stage.
TEST(IntegrateRkf78, TrialStageAtTheEarthsCentreRetriesWithATenthOfTheStep) {
  const StateVector start{7000.0, 0.0, 0.0, -3150.0000000000005, 0.0, 0.0};
  Recorder recorder;
  Rkf78Counts firstOrderCounts;
  double firstOrderT = 0.0;
  StateVector firstOrderX = start;
  const IntegrationOutcome firstOrder = IntegrateRkf78With(
      recorder, firstOrderT, 30.0, 30.0, kTolerance, firstOrderX, firstOrderCounts);
  ASSERT_GE(recorder.calls.size(), 15u);
  ASSERT_EQ(recorder.calls[1].y[0], 0.0) << "the fixture's second stage is not at the centre";
  EXPECT_EQ(recorder.calls[2].t, 0.0);   // the retry starts where the step did
  EXPECT_EQ(recorder.calls[14].t, 3.0);  // and its last stage is 3 s later

  Rkf78Counts counts;
  double t = 0.0;
  StateVector x = start;
  EXPECT_EQ(IntegrateRkf78(t, 30.0, 30.0, kTolerance, x, counts), firstOrder);
  EXPECT_EQ(t, firstOrderT);
  EXPECT_TRUE(SameBits(x, firstOrderX));
  EXPECT_TRUE(AllFinite(x));
  EXPECT_EQ(counts.attempts, firstOrderCounts.attempts);
  EXPECT_EQ(counts.rejected, firstOrderCounts.rejected);
}

TEST(IntegrateRkf78, RefusesAToleranceThatIsNotPositive) {
  for (const double tol : {0.0, -1e-10, kNaN, kInf}) {
    double t = 0.0;
    StateVector x = kLowOrbit;
    EXPECT_THROW(IntegrateRkf78(t, 60.0, 30.0, tol, x), std::invalid_argument) << tol;
  }
}

}  // namespace
}  // namespace orbigon::orbit
