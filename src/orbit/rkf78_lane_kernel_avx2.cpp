// Built without -mavx2: every function that uses AVX2 carries the target attribute and
// has internal linkage, so no AVX2 instruction can reach code that runs before the
// processor check (inline functions of shared headers are compiled for the baseline).
// FMA is never enabled, so every product and sum is rounded on its own, as in the scalar
// stepper.
#include "orbit/rkf78_lane_kernel.hpp"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>
#include <utility>

#include "orbit/orbit_derivative.hpp"
#include "orbit/rkf78.hpp"
#include "orbit/rkf78_sums.hpp"

namespace orbigon::orbit::detail {
namespace {

#define ORBIGON_AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline

// One double per lane of V vectors.
template <std::size_t V>
struct Wide {
  __m256d v[V];
};

template <std::size_t V>
ORBIGON_AVX2 Wide<V> Broadcast(double value) {
  Wide<V> r;
  for (std::size_t n = 0; n < V; ++n) r.v[n] = _mm256_set1_pd(value);
  return r;
}

template <std::size_t V>
ORBIGON_AVX2 Wide<V> operator+(const Wide<V>& a, const Wide<V>& b) {
  Wide<V> r;
  for (std::size_t n = 0; n < V; ++n) r.v[n] = _mm256_add_pd(a.v[n], b.v[n]);
  return r;
}

template <std::size_t V>
ORBIGON_AVX2 Wide<V> operator-(const Wide<V>& a, const Wide<V>& b) {
  Wide<V> r;
  for (std::size_t n = 0; n < V; ++n) r.v[n] = _mm256_sub_pd(a.v[n], b.v[n]);
  return r;
}

template <std::size_t V>
ORBIGON_AVX2 Wide<V> operator*(const Wide<V>& a, const Wide<V>& b) {
  Wide<V> r;
  for (std::size_t n = 0; n < V; ++n) r.v[n] = _mm256_mul_pd(a.v[n], b.v[n]);
  return r;
}

template <std::size_t V>
ORBIGON_AVX2 Wide<V> operator*(double a, const Wide<V>& b) {
  return Broadcast<V>(a) * b;
}

template <std::size_t V>
ORBIGON_AVX2 Wide<V> operator*(const Wide<V>& a, double b) {
  return a * Broadcast<V>(b);
}

template <std::size_t V>
ORBIGON_AVX2 Wide<V> operator/(const Wide<V>& a, const Wide<V>& b) {
  Wide<V> r;
  for (std::size_t n = 0; n < V; ++n) r.v[n] = _mm256_div_pd(a.v[n], b.v[n]);
  return r;
}

template <std::size_t V>
ORBIGON_AVX2 Wide<V> Abs(const Wide<V>& a) {
  const __m256d signBit = _mm256_set1_pd(-0.0);
  Wide<V> r;
  for (std::size_t n = 0; n < V; ++n) r.v[n] = _mm256_andnot_pd(signBit, a.v[n]);
  return r;
}

// The larger of a and b, for values that are not NaN: exact, as the comparison of the
// scalar loop is.
template <std::size_t V>
ORBIGON_AVX2 Wide<V> Max(const Wide<V>& a, const Wide<V>& b) {
  Wide<V> r;
  for (std::size_t n = 0; n < V; ++n) r.v[n] = _mm256_max_pd(a.v[n], b.v[n]);
  return r;
}

template <std::size_t V>
ORBIGON_AVX2 Wide<V> Sqrt(const Wide<V>& a) {
  Wide<V> r;
  for (std::size_t n = 0; n < V; ++n) r.v[n] = _mm256_sqrt_pd(a.v[n]);
  return r;
}

template <std::size_t V>
using Wide3 = Wide<V>[3];

// OrbitAcceleration, operation for operation.
template <std::size_t V>
ORBIGON_AVX2 void Acceleration(const Wide3<V>& p, Wide3<V>& a) {
  const Wide<V> z2 = p[2] * p[2];
  const Wide<V> q = Broadcast<V>(1.0) / (p[0] * p[0] + p[1] * p[1] + z2);
  const Wide<V> k1 = kJ2Factor_km2 * q;
  const Wide<V> g = Sqrt(q) * Broadcast<V>(kNegativeGravParameter) * q;
  const Wide<V> c = ((2.5 * z2) * q - Broadcast<V>(0.5)) * k1 + Broadcast<V>(1.0);
  const Wide<V> scale = g * c;
  a[0] = p[0] * scale;
  a[1] = p[1] * scale;
  a[2] = (c - k1) * p[2] * g;
}

// StageCombination: out = saved + h * (0 + beta(K, j) f[j] + ...), the non-zero terms in
// increasing stage order.
template <std::size_t K, std::size_t V, std::size_t... N>
ORBIGON_AVX2 void Combine(const Wide3<V> (&f)[kRkf78Stages], const Wide3<V>& saved,
                          const Wide<V>& h, Wide3<V>& out, std::index_sequence<N...>) {
  for (std::size_t i = 0; i < 3; ++i) {
    Wide<V> sum = Broadcast<V>(0.0);
    ((sum = sum + kCoupling<K, N> * f[kCouplingStage<K, N>][i]), ...);
    out[i] = saved[i] + h * sum;
  }
}

// WeightedCombination: the eighth-order solution.
template <std::size_t V, std::size_t... N>
ORBIGON_AVX2 void Weigh(const Wide3<V> (&f)[kRkf78Stages], const Wide3<V>& saved, const Wide<V>& h,
                        Wide3<V>& out, std::index_sequence<N...>) {
  for (std::size_t i = 0; i < 3; ++i) {
    Wide<V> sum = Broadcast<V>(0.0);
    ((sum = sum + kWeight<N> * f[kWeightStage<N>][i]), ...);
    out[i] = saved[i] + h * sum;
  }
}

// ErrorCombination: f11 - f12 - f13 + f1.
template <std::size_t V>
ORBIGON_AVX2 void ErrorTerms(const Wide3<V> (&f)[kRkf78Stages], Wide3<V>& out) {
  for (std::size_t i = 0; i < 3; ++i) out[i] = f[10][i] - f[11][i] - f[12][i] + f[0][i];
}

template <std::size_t V>
struct StageValues {
  Wide3<V> positions[kRkf78Stages];
  Wide3<V> velocities[kRkf78Stages];
  Wide3<V> accelerations[kRkf78Stages];
};

// Stage K (0-based, 1 to 12): its velocity, its position, its acceleration.
template <std::size_t K, std::size_t V>
ORBIGON_AVX2 void Stage(StageValues<V>& s, const Wide<V>& h) {
  Combine<K>(s.accelerations, s.velocities[0], h, s.velocities[K], CouplingSequence<K>{});
  Combine<K>(s.velocities, s.positions[0], h, s.positions[K], CouplingSequence<K>{});
  Acceleration(s.positions[K], s.accelerations[K]);
}

template <std::size_t V, std::size_t... K>
ORBIGON_AVX2 void Stages(StageValues<V>& s, const Wide<V>& h, std::index_sequence<K...>) {
  (Stage<K + 1>(s, h), ...);
}

template <std::size_t V>
[[gnu::target("avx2")]] void Step(Rkf78LaneBlock* const (&blocks)[V]) {
  StageValues<V> s;
  Wide<V> h;
  for (std::size_t n = 0; n < V; ++n) {
    h.v[n] = _mm256_load_pd(blocks[n]->h);
    for (std::size_t i = 0; i < 3; ++i) {
      s.positions[0][i].v[n] = _mm256_load_pd(blocks[n]->saved[i]);
      s.velocities[0][i].v[n] = _mm256_load_pd(blocks[n]->saved[i + 3]);
    }
  }
  Acceleration(s.positions[0], s.accelerations[0]);
  Stages(s, h, std::make_index_sequence<kRkf78Stages - 1>{});

  Wide3<V> position, velocity, positionError, velocityError;
  Weigh(s.velocities, s.positions[0], h, position, WeightSequence{});
  Weigh(s.accelerations, s.velocities[0], h, velocity, WeightSequence{});
  ErrorTerms(s.velocities, positionError);
  ErrorTerms(s.accelerations, velocityError);
  // v - v is 0 for a finite v and NaN otherwise, and a sum with a NaN term is NaN.
  Wide<V> nonFinite = Broadcast<V>(0.0);
  for (std::size_t i = 0; i < 3; ++i) {
    for (const Wide<V>* value : {&s.accelerations[0][i], &position[i], &velocity[i],
                                 &positionError[i], &velocityError[i]}) {
      nonFinite = nonFinite + (*value - *value);
    }
  }
  // ScaledError of every lane, its components in the same order.
  Wide<V> tol, errmax;
  for (std::size_t n = 0; n < V; ++n) tol.v[n] = _mm256_set1_pd(blocks[n]->tol);
  errmax = tol;
  const Wide<V>* const next[6] = {&position[0], &position[1], &position[2],
                                  &velocity[0], &velocity[1], &velocity[2]};
  const Wide<V>* const errorTerms[6] = {&positionError[0], &positionError[1], &positionError[2],
                                        &velocityError[0], &velocityError[1], &velocityError[2]};
  for (std::size_t i = 0; i < 6; ++i) {
    const Wide<V> error = Abs(*errorTerms[i] * kRkf78Tableau.c[11] * h);
    const Wide<V> scale = Abs(*next[i]) * tol + tol;
    errmax = Max(error / scale, errmax);
  }
  for (std::size_t n = 0; n < V; ++n) {
    for (std::size_t i = 0; i < 6; ++i) _mm256_store_pd(blocks[n]->next[i], next[i]->v[n]);
    _mm256_store_pd(blocks[n]->errmax, errmax.v[n]);
    blocks[n]->finiteLanes =
        _mm256_movemask_pd(_mm256_cmp_pd(nonFinite.v[n], nonFinite.v[n], _CMP_ORD_Q));
  }
}

#undef ORBIGON_AVX2

}  // namespace

void Rkf78LaneStepAvx2(Rkf78LaneBlock& block) {
  Rkf78LaneBlock* const blocks[1] = {&block};
  Step<1>(blocks);
}

void Rkf78LaneStepAvx2(Rkf78LaneBlock& first, Rkf78LaneBlock& second) {
  Rkf78LaneBlock* const blocks[2] = {&first, &second};
  Step<2>(blocks);
}

}  // namespace orbigon::orbit::detail

#endif  // defined(__x86_64__)
