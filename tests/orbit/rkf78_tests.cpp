// Step control and guards of the integrator.
#include "orbit/rkf78.hpp"

#include <gtest/gtest.h>

#include <chrono>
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
  // The first stage of every attempted step: its start time and state.
  std::vector<Call> StepStarts() const {
    std::vector<Call> starts;
    for (std::size_t n = 0; n < calls.size(); n += kRkf78Stages) starts.push_back(calls[n]);
    return starts;
  }
};

TEST(IntegrateRkf78, EndsAtOnceWhenTheFinalTimeIsWithinOneHundredthOfAMicrosecond) {
  for (const double span : {0.0, 5e-9, -9e-9}) {
    for (const double h0 : {30.0, 0.0}) {
      double t = 120.0;
      StateVector x = kLowOrbit;
      Rkf78Counts counts;
      EXPECT_EQ(IntegrateRkf78(t, 120.0 + span, h0, kTolerance, x, counts),
                IntegrationOutcome::Reached)
          << "span " << span << " h0 " << h0;
      EXPECT_EQ(t, 120.0);
      EXPECT_TRUE(SameBits(x, kLowOrbit));
      EXPECT_EQ(counts.derivativeCalls, 0);
    }
  }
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

TEST(IntegrateRkf78, SixtySecondsFromAThirtySecondGuessAreTwoStepsOfThirty) {
  Recorder recorder;
  Rkf78Counts counts;
  double t = 0.0;
  StateVector x = kLowOrbit;
  ASSERT_EQ(IntegrateRkf78With(recorder, t, 60.0, 30.0, kTolerance, x, counts),
            IntegrationOutcome::Reached);
  EXPECT_EQ(counts.attempts, 2);
  EXPECT_EQ(counts.rejected, 0);
  EXPECT_EQ(counts.derivativeCalls, 26);
  const auto starts = recorder.StepStarts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].t, 0.0);
  EXPECT_EQ(starts[1].t, 30.0);
  EXPECT_EQ(t, 60.0);
}

// With a zero derivative the error is nil, errmax stays at tol, and every step is
// 0.9 tol^(-1/8) = 16.0045 times the last (tol = 1e-10) until the last one is cut
// to end at tf.
TEST(IntegrateRkf78, StepGrowsByNoMoreThanTheControllersLimit) {
  std::vector<double> starts;
  const auto still = [&starts](double t, const StateVector&, StateVector& dydt) {
    starts.push_back(t);
    dydt = {};
  };
  Rkf78Counts counts;
  double t = 0.0;
  StateVector x{1, 2, 3, 4, 5, 6};
  ASSERT_EQ(IntegrateRkf78With(still, t, 1000.0, 1.0, 1e-10, x, counts),
            IntegrationOutcome::Reached);
  ASSERT_EQ(counts.attempts, 4);
  const double growth = 16.0045147;  // 0.9 * 10^(10/8)
  const double first = starts[0], second = starts[13], third = starts[26], fourth = starts[39];
  EXPECT_EQ(first, 0.0);
  EXPECT_EQ(second, 1.0);
  EXPECT_NEAR(third - second, growth, 1e-6);
  EXPECT_NEAR(fourth - third, growth * growth, 1e-3);
  EXPECT_EQ(t, 1000.0);
  EXPECT_TRUE(SameBits(x, {1, 2, 3, 4, 5, 6}));
}

TEST(IntegrateRkf78, RejectedStepRestoresTimeAndStateExactly) {
  Recorder recorder;
  Rkf78Counts counts;
  double t = 500.0;
  StateVector x = kLowOrbit;
  ASSERT_EQ(IntegrateRkf78With(recorder, t, 2500.0, 2000.0, kTolerance, x, counts),
            IntegrationOutcome::Reached);
  ASSERT_GE(counts.rejected, 1);
  const auto starts = recorder.StepStarts();
  ASSERT_GE(starts.size(), 2u);
  // A 2000 s step of a low orbit is far too long: the second attempt starts where the
  // first did, with a shorter step.
  EXPECT_EQ(starts[1].t, 500.0);
  EXPECT_TRUE(SameBits(starts[1].y, kLowOrbit));
  EXPECT_LT(recorder.calls[2 * kRkf78Stages - 1].t - 500.0, 2000.0);
}

// A force model whose only non-zero derivative is stage 1's, so that from x = 0 the
// error of a 1 s step is exactly |d c(12)| and the new state stays 0: with
// tol = d c(12) the scaled error is exactly 1, and such a step is accepted.
TEST(IntegrateRkf78, AcceptsAStepWhoseScaledErrorIsExactlyOne) {
  const double d = 1e-9;
  const double tol = d * kRkf78Tableau.c[11];
  long calls = 0;
  const auto firstStageOnly = [&calls, d](double, const StateVector&, StateVector& dydt) {
    dydt = {};
    if (calls++ % kRkf78Stages == 0) dydt[0] = d;
  };
  Rkf78Counts counts;
  double t = 0.0;
  StateVector x{};
  ASSERT_EQ(IntegrateRkf78With(firstStageOnly, t, 1.0, 1.0, tol, x, counts),
            IntegrationOutcome::Reached);
  EXPECT_EQ(counts.attempts, 1);
  EXPECT_EQ(counts.rejected, 0);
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

// ---- Guards: every call ends, with a finite state, and says why it stopped short.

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
    EXPECT_LE(counts.attempts, kRkf78MaxAttempts) << c.what;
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

TEST(IntegrateRkf78, GivesUpAfterTheAttemptLimit) {
  Rkf78Counts counts;
  double t = 0.0;
  StateVector x = kLowOrbit;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(IntegrateRkf78(t, 1e9, kInitialGuess_s, kTolerance, x, counts),
            IntegrationOutcome::AttemptLimit);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(counts.attempts, kRkf78MaxAttempts);
  EXPECT_EQ(counts.derivativeCalls, kRkf78MaxAttempts * kRkf78Stages);
  EXPECT_GT(t, 0.0);
  EXPECT_LT(t, 1e9);
  EXPECT_TRUE(AllFinite(x));
  // The cost of a call that hits the limit, for the record (no bound is asserted on it).
  RecordProperty("seconds_to_attempt_limit", std::to_string(elapsed.count()));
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
