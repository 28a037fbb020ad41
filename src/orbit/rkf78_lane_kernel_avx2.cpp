// Built without -mavx2: every function that uses AVX2 carries the target attribute and
// has internal linkage, so no AVX2 instruction can reach code that runs before the
// processor check (inline functions of shared headers are compiled for the baseline).
// FMA is never enabled, so every product and sum is rounded on its own, as in the scalar
// stepper.
#include "orbit/rkf78_lane_kernel.hpp"

#if defined(__x86_64__)

#include <immintrin.h>

#define ORBIGON_LANE_FUNCTION [[gnu::target("avx2"), gnu::always_inline]] inline
#define ORBIGON_LANE_STEP [[gnu::target("avx2")]]

namespace orbigon::orbit::detail {
namespace {

// Four doubles in a 256-bit register.
struct Avx2 {
  using Vector = __m256d;
  static constexpr std::size_t kLanes = kAvx2Lanes;
  ORBIGON_LANE_FUNCTION static Vector Set1(double a) { return _mm256_set1_pd(a); }
  ORBIGON_LANE_FUNCTION static Vector Add(Vector a, Vector b) { return _mm256_add_pd(a, b); }
  ORBIGON_LANE_FUNCTION static Vector Sub(Vector a, Vector b) { return _mm256_sub_pd(a, b); }
  ORBIGON_LANE_FUNCTION static Vector Mul(Vector a, Vector b) { return _mm256_mul_pd(a, b); }
  ORBIGON_LANE_FUNCTION static Vector Div(Vector a, Vector b) { return _mm256_div_pd(a, b); }
  ORBIGON_LANE_FUNCTION static Vector Sqrt(Vector a) { return _mm256_sqrt_pd(a); }
  // The larger of a and b, for values that are not NaN: exact, as the comparison of the
  // scalar loop is.
  ORBIGON_LANE_FUNCTION static Vector Max(Vector a, Vector b) { return _mm256_max_pd(a, b); }
  ORBIGON_LANE_FUNCTION static Vector Abs(Vector a) {
    return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a);
  }
  ORBIGON_LANE_FUNCTION static Vector Load(const double* p) { return _mm256_load_pd(p); }
  ORBIGON_LANE_FUNCTION static void Store(double* p, Vector a) { _mm256_store_pd(p, a); }
  ORBIGON_LANE_FUNCTION static int NotNaNLanes(Vector a) {
    return _mm256_movemask_pd(_mm256_cmp_pd(a, a, _CMP_ORD_Q));
  }
};

}  // namespace
}  // namespace orbigon::orbit::detail

#include "orbit/rkf78_lane_arithmetic.hpp"

namespace orbigon::orbit::detail {

void Rkf78LaneStepAvx2(Rkf78LaneBlock<kAvx2Lanes>& block) {
  Rkf78LaneBlock<kAvx2Lanes>* const blocks[1] = {&block};
  Step<Avx2, 1>(blocks);
}

void Rkf78LaneStepAvx2(Rkf78LaneBlock<kAvx2Lanes>& first, Rkf78LaneBlock<kAvx2Lanes>& second) {
  Rkf78LaneBlock<kAvx2Lanes>* const blocks[2] = {&first, &second};
  Step<Avx2, 2>(blocks);
}

}  // namespace orbigon::orbit::detail

#endif  // defined(__x86_64__)
