// Several orbits carried over their spans together: the Fehlberg 7(8) steps of several
// satellites at once in the lanes of vectors (four to an AVX2 vector, eight to an AVX-512
// one, six to a block of WebAssembly SIMD128 registers), with the same bits as IntegrateRkf78
// gives each of them alone.
#pragma once

#include <span>

#include "orbit/rkf78.hpp"
#include "orbit/state_vector.hpp"

namespace orbigon::orbit {

// One orbit's share of IntegrateRkf78Together: the arguments and results of
// IntegrateRkf78(t_s, tf_s, h0, tol, x).
struct Rkf78Job {
  double t_s = 0.0;
  double tf_s = 0.0;
  StateVector x{};
  IntegrationOutcome outcome = IntegrationOutcome::Reached;
};

enum class Rkf78Path {
  Scalar,       // IntegrateRkf78, one job after the other
  Avx2Lanes,    // the jobs' steps side by side in AVX2 lanes, up to 4 to a vector
  Avx512Lanes,  // the same in AVX-512 lanes, up to 8 to a vector
  // The same in WebAssembly SIMD128 lanes, up to 6 to a block (three registers of two,
  // stepped in turn); in a WebAssembly build alone, elsewhere the scalar path.
  WasmSimdLanes,
};

// Whether this processor (and its operating system) runs AVX2 code.
bool Avx2LanesSupported();

// Whether this processor (and its operating system) runs AVX-512F code.
bool Avx512LanesSupported();

// Whether this is a WebAssembly build with the SIMD128 lanes.
bool WasmSimdLanesSupported();

// The widest lanes the processor supports: WasmSimdLanes in a WebAssembly build that has
// them, else Avx512Lanes, else Avx2Lanes, else Scalar.
Rkf78Path FastestRkf78Path();

// Carries every job from t_s to tf_s exactly as IntegrateRkf78(job.t_s, job.tf_s, h0_s,
// tol, job.x) would: the same steps, outcomes and bits, whichever path runs. Each lane
// keeps its own step size, acceptance and end; lanes whose orbits take steps of similar
// size share a vector, so that one slow orbit does not hold up the others. A path the
// processor does not support gives way to the next narrower one: Avx512Lanes to Avx2Lanes,
// Avx2Lanes to Scalar, WasmSimdLanes to Scalar. `tol` must be positive and finite
// (std::invalid_argument otherwise).
void IntegrateRkf78Together(std::span<Rkf78Job> jobs, double h0_s, double tol,
                            Rkf78Path path = FastestRkf78Path());

}  // namespace orbigon::orbit
