// The arithmetic of one trial Fehlberg 7(8) step of the orbit model in the lanes of vectors,
// one satellite a lane: OrbitRkf78Stepper's Begin and Attempt and then ScaledError, value
// for value, written once for every vector width. A kernel file includes it once after
// defining
//   ORBIGON_LANE_FUNCTION  the attributes of its helpers: its target, always inlined;
//   ORBIGON_LANE_STEP      the attributes of Step: its target;
// and a vector type S (in an unnamed namespace, so that nothing of it is shared with another
// width) with
//   Vector, kLanes                     the register type and its doubles;
//   Set1, Add, Sub, Mul, Div, Sqrt, Max, Abs, Load, Store (aligned);
//   NotNaNLanes(v)                     bit n set when lane n of v is not NaN.
// Every product and sum is rounded on its own (no FMA), as in the scalar stepper, and every
// width does the same operations in the same order, so every width gives the same bits.
#pragma once

#include <cstddef>
#include <utility>

#include "orbit/orbit_derivative.hpp"
#include "orbit/rkf78.hpp"
#include "orbit/rkf78_lane_kernel.hpp"
#include "orbit/rkf78_sums.hpp"

#if !defined(ORBIGON_LANE_FUNCTION) || !defined(ORBIGON_LANE_STEP)
#error "define ORBIGON_LANE_FUNCTION and ORBIGON_LANE_STEP before including this file"
#endif

namespace orbigon::orbit::detail {
namespace {

// One double per lane of V vectors.
template <class S, std::size_t V>
struct Wide {
  typename S::Vector v[V];
};

template <class S, std::size_t V>
ORBIGON_LANE_FUNCTION Wide<S, V> Broadcast(double value) {
  Wide<S, V> r;
  for (std::size_t n = 0; n < V; ++n) r.v[n] = S::Set1(value);
  return r;
}

template <class S, std::size_t V>
ORBIGON_LANE_FUNCTION Wide<S, V> operator+(const Wide<S, V>& a, const Wide<S, V>& b) {
  Wide<S, V> r;
  for (std::size_t n = 0; n < V; ++n) r.v[n] = S::Add(a.v[n], b.v[n]);
  return r;
}

template <class S, std::size_t V>
ORBIGON_LANE_FUNCTION Wide<S, V> operator-(const Wide<S, V>& a, const Wide<S, V>& b) {
  Wide<S, V> r;
  for (std::size_t n = 0; n < V; ++n) r.v[n] = S::Sub(a.v[n], b.v[n]);
  return r;
}

template <class S, std::size_t V>
ORBIGON_LANE_FUNCTION Wide<S, V> operator*(const Wide<S, V>& a, const Wide<S, V>& b) {
  Wide<S, V> r;
  for (std::size_t n = 0; n < V; ++n) r.v[n] = S::Mul(a.v[n], b.v[n]);
  return r;
}

template <class S, std::size_t V>
ORBIGON_LANE_FUNCTION Wide<S, V> operator*(double a, const Wide<S, V>& b) {
  return Broadcast<S, V>(a) * b;
}

template <class S, std::size_t V>
ORBIGON_LANE_FUNCTION Wide<S, V> operator*(const Wide<S, V>& a, double b) {
  return a * Broadcast<S, V>(b);
}

template <class S, std::size_t V>
ORBIGON_LANE_FUNCTION Wide<S, V> operator/(const Wide<S, V>& a, const Wide<S, V>& b) {
  Wide<S, V> r;
  for (std::size_t n = 0; n < V; ++n) r.v[n] = S::Div(a.v[n], b.v[n]);
  return r;
}

template <class S, std::size_t V>
ORBIGON_LANE_FUNCTION Wide<S, V> Abs(const Wide<S, V>& a) {
  Wide<S, V> r;
  for (std::size_t n = 0; n < V; ++n) r.v[n] = S::Abs(a.v[n]);
  return r;
}

// The larger of a and b, for values that are not NaN: exact, as the comparison of the
// scalar loop is.
template <class S, std::size_t V>
ORBIGON_LANE_FUNCTION Wide<S, V> Max(const Wide<S, V>& a, const Wide<S, V>& b) {
  Wide<S, V> r;
  for (std::size_t n = 0; n < V; ++n) r.v[n] = S::Max(a.v[n], b.v[n]);
  return r;
}

template <class S, std::size_t V>
ORBIGON_LANE_FUNCTION Wide<S, V> Sqrt(const Wide<S, V>& a) {
  Wide<S, V> r;
  for (std::size_t n = 0; n < V; ++n) r.v[n] = S::Sqrt(a.v[n]);
  return r;
}

template <class S, std::size_t V>
using Wide3 = Wide<S, V>[3];

// OrbitAcceleration, operation for operation.
template <class S, std::size_t V>
ORBIGON_LANE_FUNCTION void Acceleration(const Wide3<S, V>& p, Wide3<S, V>& a) {
  const Wide<S, V> z2 = p[2] * p[2];
  const Wide<S, V> q = Broadcast<S, V>(1.0) / (p[0] * p[0] + p[1] * p[1] + z2);
  const Wide<S, V> k1 = kJ2Factor_km2 * q;
  const Wide<S, V> g = Sqrt(q) * Broadcast<S, V>(kNegativeGravParameter) * q;
  const Wide<S, V> c = ((2.5 * z2) * q - Broadcast<S, V>(0.5)) * k1 + Broadcast<S, V>(1.0);
  const Wide<S, V> scale = g * c;
  a[0] = p[0] * scale;
  a[1] = p[1] * scale;
  a[2] = (c - k1) * p[2] * g;
}

// StageCombination: out = saved + h * (0 + beta(K, j) f[j] + ...), the non-zero terms in
// increasing stage order.
template <std::size_t K, class S, std::size_t V, std::size_t... N>
ORBIGON_LANE_FUNCTION void Combine(const Wide3<S, V> (&f)[kRkf78Stages], const Wide3<S, V>& saved,
                                   const Wide<S, V>& h, Wide3<S, V>& out,
                                   std::index_sequence<N...>) {
  for (std::size_t i = 0; i < 3; ++i) {
    Wide<S, V> sum = Broadcast<S, V>(0.0);
    ((sum = sum + kCoupling<K, N> * f[kCouplingStage<K, N>][i]), ...);
    out[i] = saved[i] + h * sum;
  }
}

// WeightedCombination: the eighth-order solution.
template <class S, std::size_t V, std::size_t... N>
ORBIGON_LANE_FUNCTION void Weigh(const Wide3<S, V> (&f)[kRkf78Stages], const Wide3<S, V>& saved,
                                 const Wide<S, V>& h, Wide3<S, V>& out, std::index_sequence<N...>) {
  for (std::size_t i = 0; i < 3; ++i) {
    Wide<S, V> sum = Broadcast<S, V>(0.0);
    ((sum = sum + kWeight<N> * f[kWeightStage<N>][i]), ...);
    out[i] = saved[i] + h * sum;
  }
}

// ErrorCombination: f11 - f12 - f13 + f1.
template <class S, std::size_t V>
ORBIGON_LANE_FUNCTION void ErrorTerms(const Wide3<S, V> (&f)[kRkf78Stages], Wide3<S, V>& out) {
  for (std::size_t i = 0; i < 3; ++i) out[i] = f[10][i] - f[11][i] - f[12][i] + f[0][i];
}

template <class S, std::size_t V>
struct StageValues {
  Wide3<S, V> positions[kRkf78Stages];
  Wide3<S, V> velocities[kRkf78Stages];
  Wide3<S, V> accelerations[kRkf78Stages];
};

// Stage K (0-based, 1 to 12): its velocity, its position, its acceleration.
template <std::size_t K, class S, std::size_t V>
ORBIGON_LANE_FUNCTION void Stage(StageValues<S, V>& s, const Wide<S, V>& h) {
  Combine<K>(s.accelerations, s.velocities[0], h, s.velocities[K], CouplingSequence<K>{});
  Combine<K>(s.velocities, s.positions[0], h, s.positions[K], CouplingSequence<K>{});
  Acceleration(s.positions[K], s.accelerations[K]);
}

template <class S, std::size_t V, std::size_t... K>
ORBIGON_LANE_FUNCTION void Stages(StageValues<S, V>& s, const Wide<S, V>& h,
                                  std::index_sequence<K...>) {
  (Stage<K + 1>(s, h), ...);
}

template <class S, std::size_t V>
ORBIGON_LANE_STEP void Step(Rkf78LaneBlock<S::kLanes>* const (&blocks)[V]) {
  StageValues<S, V> s;
  Wide<S, V> h;
  for (std::size_t n = 0; n < V; ++n) {
    h.v[n] = S::Load(blocks[n]->h);
    for (std::size_t i = 0; i < 3; ++i) {
      s.positions[0][i].v[n] = S::Load(blocks[n]->saved[i]);
      s.velocities[0][i].v[n] = S::Load(blocks[n]->saved[i + 3]);
    }
  }
  Acceleration(s.positions[0], s.accelerations[0]);
  Stages(s, h, std::make_index_sequence<kRkf78Stages - 1>{});

  Wide3<S, V> position, velocity, positionError, velocityError;
  Weigh(s.velocities, s.positions[0], h, position, WeightSequence{});
  Weigh(s.accelerations, s.velocities[0], h, velocity, WeightSequence{});
  ErrorTerms(s.velocities, positionError);
  ErrorTerms(s.accelerations, velocityError);
  // v - v is 0 for a finite v and NaN otherwise, and a sum with a NaN term is NaN.
  Wide<S, V> nonFinite = Broadcast<S, V>(0.0);
  for (std::size_t i = 0; i < 3; ++i) {
    for (const Wide<S, V>* value : {&s.accelerations[0][i], &position[i], &velocity[i],
                                    &positionError[i], &velocityError[i]}) {
      nonFinite = nonFinite + (*value - *value);
    }
  }
  // ScaledError of every lane, its components in the same order.
  Wide<S, V> tol, errmax;
  for (std::size_t n = 0; n < V; ++n) tol.v[n] = S::Set1(blocks[n]->tol);
  errmax = tol;
  const Wide<S, V>* const next[6] = {&position[0], &position[1], &position[2],
                                     &velocity[0], &velocity[1], &velocity[2]};
  const Wide<S, V>* const errorTerms[6] = {&positionError[0], &positionError[1], &positionError[2],
                                           &velocityError[0], &velocityError[1], &velocityError[2]};
  for (std::size_t i = 0; i < 6; ++i) {
    const Wide<S, V> error = Abs(*errorTerms[i] * kRkf78Tableau.c[11] * h);
    const Wide<S, V> scale = Abs(*next[i]) * tol + tol;
    errmax = Max(error / scale, errmax);
  }
  for (std::size_t n = 0; n < V; ++n) {
    for (std::size_t i = 0; i < 6; ++i) S::Store(blocks[n]->next[i], next[i]->v[n]);
    S::Store(blocks[n]->errmax, errmax.v[n]);
    blocks[n]->finiteLanes = S::NotNaNLanes(nonFinite.v[n]);
  }
}

}  // namespace
}  // namespace orbigon::orbit::detail
