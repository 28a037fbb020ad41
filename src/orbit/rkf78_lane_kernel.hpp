// The arithmetic of one trial Fehlberg 7(8) step of the orbit model in the four lanes of
// AVX2 vectors, one satellite a lane. Only rkf78_lanes.cpp calls it, and only after the
// processor check.
#pragma once

#include <cstddef>

namespace orbigon::orbit::detail {

inline constexpr std::size_t kLanesPerVector = 4;

// The inputs and results of one vector's lanes, component by component: [i][lane] is
// component i (position x, y, z, velocity x, y, z) of that lane's satellite.
struct Rkf78LaneBlock {
  alignas(32) double h[kLanesPerVector];
  alignas(32) double saved[6][kLanesPerVector];  // the step's start
  double tol;                                    // the tolerance, the same for every lane
  alignas(32) double next[6][kLanesPerVector];   // the eighth-order solution
  // The scaled error, max(tol, max_i |e_i c12 h| / (|next_i| tol + tol)) with e the error
  // terms f11 - f12 - f13 + f1: ScaledError of the same values.
  alignas(32) double errmax[kLanesPerVector];
  // Bit n is set when lane n's first-stage acceleration, new state and error terms are
  // all finite; otherwise its next and errmax mean nothing.
  int finiteLanes;
};

// What OrbitRkf78Stepper's Begin and Attempt and then ScaledError compute,
// value for value, for every lane of one block, or of two blocks at once (independent
// chains of work that overlap).
void Rkf78LaneStepAvx2(Rkf78LaneBlock& block);
void Rkf78LaneStepAvx2(Rkf78LaneBlock& first, Rkf78LaneBlock& second);

}  // namespace orbigon::orbit::detail
