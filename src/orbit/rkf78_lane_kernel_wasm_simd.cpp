// The lanes in WebAssembly SIMD128, built with -msimd128 for the web page alone. A v128
// holds two doubles; a block here has six lanes, so that the five satellites of a selection
// share one block and one call, stepped as three pairs of lanes one after the other by one
// and the same function. A pair at a time keeps a step's values in the engine's registers
// (three pairs interleaved, three v128 to each value, spill), and one function for every
// pair keeps the machine code of a step small enough to stay in the processor's caches
// (a copy for each pair does not). SIMD128 has no fused multiply-add (only relaxed SIMD
// has), so every product and sum is rounded on its own, as in the scalar stepper.
#include "orbit/rkf78_lane_kernel.hpp"

#if defined(ORBIGON_WASM_SIMD_LANES)

#include <wasm_simd128.h>

#define ORBIGON_LANE_FUNCTION [[gnu::always_inline]] inline
// One function for every pair.
#define ORBIGON_LANE_STEP [[gnu::noinline]]

namespace orbigon::orbit::detail {
namespace {

constexpr std::size_t kDoublesPerV128 = 2;
constexpr std::size_t kPairs = kWasmSimdLanes / kDoublesPerV128;
static_assert(kPairs * kDoublesPerV128 == kWasmSimdLanes);

// Two doubles in one v128.
struct WasmSimdPair {
  using Vector = v128_t;
  static constexpr std::size_t kLanes = kDoublesPerV128;

  ORBIGON_LANE_FUNCTION static Vector Set1(double a) { return wasm_f64x2_splat(a); }
  ORBIGON_LANE_FUNCTION static Vector Add(Vector a, Vector b) { return wasm_f64x2_add(a, b); }
  ORBIGON_LANE_FUNCTION static Vector Sub(Vector a, Vector b) { return wasm_f64x2_sub(a, b); }
  ORBIGON_LANE_FUNCTION static Vector Mul(Vector a, Vector b) { return wasm_f64x2_mul(a, b); }
  ORBIGON_LANE_FUNCTION static Vector Div(Vector a, Vector b) { return wasm_f64x2_div(a, b); }
  ORBIGON_LANE_FUNCTION static Vector Sqrt(Vector a) { return wasm_f64x2_sqrt(a); }
  // The larger of a and b, for values that are not NaN: exact, as the comparison of the
  // scalar loop is. The pseudo-maximum (b if a < b, else a) is one instruction of the
  // processor, where IEEE 754's maximum needs a few more for NaNs and signed zeros.
  ORBIGON_LANE_FUNCTION static Vector Max(Vector a, Vector b) { return wasm_f64x2_pmax(a, b); }
  ORBIGON_LANE_FUNCTION static Vector Abs(Vector a) { return wasm_f64x2_abs(a); }
  ORBIGON_LANE_FUNCTION static Vector Load(const double* p) { return wasm_v128_load(p); }
  ORBIGON_LANE_FUNCTION static void Store(double* p, Vector a) { wasm_v128_store(p, a); }
  ORBIGON_LANE_FUNCTION static int NotNaNLanes(Vector a) {
    return static_cast<int>(wasm_i64x2_bitmask(wasm_f64x2_eq(a, a)));
  }
};

}  // namespace
}  // namespace orbigon::orbit::detail

#include "orbit/rkf78_lane_arithmetic.hpp"

namespace orbigon::orbit::detail {
namespace {

using PairBlock = Rkf78LaneBlock<kDoublesPerV128>;

// Lanes 2p and 2p + 1 of a block, and back.
ORBIGON_LANE_FUNCTION void TakePair(const Rkf78LaneBlock<kWasmSimdLanes>& block, std::size_t p,
                                    PairBlock& pair) {
  const std::size_t first = p * kDoublesPerV128;
  wasm_v128_store(pair.h, wasm_v128_load(block.h + first));
  for (std::size_t i = 0; i < 6; ++i) {
    wasm_v128_store(pair.saved[i], wasm_v128_load(block.saved[i] + first));
  }
  pair.tol = block.tol;
}

ORBIGON_LANE_FUNCTION void GivePair(const PairBlock& pair, std::size_t p,
                                    Rkf78LaneBlock<kWasmSimdLanes>& block) {
  const std::size_t first = p * kDoublesPerV128;
  for (std::size_t i = 0; i < 6; ++i) {
    wasm_v128_store(block.next[i] + first, wasm_v128_load(pair.next[i]));
  }
  wasm_v128_store(block.errmax + first, wasm_v128_load(pair.errmax));
  block.finiteLanes |= pair.finiteLanes << first;
}

void StepPairs(Rkf78LaneBlock<kWasmSimdLanes>& block) {
  PairBlock pair;
  PairBlock* const pairs[1] = {&pair};
  block.finiteLanes = 0;
  for (std::size_t p = 0; p < kPairs; ++p) {
    TakePair(block, p, pair);
    Step<WasmSimdPair, 1>(pairs);
    GivePair(pair, p, block);
  }
}

}  // namespace

void Rkf78LaneStepWasmSimd(Rkf78LaneBlock<kWasmSimdLanes>& block) {
  StepPairs(block);
}

void Rkf78LaneStepWasmSimd(Rkf78LaneBlock<kWasmSimdLanes>& first,
                           Rkf78LaneBlock<kWasmSimdLanes>& second) {
  StepPairs(first);
  StepPairs(second);
}

}  // namespace orbigon::orbit::detail

#endif  // defined(ORBIGON_WASM_SIMD_LANES)
