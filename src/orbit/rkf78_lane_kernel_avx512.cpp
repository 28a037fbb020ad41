// Built without -mavx512f: every function that uses AVX-512F carries the target attribute and
// has internal linkage, so no AVX-512 instruction can reach code that runs before the
// processor check (inline functions of shared headers are compiled for the baseline).
// AVX-512F has fused multiply-adds, but the build's -ffp-contract=off keeps the compiler
// from forming any, so every product and sum is rounded on its own, as in the scalar
// stepper.
#include "orbit/rkf78_lane_kernel.hpp"

#if defined(__x86_64__)

#include <immintrin.h>

#define ORBIGON_LANE_FUNCTION [[gnu::target("avx512f"), gnu::always_inline]] inline
#define ORBIGON_LANE_STEP [[gnu::target("avx512f")]]

namespace orbigon::orbit::detail {
namespace {

// Eight doubles in a 512-bit register.
struct Avx512 {
  using Vector = __m512d;
  static constexpr std::size_t kLanes = kAvx512Lanes;
  static constexpr __mmask8 kAll = 0xff;
  ORBIGON_LANE_FUNCTION static Vector Set1(double a) { return _mm512_set1_pd(a); }
  ORBIGON_LANE_FUNCTION static Vector Add(Vector a, Vector b) { return _mm512_add_pd(a, b); }
  ORBIGON_LANE_FUNCTION static Vector Sub(Vector a, Vector b) { return _mm512_sub_pd(a, b); }
  ORBIGON_LANE_FUNCTION static Vector Mul(Vector a, Vector b) { return _mm512_mul_pd(a, b); }
  ORBIGON_LANE_FUNCTION static Vector Div(Vector a, Vector b) { return _mm512_div_pd(a, b); }
  // The zero-masked forms with every lane selected: the plain ones of this compiler leave
  // a source operand undefined, which its warnings take for an uninitialised value.
  ORBIGON_LANE_FUNCTION static Vector Sqrt(Vector a) { return _mm512_maskz_sqrt_pd(kAll, a); }
  // The larger of a and b, for values that are not NaN: exact, as the comparison of the
  // scalar loop is.
  ORBIGON_LANE_FUNCTION static Vector Max(Vector a, Vector b) {
    return _mm512_maskz_max_pd(kAll, a, b);
  }
  ORBIGON_LANE_FUNCTION static Vector Abs(Vector a) { return _mm512_abs_pd(a); }
  ORBIGON_LANE_FUNCTION static Vector Load(const double* p) { return _mm512_load_pd(p); }
  ORBIGON_LANE_FUNCTION static void Store(double* p, Vector a) { _mm512_store_pd(p, a); }
  ORBIGON_LANE_FUNCTION static int NotNaNLanes(Vector a) {
    return _mm512_cmp_pd_mask(a, a, _CMP_ORD_Q);
  }
};

}  // namespace
}  // namespace orbigon::orbit::detail

#include "orbit/rkf78_lane_arithmetic.hpp"

namespace orbigon::orbit::detail {

void Rkf78LaneStepAvx512(Rkf78LaneBlock<kAvx512Lanes>& block) {
  Rkf78LaneBlock<kAvx512Lanes>* const blocks[1] = {&block};
  Step<Avx512, 1>(blocks);
}

void Rkf78LaneStepAvx512(Rkf78LaneBlock<kAvx512Lanes>& first,
                         Rkf78LaneBlock<kAvx512Lanes>& second) {
  Rkf78LaneBlock<kAvx512Lanes>* const blocks[2] = {&first, &second};
  Step<Avx512, 2>(blocks);
}

}  // namespace orbigon::orbit::detail

#endif  // defined(__x86_64__)
