// The arithmetic of one trial Fehlberg 7(8) step of the orbit model in the lanes of
// vectors, one satellite a lane: four lanes of AVX2 vectors, eight of AVX-512 ones, six of
// WebAssembly SIMD128 blocks (two to a register). Only rkf78_lanes.cpp calls it, and only
// after the processor check.
#pragma once

#include <cstddef>

namespace orbigon::orbit::detail {

inline constexpr std::size_t kAvx2Lanes = 4;
inline constexpr std::size_t kAvx512Lanes = 8;
// Three pairs of WebAssembly SIMD128 lanes, stepped one pair after the other.
inline constexpr std::size_t kWasmSimdLanes = 6;

// The inputs and results of one vector's `L` lanes, component by component: [i][lane] is
// component i (position x, y, z, velocity x, y, z) of that lane's satellite.
template <std::size_t L>
struct Rkf78LaneBlock {
  static constexpr std::size_t kLanes = L;
  Rkf78LaneBlock() = default;
  // `saved` and `next` point into the block itself.
  Rkf78LaneBlock(const Rkf78LaneBlock&) = delete;
  Rkf78LaneBlock& operator=(const Rkf78LaneBlock&) = delete;

  alignas(64) double h[L];
  // The two states of each lane, one the step's start and the other its eighth-order
  // solution, trading places when the steps are taken, so that no state is copied.
  alignas(64) double states[2][6][L];
  double (*saved)[L] = states[0];  // the step's start
  double (*next)[L] = states[1];   // the eighth-order solution
  double tol;                      // the tolerance, the same for every lane
  // The scaled error, max(tol, max_i |e_i c12 h| / (|next_i| tol + tol)) with e the error
  // terms f11 - f12 - f13 + f1: ScaledError of the same values.
  alignas(64) double errmax[L];
  // Bit n is set when lane n's first-stage acceleration, new state and error terms are
  // all finite; otherwise its next and errmax mean nothing.
  int finiteLanes;
};

// What OrbitRkf78Stepper's Begin and Attempt and then ScaledError compute, value for value,
// for every lane of one block, or of two blocks at once (independent chains of work that
// overlap).
void Rkf78LaneStepAvx2(Rkf78LaneBlock<kAvx2Lanes>& block);
void Rkf78LaneStepAvx2(Rkf78LaneBlock<kAvx2Lanes>& first, Rkf78LaneBlock<kAvx2Lanes>& second);
void Rkf78LaneStepAvx512(Rkf78LaneBlock<kAvx512Lanes>& block);
void Rkf78LaneStepAvx512(Rkf78LaneBlock<kAvx512Lanes>& first, Rkf78LaneBlock<kAvx512Lanes>& second);
void Rkf78LaneStepWasmSimd(Rkf78LaneBlock<kWasmSimdLanes>& block);
void Rkf78LaneStepWasmSimd(Rkf78LaneBlock<kWasmSimdLanes>& first,
                           Rkf78LaneBlock<kWasmSimdLanes>& second);

}  // namespace orbigon::orbit::detail
