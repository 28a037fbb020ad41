#include "orbit/rkf78_lanes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "orbit/orbit_derivative.hpp"
#include "orbit/rkf78_integrate.hpp"
#include "orbit/rkf78_lane_kernel.hpp"
#include "orbit/rkf78_step.hpp"

namespace orbigon::orbit {

#if defined(__x86_64__)
namespace {

// The vector instructions the processor has and the operating system keeps the registers
// of (the states XCR0 enables: SSE and AVX for AVX2, and with them the opmasks and all 32
// zmm registers for AVX-512F). Asked the first time a path is chosen, not at the
// program's start, as __builtin_cpu_supports would have it.
struct VectorFeatures {
  bool avx2 = false;
  bool avx512f = false;
};

VectorFeatures AskVectorFeatures() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return {};
  if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) return {};
  unsigned xcr0 = 0, xcr0High = 0;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
  constexpr unsigned kAvxStates = 0x6;      // SSE, AVX
  constexpr unsigned kAvx512States = 0xE6;  // SSE, AVX, opmask, ZMM_Hi256, Hi16_ZMM
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return {};
  return {.avx2 = (xcr0 & kAvxStates) == kAvxStates && (b & bit_AVX2) != 0,
          .avx512f = (xcr0 & kAvx512States) == kAvx512States && (b & bit_AVX512F) != 0};
}

const VectorFeatures& Features() {
  static const VectorFeatures features = AskVectorFeatures();
  return features;
}

}  // namespace
#endif

bool Avx2LanesSupported() {
#if defined(__x86_64__)
  return Features().avx2;
#else
  return false;
#endif
}

bool Avx512LanesSupported() {
#if defined(__x86_64__)
  return Features().avx512f;
#else
  return false;
#endif
}

bool WasmSimdLanesSupported() {
#if defined(ORBIGON_WASM_SIMD_LANES)
  // A WebAssembly module is checked whole when it loads: where it runs, SIMD128 runs.
  return true;
#else
  return false;
#endif
}

Rkf78Path FastestRkf78Path() {
  static const Rkf78Path path = WasmSimdLanesSupported() ? Rkf78Path::WasmSimdLanes
                                : Avx512LanesSupported() ? Rkf78Path::Avx512Lanes
                                : Avx2LanesSupported()   ? Rkf78Path::Avx2Lanes
                                                         : Rkf78Path::Scalar;
  return path;
}

#if defined(__x86_64__) || defined(ORBIGON_WASM_SIMD_LANES)
namespace {

using detail::Rkf78LaneBlock;

// Two vectors of lanes are stepped at once while both have work: their chains of
// dependent operations overlap.
constexpr std::size_t kVectors = 2;

// The control state of one job in a lane: the variables of RunRkf78's loop, held between
// vector steps. The job's state itself stays in the lane's column of the block's `saved`
// from its start to its end, where it goes back to the job; a step taken leaves its new
// state in `next`, which becomes `saved` when the vector's steps are concluded.
struct Lane {
  Rkf78Job* job = nullptr;
  double h = 0.0;
  bool accepted = false;    // whether any step of this job was taken
  bool attempting = false;  // a trial step of h from the job's state is in the block
};

template <class Block>
void LoadState(const StateVector& x, Block& block, std::size_t slot) {
  for (std::size_t i = 0; i < 6; ++i) block.saved[i][slot] = x[i];
}

// Ends the lane's share of its job: the state in the block goes back to the job.
template <class Block>
void Leave(Lane& lane, const Block& block, std::size_t slot) {
  for (std::size_t i = 0; i < 6; ++i) lane.job->x[i] = block.saved[i][slot];
  lane.job = nullptr;
  lane.attempting = false;
}

// Hands a job to IntegrateRkf78 from its current state, with h as the first step. The rest
// of its run is then the scalar loop's own from the same point: that loop would try the
// same step next, and its other variables are as a fresh call sets them. No step was shrunk
// for a non-finite value, since the lanes hand such a step over at once; and whether a step
// was taken matters only within 1e-8 s of tf, which a lane reaches only by taking one.
template <class Block>
void FinishScalar(Lane& lane, const Block& block, std::size_t slot) {
  Rkf78Job& job = *lane.job;
  Leave(lane, block, slot);
  job.outcome = IntegrateRkf78(job.t_s, job.tf_s, lane.h, block.tol, job.x);
}

// The start of RunRkf78 for a job whose span is at least 1e-8 s.
template <class Block>
void Start(Lane& lane, Rkf78Job& job, double h0_s, Block& block, std::size_t slot) {
  lane.job = &job;
  lane.h = std::abs(h0_s) * (job.tf_s > job.t_s ? 1.0 : -1.0);
  LoadState(job.x, block, slot);
}

// The top of RunRkf78's loop: ends the job, or sizes its next trial step and puts it in the
// block. A step that is not finite or cannot advance t goes to IntegrateRkf78, which ends
// the job the same way.
template <class Block>
void Prepare(Lane& lane, Block& block, std::size_t slot) {
  Rkf78Job& job = *lane.job;
  const double remaining = job.tf_s - job.t_s;
  if (std::abs(remaining) < detail::kReachedWithin_s && (lane.accepted || remaining == 0)) {
    job.outcome = IntegrationOutcome::Reached;
    Leave(lane, block, slot);
    return;
  }
  if (std::abs(lane.h) > std::abs(remaining)) lane.h = remaining;
  if (!std::isfinite(lane.h) || job.t_s + lane.h == job.t_s) {
    FinishScalar(lane, block, slot);
    return;
  }
  block.h[slot] = lane.h;
  lane.attempting = true;
}

// The rest of RunRkf78's loop: the lane's trial step, its scaled error formed in the
// vector step, is taken or rejected as TryStep ends, and sizes the next. A taken step's new
// state is in `next`, which becomes the lane's when the block's states trade places
// (TakeSteps); a rejected step puts its start there instead, the only copy of a state. A
// step with a non-finite value anywhere is redone by IntegrateRkf78, which shrinks or
// stops it.
template <class Block>
void Conclude(Lane& lane, Block& block, std::size_t slot) {
  if ((block.finiteLanes >> slot & 1) == 0) {
    FinishScalar(lane, block, slot);
    return;
  }
  Rkf78Job& job = *lane.job;
  const StepTrial trial = ConcludeStep(block.errmax[slot], job.t_s, lane.h, job.tf_s);
  if (trial.result == StepResult::Accepted) {
    lane.accepted = true;
  } else {
    for (std::size_t i = 0; i < 6; ++i) block.next[i][slot] = block.saved[i][slot];
  }
  lane.h = trial.next_s;
}

// After Conclude for every lane of the block: each lane's state from here on is in `next`.
// A lane without a job carries on from its trial step, a finite step of an orbit, which
// no lane with a job sees.
template <class Block>
void TakeSteps(Block& block) {
  std::swap(block.saved, block.next);
}

// The semi-major axis of the osculating two-body orbit, +inf for an orbit that is not
// bound: the larger it is, the longer the steps the orbit takes.
double StepSizeKey(const StateVector& x) {
  const double r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  const double v2 = x[3] * x[3] + x[4] * x[4] + x[5] * x[5];
  const double energy = 0.5 * v2 + kNegativeGravParameter / r;
  if (!(energy < 0.0)) return std::numeric_limits<double>::infinity();
  return kNegativeGravParameter / (2.0 * energy);
}

// A job for the lanes and its step size key, when the key is needed.
struct KeyedJob {
  Rkf78Job* job;
  double key;
};

// Up to kVectors vectors of Kernel::kLanes jobs, in increasing order of their step size key,
// stepped until all have ended. The vectors take consecutive runs of that order, split where the
// keys differ most, and a vector is stepped only while one of its lanes has work.
template <class Kernel>
void RunLanes(std::span<const KeyedJob> jobs, double h0_s, double tol) {
  constexpr std::size_t kLanesPerVector = Kernel::kLanes;
  using Block = Rkf78LaneBlock<kLanesPerVector>;
  std::array<std::array<Lane, kLanesPerVector>, kVectors> lanes{};
  std::array<Block, kVectors> blocks;  // every lane is loaded before the first step
  const std::size_t n = jobs.size();
  std::size_t split = n;  // jobs[0, split) in the first vector, the rest in the second
  if (n > kLanesPerVector) {
    // Keys are not negative, so the ratio of neighbours says how far apart they are (two
    // zero keys give NaN, which is never the larger gap).
    const auto gap = [&](std::size_t i) { return jobs[i].key / jobs[i - 1].key; };
    const std::size_t low = n - kLanesPerVector;
    split = gap(low) > gap(kLanesPerVector) ? low : kLanesPerVector;
  }
  // Lanes without a job repeat a finite trial step of a job of their vector.
  const std::size_t vectors = split < n ? 2 : 1;
  for (std::size_t v = 0; v < vectors; ++v) {
    const Rkf78Job& donor = *jobs[v == 0 ? 0 : split].job;
    const std::size_t first = v == 0 ? 0 : split;
    const std::size_t count = (v == 0 ? split : n) - first;
    for (std::size_t slot = 0; slot < kLanesPerVector; ++slot) {
      if (slot < count) {
        Start(lanes[v][slot], *jobs[first + slot].job, h0_s, blocks[v], slot);
      } else {
        LoadState(donor.x, blocks[v], slot);
        blocks[v].h[slot] = 1.0;
      }
    }
    blocks[v].tol = tol;
  }

  for (;;) {
    std::array<bool, kVectors> busy{};
    for (std::size_t v = 0; v < vectors; ++v) {
      for (std::size_t slot = 0; slot < kLanesPerVector; ++slot) {
        Lane& lane = lanes[v][slot];
        lane.attempting = false;
        if (lane.job == nullptr) continue;
        Prepare(lane, blocks[v], slot);
        busy[v] = busy[v] || lane.attempting;
      }
    }
    if (busy[0] && busy[1]) {
      Kernel::Step(blocks[0], blocks[1]);
    } else if (busy[0] || busy[1]) {
      Kernel::Step(blocks[busy[0] ? 0 : 1]);
    } else {
      return;
    }
    for (std::size_t v = 0; v < vectors; ++v) {
      if (!busy[v]) continue;
      for (std::size_t slot = 0; slot < kLanesPerVector; ++slot) {
        Lane& lane = lanes[v][slot];
        if (lane.attempting) Conclude(lane, blocks[v], slot);
      }
      TakeSteps(blocks[v]);
    }
  }
}

// Whether the lanes take the job: IntegrateRkf78 ends at once a job that does not start
// finite, and takes a span below 1e-8 s in one step of exactly its length.
bool ForTheLanes(const Rkf78Job& job) {
  return std::isfinite(job.t_s) && std::isfinite(job.tf_s) && detail::AllFinite(job.x) &&
         !(std::abs(job.tf_s - job.t_s) < detail::kReachedWithin_s);
}

// The lanes' share of IntegrateRkf78Together, on a processor that runs Kernel.
template <class Kernel>
void IntegrateInLanes(std::span<Rkf78Job> jobs, double h0_s, double tol) {
  constexpr std::size_t kLanesPerVector = Kernel::kLanes;
  constexpr std::size_t kMaxLanes = kVectors * kLanesPerVector;
  // Jobs for the scalar path run at once; the others go to the lanes in groups of up to
  // kMaxLanes, each group in order of its step size key.
  std::array<KeyedJob, kMaxLanes> group;
  std::size_t count = 0;
  const auto runGroup = [&] {
    // One vector holds the whole group unless it has more than kLanesPerVector jobs; only
    // then does their order matter. Insertion by key: stable, and the group is small.
    if (count > kLanesPerVector) {
      for (std::size_t i = 0; i < count; ++i) group[i].key = StepSizeKey(group[i].job->x);
      for (std::size_t i = 1; i < count; ++i) {
        const KeyedJob moving = group[i];
        std::size_t j = i;
        for (; j > 0 && moving.key < group[j - 1].key; --j) group[j] = group[j - 1];
        group[j] = moving;
      }
    }
    RunLanes<Kernel>(std::span(group.data(), count), h0_s, tol);
    count = 0;
  };
  for (Rkf78Job& job : jobs) {
    if (!ForTheLanes(job)) {
      job.outcome = IntegrateRkf78(job.t_s, job.tf_s, h0_s, tol, job.x);
      continue;
    }
    group[count++] = {&job, 0.0};
    if (count == kMaxLanes) runGroup();
  }
  if (count > 0) runGroup();
}

// The kernels of each vector width, with their lanes per vector.
#if defined(__x86_64__)
struct Avx2Kernel {
  static constexpr std::size_t kLanes = detail::kAvx2Lanes;
  static void Step(Rkf78LaneBlock<kLanes>& block) { detail::Rkf78LaneStepAvx2(block); }
  static void Step(Rkf78LaneBlock<kLanes>& first, Rkf78LaneBlock<kLanes>& second) {
    detail::Rkf78LaneStepAvx2(first, second);
  }
};

struct Avx512Kernel {
  static constexpr std::size_t kLanes = detail::kAvx512Lanes;
  static void Step(Rkf78LaneBlock<kLanes>& block) { detail::Rkf78LaneStepAvx512(block); }
  static void Step(Rkf78LaneBlock<kLanes>& first, Rkf78LaneBlock<kLanes>& second) {
    detail::Rkf78LaneStepAvx512(first, second);
  }
};
#endif  // defined(__x86_64__)

#if defined(ORBIGON_WASM_SIMD_LANES)
struct WasmSimdKernel {
  static constexpr std::size_t kLanes = detail::kWasmSimdLanes;
  static void Step(Rkf78LaneBlock<kLanes>& block) { detail::Rkf78LaneStepWasmSimd(block); }
  static void Step(Rkf78LaneBlock<kLanes>& first, Rkf78LaneBlock<kLanes>& second) {
    detail::Rkf78LaneStepWasmSimd(first, second);
  }
};
#endif  // defined(ORBIGON_WASM_SIMD_LANES)

}  // namespace
#endif  // defined(__x86_64__) || defined(ORBIGON_WASM_SIMD_LANES)

void IntegrateRkf78Together(std::span<Rkf78Job> jobs, double h0_s, double tol, Rkf78Path path) {
  if (!(tol > 0.0) || !std::isfinite(tol)) {
    throw std::invalid_argument("IntegrateRkf78: the tolerance must be positive and finite");
  }
#if defined(ORBIGON_WASM_SIMD_LANES)
  if (path == Rkf78Path::WasmSimdLanes) {
    IntegrateInLanes<WasmSimdKernel>(jobs, h0_s, tol);
    return;
  }
#endif
#if defined(__x86_64__)
  // A path the processor lacks gives way to the next narrower one.
  if (path == Rkf78Path::Avx512Lanes && Avx512LanesSupported()) {
    IntegrateInLanes<Avx512Kernel>(jobs, h0_s, tol);
    return;
  }
  if ((path == Rkf78Path::Avx512Lanes || path == Rkf78Path::Avx2Lanes) && Avx2LanesSupported()) {
    IntegrateInLanes<Avx2Kernel>(jobs, h0_s, tol);
    return;
  }
#elif !defined(ORBIGON_WASM_SIMD_LANES)
  static_cast<void>(path);  // no lanes on this architecture
#endif
  for (Rkf78Job& job : jobs) job.outcome = IntegrateRkf78(job.t_s, job.tf_s, h0_s, tol, job.x);
}

}  // namespace orbigon::orbit
