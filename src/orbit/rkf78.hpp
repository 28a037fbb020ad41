// Fehlberg's embedded Runge-Kutta pair of orders 7 and 8 with step-size control, for
// the orbit model.
//
// Reference: E. Fehlberg, "Classical fifth-, sixth-, seventh-, and eighth-order
// Runge-Kutta formulas with stepsize control", NASA Technical Report R-287 (1968),
// the 13-stage RKF7(8) pair.
#pragma once

#include <array>
#include <cstdint>

#include "orbit/state_vector.hpp"

namespace orbigon::orbit {

inline constexpr int kRkf78Stages = 13;

// The coefficients of the pair, each the nearest double to Fehlberg's fraction; entries
// the publication leaves out are zero. Stored 0-based: alpha[k - 1] is the node of stage
// k, beta[k - 1][j - 1] the weight of stage j's derivative in the state of stage k (j < k),
// c[k - 1] the eighth-order weight of stage k. The seventh-order weights are not held:
// the error estimate is c(12) (f11 - f12 - f13 + f1) h.
struct Rkf78Tableau {
  std::array<double, kRkf78Stages> alpha{};
  std::array<std::array<double, kRkf78Stages>, kRkf78Stages> beta{};
  std::array<double, kRkf78Stages> c{};
};

namespace detail {

constexpr double Fraction(int numerator, int denominator) {
  return static_cast<double>(numerator) / static_cast<double>(denominator);
}

constexpr Rkf78Tableau MakeRkf78Tableau() {
  Rkf78Tableau t{};
  const auto row = [&t](int k, std::array<double, kRkf78Stages - 1> weights) {
    for (int j = 1; j < k; ++j) t.beta[k - 1][j - 1] = weights[j - 1];
  };
  t.alpha = {0.0,
             Fraction(2, 27),
             Fraction(1, 9),
             Fraction(1, 6),
             Fraction(5, 12),
             Fraction(1, 2),
             Fraction(5, 6),
             Fraction(1, 6),
             Fraction(2, 3),
             Fraction(1, 3),
             1.0,
             0.0,
             1.0};
  row(2, {Fraction(2, 27)});
  row(3, {Fraction(1, 36), Fraction(1, 12)});
  row(4, {Fraction(1, 24), 0, Fraction(1, 8)});
  row(5, {Fraction(5, 12), 0, Fraction(-25, 16), Fraction(25, 16)});
  row(6, {Fraction(1, 20), 0, 0, Fraction(1, 4), Fraction(1, 5)});
  row(7, {Fraction(-25, 108), 0, 0, Fraction(125, 108), Fraction(-65, 27), Fraction(125, 54)});
  row(8, {Fraction(31, 300), 0, 0, 0, Fraction(61, 225), Fraction(-2, 9), Fraction(13, 900)});
  row(9,
      {2.0, 0, 0, Fraction(-53, 6), Fraction(704, 45), Fraction(-107, 9), Fraction(67, 90), 3.0});
  row(10, {Fraction(-91, 108), 0, 0, Fraction(23, 108), Fraction(-976, 135), Fraction(311, 54),
           Fraction(-19, 60), Fraction(17, 6), Fraction(-1, 12)});
  row(11,
      {Fraction(2383, 4100), 0, 0, Fraction(-341, 164), Fraction(4496, 1025), Fraction(-301, 82),
       Fraction(2133, 4100), Fraction(45, 82), Fraction(45, 164), Fraction(18, 41)});
  row(12, {Fraction(3, 205), 0, 0, 0, 0, Fraction(-6, 41), Fraction(-3, 205), Fraction(-3, 41),
           Fraction(3, 41), Fraction(6, 41), 0});
  row(13,
      {Fraction(-1777, 4100), 0, 0, Fraction(-341, 164), Fraction(4496, 1025), Fraction(-289, 82),
       Fraction(2193, 4100), Fraction(51, 82), Fraction(33, 164), Fraction(12, 41), 0, 1.0});
  t.c = {0.0,
         0.0,
         0.0,
         0.0,
         0.0,
         Fraction(34, 105),
         Fraction(9, 35),
         Fraction(9, 35),
         Fraction(9, 280),
         Fraction(9, 280),
         0.0,
         Fraction(41, 840),
         Fraction(41, 840)};
  return t;
}

}  // namespace detail

// Built once, at compile time, and never changed.
inline constexpr Rkf78Tableau kRkf78Tableau = detail::MakeRkf78Tableau();

// How a call of IntegrateRkf78 ended. Only Reached means x holds the state at tf; after
// any other outcome t and x hold the last accepted state and its time (always finite),
// and the caller should stop propagating that orbit.
enum class IntegrationOutcome {
  Reached,         // t is within 1e-8 s of tf
  StepUnderflow,   // the step became too small to advance t (or the initial guess was 0)
  NonFiniteState,  // the derivative is not finite at the current state, or a step could
                   // not be made small enough to avoid a non-finite trial state
};

// What one or more calls did, for benchmarks and diagnostics; each call adds to it.
struct Rkf78Counts {
  std::int64_t attempts = 0;         // steps attempted
  std::int64_t rejected = 0;         // of which rejected
  std::int64_t derivativeCalls = 0;  // evaluations of the force model
};

// Carries `x` from time `t_s` to `tf_s` (seconds) under OrbitDerivative.
//
// Step control (TryStep, rkf78_step.hpp): the first step is |h0_s| toward tf; a step never
// passes tf. For each step the scaled error is errmax = max(tol, max_i e_i / (|x_i| tol +
// tol)) with e_i = |(f11 - f12 - f13 + f1)_i c12 h| (x the new state), the next step is
// (1/errmax)^(1/8) 0.9 h, and the step is rejected (t and x restored exactly) when
// errmax > 1. The loop ends when |t - tf| < 1e-8 s once a step has been accepted; a span
// shorter than that but not zero is taken as one step of exactly its length, so that the
// state follows however small a span. The step found is not kept between calls. There is
// no limit on the number of steps: a long span takes proportionally longer. `tol` must be
// positive and finite (std::invalid_argument otherwise).
//
// Guards, none of which affects a call whose states and derivatives stay finite and
// that reaches tf:
// - h0 = 0 or NaN with |tf - t| >= 1e-8: StepUnderflow at once (the step could never
//   grow from 0).
// - A step so small that t + h == t: StepUnderflow.
// - A non-finite derivative or trial state inside a step: the step is rejected as if its
//   error were huge and retried with a tenth of the step; if the step shrinks to nothing
//   that way, NonFiniteState. A non-finite derivative at the step's start (no step size
//   can help, e.g. a state at the Earth's centre) gives NonFiniteState at once.
// - Non-finite t, tf or x on entry: NonFiniteState, nothing changed.
IntegrationOutcome IntegrateRkf78(double& t_s, double tf_s, double h0_s, double tol,
                                  StateVector& x);
IntegrationOutcome IntegrateRkf78(double& t_s, double tf_s, double h0_s, double tol, StateVector& x,
                                  Rkf78Counts& counts);

}  // namespace orbigon::orbit
