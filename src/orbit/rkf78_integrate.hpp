// The RKF7(8) step control loop, shared by every stepper, and the stepper for any
// first-order system. IntegrateRkf78 is this loop with the orbit model's own stepper
// (rkf78.cpp); tests use IntegrateRkf78With and other derivatives to watch the control.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "orbit/rkf78.hpp"
#include "orbit/state_vector.hpp"

namespace orbigon::orbit {
namespace detail {

// The non-zero entries of one row of coefficients, in increasing column order.
struct Rkf78NonZero {
  std::size_t count = 0;
  std::array<std::size_t, kRkf78Stages> column{};
};

constexpr Rkf78NonZero NonZeroEntries(const std::array<double, kRkf78Stages>& row) {
  Rkf78NonZero entries{};
  for (std::size_t j = 0; j < row.size(); ++j) {
    if (row[j] != 0.0) entries.column[entries.count++] = j;
  }
  return entries;
}

constexpr std::array<Rkf78NonZero, kRkf78Stages> MakeRkf78Couplings() {
  std::array<Rkf78NonZero, kRkf78Stages> couplings{};
  for (std::size_t k = 0; k < couplings.size(); ++k) {
    couplings[k] = NonZeroEntries(kRkf78Tableau.beta[k]);
  }
  return couplings;
}

inline constexpr std::array<Rkf78NonZero, kRkf78Stages> kRkf78Couplings = MakeRkf78Couplings();
inline constexpr Rkf78NonZero kRkf78Weights = NonZeroEntries(kRkf78Tableau.c);

// Stage index and coefficient of the n-th non-zero coupling of stage k (0-based), and of
// the n-th non-zero weight, as compile-time constants so that the sums below unroll into
// straight-line code.
template <std::size_t K, std::size_t N>
inline constexpr std::size_t kCouplingStage = kRkf78Couplings[K].column[N];
template <std::size_t K, std::size_t N>
inline constexpr double kCoupling = kRkf78Tableau.beta[K][kCouplingStage<K, N>];
template <std::size_t N>
inline constexpr std::size_t kWeightStage = kRkf78Weights.column[N];
template <std::size_t N>
inline constexpr double kWeight = kRkf78Tableau.c[kWeightStage<N>];

template <std::size_t K>
using CouplingSequence = std::make_index_sequence<kRkf78Couplings[K].count>;
using WeightSequence = std::make_index_sequence<kRkf78Weights.count>;

// The sums skip the zero coefficients of the tableau. Each component's sum starts from
// +0 and adds the non-zero terms in increasing stage order, exactly as the full sum
// does; the terms left out are 0 * f, which is +0 or -0 whenever f is finite. Such a
// sum can never be -0 (+0 + -0 is +0, and two non-zero terms cancel to +0), and adding
// +0 or -0 to a sum that is not -0 leaves it unchanged, so the result has the same bits
// as the full sum. When some f is not finite the full sum would differ (0 * inf is NaN),
// but then the step is rejected whatever its sums hold.
//
// out[i] = saved[i] + h * sum_j beta(K, j) f[j][i], for stage K (0-based) and every
// component i of the vectors `f` holds.
template <std::size_t K, class Vector, std::size_t... N>
inline void StageCombination(const std::array<Vector, kRkf78Stages>& f, const Vector& saved,
                             double h, Vector& out, std::index_sequence<N...>) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    double sum = 0.0;
    ((sum += kCoupling<K, N> * f[kCouplingStage<K, N>][i]), ...);
    out[i] = saved[i] + h * sum;
  }
}

// out[i] = saved[i] + h * sum_k c(k) f[k][i], the eighth-order solution.
template <class Vector, std::size_t... N>
inline void WeightedCombination(const std::array<Vector, kRkf78Stages>& f, const Vector& saved,
                                double h, Vector& out, std::index_sequence<N...>) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    double sum = 0.0;
    ((sum += kWeight<N> * f[kWeightStage<N>][i]), ...);
    out[i] = saved[i] + h * sum;
  }
}

// The derivative combination of the error estimate, f11 - f12 - f13 + f1 (1-based
// stages), in that order.
template <class Vector>
inline void ErrorCombination(const std::array<Vector, kRkf78Stages>& f, Vector& out) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = f[10][i] - f[11][i] - f[12][i] + f[0][i];
}

template <class Vector>
inline bool AllFinite(const Vector& v) {
  bool finite = true;
  for (const double component : v) finite &= std::isfinite(component);
  return finite;
}

inline constexpr double kReachedWithin_s = 1e-8;
inline constexpr double kStepSafety = 0.9;
inline constexpr double kStepExponent = 0.125;
// A step whose trial states or derivatives are not finite is retried with this
// fraction of its size.
inline constexpr double kNonFiniteShrink = 0.1;

// The step after one of size h with scaled error errmax, (1/errmax)^(1/8) 0.9 h, as far
// as the loop can tell: when it is certainly longer than `remaining`, the loop cuts it to
// `remaining` anyway, and the power is not needed. For errmax <= 1 the power is at least
// 2^m with m = ilogb(1/errmax) / 8 (a power of two below the exact value, which any
// faithfully rounded pow respects), and rounding is monotonic, so a computed
// 2^m 0.9 |h| above |remaining| means the computed step is above it too.
inline double NextStep(double errmax, double h, double remaining) {
  const double inverse = 1.0 / errmax;
  if (inverse >= 1.0 &&
      std::ldexp(kStepSafety, std::ilogb(inverse) / 8) * std::abs(h) > std::abs(remaining)) {
    return remaining;
  }
  return std::pow(inverse, kStepExponent) * kStepSafety * h;
}

// A stepper makes the trial steps of the loop below:
//   bool Begin(double t, const StateVector& x): stage 1, the derivative at the start of
//     a step; false if it is not finite.
//   bool Attempt(double ti, double h, const StateVector& saved, StateVector& next,
//                StateVector& errorTerms): stages 2 to 13 of a step of h from (ti, saved),
//     the new state and f11 - f12 - f13 + f1; false if any of them is not finite.
//   std::int64_t derivativeCalls: derivatives evaluated so far.
// Neither changes the step's start, so a rejected step needs no restoring.
template <class Stepper>
IntegrationOutcome RunRkf78(Stepper& stepper, double& t_s, const double tf_s, const double h0_s,
                            const double tol, StateVector& x, Rkf78Counts& counts) {
  if (!(tol > 0.0) || !std::isfinite(tol)) {
    throw std::invalid_argument("IntegrateRkf78: the tolerance must be positive and finite");
  }
  if (!std::isfinite(t_s) || !std::isfinite(tf_s) || !AllFinite(x)) {
    return IntegrationOutcome::NonFiniteState;
  }

  const double direction = tf_s > t_s ? 1.0 : (tf_s < t_s ? -1.0 : 0.0);
  double h = std::abs(h0_s) * direction;
  bool shrunkForNonFinite = false;
  std::int64_t attempts = 0;
  std::int64_t rejected = 0;
  const std::int64_t callsBefore = stepper.derivativeCalls;
  IntegrationOutcome outcome = IntegrationOutcome::Reached;
  StateVector next;
  StateVector errorTerms;
  double pendingErrmax = 0.0;  // errmax of the last step, until its successor's size is known

  for (;;) {
    const double ti = t_s;
    // Whether the end is reached does not depend on h, so the next step's size is only
    // computed when there is a next step: most calls end without the last one's power.
    if (std::abs(t_s - tf_s) < kReachedWithin_s) break;
    if (pendingErrmax != 0.0) {
      h = NextStep(pendingErrmax, h, tf_s - t_s);
      pendingErrmax = 0.0;
    }
    if (std::abs(h) > std::abs(tf_s - t_s)) h = tf_s - t_s;  // never past tf
    if (!std::isfinite(h) || t_s + h == t_s) {
      outcome = shrunkForNonFinite ? IntegrationOutcome::NonFiniteState
                                   : IntegrationOutcome::StepUnderflow;
      break;
    }
    if (attempts == kRkf78MaxAttempts) {
      outcome = IntegrationOutcome::AttemptLimit;
      break;
    }
    ++attempts;

    if (!stepper.Begin(t_s, x)) {
      // The first stage does not depend on h: no smaller step can help.
      outcome = IntegrationOutcome::NonFiniteState;
      break;
    }
    if (!stepper.Attempt(ti, h, x, next, errorTerms)) {
      h *= kNonFiniteShrink;
      shrunkForNonFinite = true;
      ++rejected;
      continue;
    }
    shrunkForNonFinite = false;

    double errmax = tol;
    for (std::size_t i = 0; i < next.size(); ++i) {
      const double error = std::abs(errorTerms[i] * kRkf78Tableau.c[11] * h);
      const double scale = std::abs(next[i]) * tol + tol;
      if (error / scale > errmax) errmax = error / scale;
    }
    // The next step follows from errmax whether or not this one is accepted.
    pendingErrmax = errmax;
    if (errmax > 1.0) {
      ++rejected;  // t and x still hold the step's start
      continue;
    }
    x = next;
    t_s = ti + kRkf78Tableau.alpha[kRkf78Stages - 1] * h;  // the time of stage 13
  }

  counts.attempts += attempts;
  counts.rejected += rejected;
  counts.derivativeCalls += stepper.derivativeCalls - callsBefore;
  return outcome;
}

// The stepper for dy/dt = derivative(t, y), any six-component system.
template <class Derivative>
class FirstOrderRkf78Stepper {
 public:
  explicit FirstOrderRkf78Stepper(Derivative& derivative) : derivative_(derivative) {}

  bool Begin(double t, const StateVector& x) {
    derivative_(t, x, f_[0]);
    ++derivativeCalls;
    return AllFinite(f_[0]);
  }

  bool Attempt(double ti, double h, const StateVector& saved, StateVector& next,
               StateVector& errorTerms) {
    if (!Stages(ti, h, saved, std::make_index_sequence<kRkf78Stages - 1>{})) return false;
    WeightedCombination(f_, saved, h, next, WeightSequence{});
    ErrorCombination(f_, errorTerms);
    // Trial states combine finite derivatives, so only an overflow can make them
    // non-finite; the new state and the error terms are where that would show.
    return AllFinite(next) && AllFinite(errorTerms);
  }

  std::int64_t derivativeCalls = 0;

 private:
  // Stage K (0-based, 1 to 12): its state, its time, its derivative.
  template <std::size_t K>
  bool Stage(double ti, double h, const StateVector& saved) {
    StateVector y;
    StageCombination<K>(f_, saved, h, y, CouplingSequence<K>{});
    const double t = ti + kRkf78Tableau.alpha[K] * h;
    derivative_(t, static_cast<const StateVector&>(y), f_[K]);
    ++derivativeCalls;
    return AllFinite(f_[K]);
  }

  // Stages 2 to 13 in order, stopping at the first non-finite derivative.
  template <std::size_t... K>
  bool Stages(double ti, double h, const StateVector& saved, std::index_sequence<K...>) {
    return (Stage<K + 1>(ti, h, saved) && ...);
  }

  Derivative& derivative_;
  std::array<StateVector, kRkf78Stages> f_;
};

}  // namespace detail

// IntegrateRkf78 (see rkf78.hpp) with the force model `derivative`, called as
// derivative(t_s, const StateVector& y, StateVector& dydt). Adds what it did to `counts`.
template <class Derivative>
IntegrationOutcome IntegrateRkf78With(Derivative&& derivative, double& t_s, const double tf_s,
                                      const double h0_s, const double tol, StateVector& x,
                                      Rkf78Counts& counts) {
  detail::FirstOrderRkf78Stepper<std::remove_reference_t<Derivative>> stepper(derivative);
  return detail::RunRkf78(stepper, t_s, tf_s, h0_s, tol, x, counts);
}

}  // namespace orbigon::orbit
