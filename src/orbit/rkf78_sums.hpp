// The weighted sums of the RKF7(8) pair: the state of each stage, the eighth-order
// solution and the derivative combination of the error estimate, for vectors of any
// number of components (the six of a state, or the three of a position or a velocity).
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "orbit/rkf78.hpp"

namespace orbigon::orbit::detail {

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

}  // namespace orbigon::orbit::detail
