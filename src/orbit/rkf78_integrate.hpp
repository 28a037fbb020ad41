// The RKF7(8) integration loop for any force model: IntegrateRkf78 is this loop with
// OrbitDerivative. Tests use it with other derivatives to watch the step control.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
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

// Stage index and coefficient of the n-th non-zero coupling of stage k (0-based), as
// compile-time constants so that the sums below unroll into straight-line code.
template <std::size_t K, std::size_t N>
inline constexpr std::size_t kCouplingStage = kRkf78Couplings[K].column[N];
template <std::size_t K, std::size_t N>
inline constexpr double kCoupling = kRkf78Tableau.beta[K][kCouplingStage<K, N>];
template <std::size_t N>
inline constexpr std::size_t kWeightStage = kRkf78Weights.column[N];
template <std::size_t N>
inline constexpr double kWeight = kRkf78Tableau.c[kWeightStage<N>];

using Rkf78Derivatives = std::array<StateVector, kRkf78Stages>;

inline bool AllFinite(const StateVector& v) {
  bool finite = true;
  for (const double component : v) finite &= std::isfinite(component);
  return finite;
}

// The sums skip the zero coefficients of the tableau. Each component's sum starts from
// +0 and adds the non-zero terms in increasing stage order, exactly as the full sum
// does; the terms left out are 0 * f, which is +0 or -0 whenever f is finite. Such a
// sum can never be -0 (+0 + -0 is +0, and two non-zero terms cancel to +0), and adding
// +0 or -0 to a sum that is not -0 leaves it unchanged, so the result has the same bits
// as the full sum. When some f is not finite the full sum would differ (0 * inf is NaN),
// but then the step is rejected whatever its sums hold.

// x = saved + h * sum_j beta(k, j) f_j over the non-zero couplings of stage K.
template <std::size_t K, std::size_t... N>
inline void StageState(const Rkf78Derivatives& f, const StateVector& saved, double h,
                       StateVector& x, std::index_sequence<N...>) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    double sum = 0.0;
    ((sum += kCoupling<K, N> * f[kCouplingStage<K, N>][i]), ...);
    x[i] = saved[i] + h * sum;
  }
}

// x = saved + h * sum_k c(k) f_k, the eighth-order solution.
template <std::size_t... N>
inline void NewState(const Rkf78Derivatives& f, const StateVector& saved, double h, StateVector& x,
                     std::index_sequence<N...>) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    double sum = 0.0;
    ((sum += kWeight<N> * f[kWeightStage<N>][i]), ...);
    x[i] = saved[i] + h * sum;
  }
}

// Stage K (0-based, 1 to 12): its state, its time, its derivative. False when the
// derivative is not finite.
template <std::size_t K, class Derivative>
inline bool RunStage(Derivative& derivative, Rkf78Derivatives& f, const StateVector& saved,
                     double ti, double h, double& t, StateVector& x) {
  StageState<K>(f, saved, h, x, std::make_index_sequence<kRkf78Couplings[K].count>{});
  t = ti + kRkf78Tableau.alpha[K] * h;
  derivative(t, static_cast<const StateVector&>(x), f[K]);
  return AllFinite(f[K]);
}

// Stages 2 to 13 in order, stopping at the first non-finite derivative; false if there
// was one. Adds the number of derivatives evaluated to `evaluated`.
template <class Derivative, std::size_t... K>
inline bool RunStages(Derivative& derivative, Rkf78Derivatives& f, const StateVector& saved,
                      double ti, double h, double& t, StateVector& x, std::int64_t& evaluated,
                      std::index_sequence<K...>) {
  return ((++evaluated, RunStage<K + 1>(derivative, f, saved, ti, h, t, x)) && ...);
}

inline constexpr double kReachedWithin_s = 1e-8;
inline constexpr double kStepSafety = 0.9;
inline constexpr double kStepExponent = 0.125;
// A step whose trial states or derivatives are not finite is retried with this
// fraction of its size.
inline constexpr double kNonFiniteShrink = 0.1;

}  // namespace detail

// IntegrateRkf78 (see rkf78.hpp) with the force model `derivative`, called as
// derivative(t_s, const StateVector& y, StateVector& dydt). Adds what it did to `counts`.
template <class Derivative>
IntegrationOutcome IntegrateRkf78With(Derivative&& derivative, double& t_s, const double tf_s,
                                      const double h0_s, const double tol, StateVector& x,
                                      Rkf78Counts& counts) {
  using detail::AllFinite;
  if (!(tol > 0.0) || !std::isfinite(tol)) {
    throw std::invalid_argument("IntegrateRkf78: the tolerance must be positive and finite");
  }
  if (!std::isfinite(t_s) || !std::isfinite(tf_s) || !AllFinite(x)) {
    return IntegrationOutcome::NonFiniteState;
  }

  const double direction = tf_s > t_s ? 1.0 : (tf_s < t_s ? -1.0 : 0.0);
  double h = std::abs(h0_s) * direction;
  detail::Rkf78Derivatives f;
  bool shrunkForNonFinite = false;
  std::int64_t attempts = 0;
  std::int64_t rejected = 0;
  std::int64_t derivativeCalls = 0;
  IntegrationOutcome outcome = IntegrationOutcome::Reached;

  for (;;) {
    const double ti = t_s;
    const StateVector saved = x;
    if (std::abs(h) > std::abs(tf_s - t_s)) h = tf_s - t_s;
    if (std::abs(t_s - tf_s) < detail::kReachedWithin_s) break;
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

    derivative(t_s, static_cast<const StateVector&>(x), f[0]);
    ++derivativeCalls;
    if (!AllFinite(f[0])) {
      // The first stage does not depend on h: no smaller step can help.
      outcome = IntegrationOutcome::NonFiniteState;
      break;
    }
    bool finite = detail::RunStages(derivative, f, saved, ti, h, t_s, x, derivativeCalls,
                                    std::make_index_sequence<kRkf78Stages - 1>{});
    if (finite) {
      detail::NewState(f, saved, h, x, std::make_index_sequence<detail::kRkf78Weights.count>{});
      // Trial states combine finite derivatives, so only an overflow can make them
      // non-finite; the new state is where that would show.
      finite = AllFinite(x);
    }
    if (!finite) {
      t_s = ti;
      x = saved;
      h *= detail::kNonFiniteShrink;
      shrunkForNonFinite = true;
      ++rejected;
      continue;
    }
    shrunkForNonFinite = false;

    double errmax = tol;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double error =
          std::abs((f[10][i] - f[11][i] - f[12][i] + f[0][i]) * kRkf78Tableau.c[11] * h);
      const double scale = std::abs(x[i]) * tol + tol;
      if (error / scale > errmax) errmax = error / scale;
    }
    h = std::pow(1.0 / errmax, detail::kStepExponent) * detail::kStepSafety * h;
    if (errmax > 1.0) {
      t_s = ti;
      x = saved;
      ++rejected;
    }
    // Accepted: x holds the new state and t_s the time of stage 13, ti + h.
  }

  counts.attempts += attempts;
  counts.rejected += rejected;
  counts.derivativeCalls += derivativeCalls;
  return outcome;
}

}  // namespace orbigon::orbit
