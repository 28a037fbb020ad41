// The RKF7(8) driving loop, shared by every stepper, and the stepper for any first-order
// system. IntegrateRkf78 is this loop with the orbit model's own stepper (rkf78.cpp); tests
// use IntegrateRkf78With and other derivatives to watch the control.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "orbit/rkf78.hpp"
#include "orbit/rkf78_step.hpp"
#include "orbit/rkf78_sums.hpp"
#include "orbit/state_vector.hpp"

namespace orbigon::orbit {
namespace detail {

inline constexpr double kReachedWithin_s = 1e-8;

// IntegrateRkf78 (see rkf78.hpp) with `stepper` making the steps.
template <class Stepper>
IntegrationOutcome RunRkf78(Stepper& stepper, double& t_s, const double tf_s, const double h0_s,
                            const double tol, StateVector& x, Rkf78Counts& counts) {
  if (!(tol > 0.0) || !std::isfinite(tol)) {
    throw std::invalid_argument("IntegrateRkf78: the tolerance must be positive and finite");
  }
  if (!std::isfinite(t_s) || !std::isfinite(tf_s) || !AllFinite(x)) {
    return IntegrationOutcome::NonFiniteState;
  }

  const double span = tf_s - t_s;
  const double direction = tf_s > t_s ? 1.0 : (tf_s < t_s ? -1.0 : 0.0);
  // A span below the threshold is one step of exactly its length, whatever the guess.
  double h = std::abs(span) < kReachedWithin_s ? span : std::abs(h0_s) * direction;
  bool accepted = false;  // whether any step of this call was taken
  bool shrunkForNonFinite = false;
  std::int64_t attempts = 0;
  std::int64_t rejected = 0;
  const std::int64_t callsBefore = stepper.derivativeCalls;
  IntegrationOutcome outcome = IntegrationOutcome::Reached;

  for (;;) {
    const double remaining = tf_s - t_s;
    if (std::abs(remaining) < kReachedWithin_s && (accepted || remaining == 0)) break;
    if (std::abs(h) > std::abs(remaining)) h = remaining;  // never past tf
    // The one guard against a loop that cannot end: a step that no longer moves t.
    if (!std::isfinite(h) || t_s + h == t_s) {
      outcome = shrunkForNonFinite ? IntegrationOutcome::NonFiniteState
                                   : IntegrationOutcome::StepUnderflow;
      break;
    }
    ++attempts;
    const StepTrial trial = TryStep(stepper, t_s, x, h, tf_s, tol);
    h = trial.next_s;
    accepted = accepted || trial.result == StepResult::Accepted;
    shrunkForNonFinite = trial.result == StepResult::NonFinite;
    if (trial.result != StepResult::Accepted) ++rejected;
  }

  counts.attempts += attempts;
  counts.rejected += rejected;
  counts.derivativeCalls += stepper.derivativeCalls - callsBefore;
  return outcome;
}

}  // namespace detail

// The stepper for dy/dt = derivative(t, y), any six-component system.
template <class Derivative>
class FirstOrderRkf78Stepper {
 public:
  explicit FirstOrderRkf78Stepper(Derivative& derivative) : derivative_(derivative) {}

  bool Begin(double t, const StateVector& x) {
    derivative_(t, x, f_[0]);
    ++derivativeCalls;
    return detail::AllFinite(f_[0]);
  }

  bool Attempt(double ti, double h, const StateVector& saved, StateVector& next,
               StateVector& errorTerms) {
    if (!Stages(ti, h, saved, std::make_index_sequence<kRkf78Stages - 1>{})) return false;
    detail::WeightedCombination(f_, saved, h, next, detail::WeightSequence{});
    detail::ErrorCombination(f_, errorTerms);
    // Trial states combine finite derivatives, so only an overflow can make them
    // non-finite; the new state and the error terms are where that would show.
    return detail::AllFinite(next) && detail::AllFinite(errorTerms);
  }

  std::int64_t derivativeCalls = 0;

 private:
  // Stage K (0-based, 1 to 12): its state, its time, its derivative.
  template <std::size_t K>
  bool Stage(double ti, double h, const StateVector& saved) {
    StateVector y;
    detail::StageCombination<K>(f_, saved, h, y, detail::CouplingSequence<K>{});
    const double t = ti + kRkf78Tableau.alpha[K] * h;
    derivative_(t, static_cast<const StateVector&>(y), f_[K]);
    ++derivativeCalls;
    return detail::AllFinite(f_[K]);
  }

  // Stages 2 to 13 in order, stopping at the first non-finite derivative.
  template <std::size_t... K>
  bool Stages(double ti, double h, const StateVector& saved, std::index_sequence<K...>) {
    return (Stage<K + 1>(ti, h, saved) && ...);
  }

  Derivative& derivative_;
  std::array<StateVector, kRkf78Stages> f_;
};

// IntegrateRkf78 (see rkf78.hpp) with the force model `derivative`, called as
// derivative(t_s, const StateVector& y, StateVector& dydt). Adds what it did to `counts`.
template <class Derivative>
IntegrationOutcome IntegrateRkf78With(Derivative&& derivative, double& t_s, const double tf_s,
                                      const double h0_s, const double tol, StateVector& x,
                                      Rkf78Counts& counts) {
  FirstOrderRkf78Stepper<std::remove_reference_t<Derivative>> stepper(derivative);
  return detail::RunRkf78(stepper, t_s, tf_s, h0_s, tol, x, counts);
}

}  // namespace orbigon::orbit
