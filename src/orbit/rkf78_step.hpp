// One controlled RKF7(8) step, cut the way Boost.Odeint cuts its controlled stepper: the
// scaled error of a trial step (Odeint's error checker), the size of the step after it
// (the step adjuster), and TryStep, which makes one trial and says whether it was taken.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "orbit/rkf78.hpp"
#include "orbit/state_vector.hpp"

namespace orbigon::orbit {

inline constexpr double kStepSafety = 0.9;
inline constexpr double kStepExponent = 0.125;
// A step whose trial states or derivatives are not finite is retried with this fraction of
// its size.
inline constexpr double kNonFiniteShrink = 0.1;

// errmax = max(tol, max_i |errorTerms_i c(12) h| / (|next_i| tol + tol)) of a step of h_s
// whose new state is `next` and whose derivative combination f11 - f12 - f13 + f1 is
// `errorTerms`. At least tol, so 1 / errmax is always finite. The step is taken when
// errmax <= 1.
inline double ScaledError(const StateVector& errorTerms, const StateVector& next, double h_s,
                          double tol) {
  double errmax = tol;
  for (std::size_t i = 0; i < next.size(); ++i) {
    const double error = std::abs(errorTerms[i] * kRkf78Tableau.c[11] * h_s);
    const double scale = std::abs(next[i]) * tol + tol;
    if (error / scale > errmax) errmax = error / scale;
  }
  return errmax;
}

// The step after one of h_s with scaled error errmax, (1/errmax)^(1/8) 0.9 h_s, whether or
// not that step was taken; `remaining_s` (tf less the time after the step) when the result
// is certainly longer than that, since the caller cuts it to `remaining_s` anyway and the
// power is then not needed. For errmax <= 1 the power is at least 2^m with m = e / 8, e the
// binary exponent of 1/errmax (a power of two below the exact value, which any faithfully
// rounded pow respects), and rounding is monotonic, so a computed 2^m 0.9 |h| above
// |remaining| means the computed step is above it too. 2^m 0.9 is exact, made from the
// exponent bits of 1/errmax (at least 1, not NaN; an infinite one gives an infinite bound).
inline double NextStep(double errmax, double h_s, double remaining_s) {
  const double inverse = 1.0 / errmax;
  if (inverse >= 1.0) {
    constexpr int kExponentBias = 1023;
    constexpr int kMantissaBits = 52;
    std::uint64_t bits;  // std::bit_cast, which libc++ 13 lacks
    std::memcpy(&bits, &inverse, sizeof bits);
    const int biased = static_cast<int>(bits >> kMantissaBits);
    double bound = std::numeric_limits<double>::infinity();
    if (biased != 2 * kExponentBias + 1) {
      bits = static_cast<std::uint64_t>(kExponentBias + (biased - kExponentBias) / 8)
             << kMantissaBits;
      std::memcpy(&bound, &bits, sizeof bound);
      bound = bound * kStepSafety;
    }
    if (bound * std::abs(h_s) > std::abs(remaining_s)) return remaining_s;
  }
  return std::pow(inverse, kStepExponent) * kStepSafety * h_s;
}

enum class StepResult {
  Accepted,   // t and x are at the end of the step
  Rejected,   // the error was too large; t and x are as they were
  NonFinite,  // a derivative or the new state was not finite; t and x are as they were
};

struct StepTrial {
  StepResult result;
  double next_s;  // the size of the step to try next
};

// The end of TryStep for the time and the step size, for a finite trial step of h_s from
// t_s with scaled error errmax: taken when errmax <= 1 (t_s becomes the time of stage 13),
// rejected otherwise, and the next step NextStep of errmax either way.
inline StepTrial ConcludeStep(double errmax, double& t_s, double h_s, double tf_s) {
  if (errmax > 1.0) return {StepResult::Rejected, NextStep(errmax, h_s, tf_s - t_s)};
  t_s = t_s + kRkf78Tableau.alpha[kRkf78Stages - 1] * h_s;
  return {StepResult::Accepted, NextStep(errmax, h_s, tf_s - t_s)};
}

// The end of TryStep for a finite trial step of h_s from (t_s, x) with new state `next` and
// scaled error errmax: ConcludeStep, and x becomes `next` when the step is taken.
inline StepTrial TakeOrReject(double errmax, const StateVector& next, double& t_s, StateVector& x,
                              double h_s, double tf_s) {
  const StepTrial trial = ConcludeStep(errmax, t_s, h_s, tf_s);
  if (trial.result == StepResult::Accepted) x = next;
  return trial;
}

// A stepper makes the stages of one trial step:
//   bool Begin(double t, const StateVector& x): stage 1, the derivative at the start of
//     a step; false if it is not finite.
//   bool Attempt(double ti, double h, const StateVector& saved, StateVector& next,
//                StateVector& errorTerms): stages 2 to 13 of a step of h from (ti, saved),
//     the new state and f11 - f12 - f13 + f1; false if any of them is not finite.
//   std::int64_t derivativeCalls: derivatives evaluated so far.
// Neither changes the step's start, so a rejected step needs no restoring.
//
// TryStep makes one step of h_s from (t_s, x) toward tf_s. Accepted: x is the new state and
// t_s the time of stage 13, t_s + h_s; the next step is NextStep of its error. Rejected: the
// next step is NextStep of its error, shorter than h_s. NonFinite: the next step is a tenth
// of h_s, or 0 when the derivative at the start is not finite, since no step can help then.
template <class Stepper>
StepTrial TryStep(Stepper& stepper, double& t_s, StateVector& x, double h_s, double tf_s,
                  double tol) {
  if (!stepper.Begin(t_s, x)) return {StepResult::NonFinite, 0.0};
  StateVector next;
  StateVector errorTerms;
  if (!stepper.Attempt(t_s, h_s, x, next, errorTerms)) {
    return {StepResult::NonFinite, h_s * kNonFiniteShrink};
  }
  return TakeOrReject(ScaledError(errorTerms, next, h_s, tol), next, t_s, x, h_s, tf_s);
}

}  // namespace orbigon::orbit
