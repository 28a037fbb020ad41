#include "orbit/rkf78_lanes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "orbit/orbit_derivative.hpp"
#include "orbit/rkf78_integrate.hpp"
#include "orbit/rkf78_lane_kernel.hpp"
#include "orbit/rkf78_step.hpp"

namespace orbigon::orbit {

bool Avx2LanesSupported() {
#if defined(__x86_64__)
  // Checks the processor's feature bit and that the operating system saves the vector
  // registers.
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

Rkf78Path FastestRkf78Path() {
  static const Rkf78Path path = Avx2LanesSupported() ? Rkf78Path::Avx2Lanes : Rkf78Path::Scalar;
  return path;
}

#if defined(__x86_64__)
namespace {

using detail::kLanesPerVector;
using detail::Rkf78LaneBlock;

// Two vectors of lanes are stepped at once while both have work: their chains of
// dependent operations overlap.
constexpr std::size_t kVectors = 2;

// The control state of one job in a lane: the variables of RunRkf78's loop, held between
// vector steps.
struct Lane {
  Rkf78Job* job = nullptr;
  double h = 0.0;
  bool accepted = false;    // whether any step of this job was taken
  bool attempting = false;  // a trial step of h from the job's state is in the block
};

// Hands a job to IntegrateRkf78 from its current state, with h as the first step. The rest
// of its run is then the scalar loop's own from the same point: that loop would try the
// same step next, and its other variables are as a fresh call sets them. No step was shrunk
// for a non-finite value, since the lanes hand such a step over at once; and whether a step
// was taken matters only within 1e-8 s of tf, which a lane reaches only by taking one.
void FinishScalar(Lane& lane, double tol) {
  Rkf78Job& job = *lane.job;
  job.outcome = IntegrateRkf78(job.t_s, job.tf_s, lane.h, tol, job.x);
  lane.job = nullptr;
  lane.attempting = false;
}

// The start of RunRkf78 for a job whose span is at least 1e-8 s.
void Start(Lane& lane, Rkf78Job& job, double h0_s) {
  lane.job = &job;
  lane.h = std::abs(h0_s) * (job.tf_s > job.t_s ? 1.0 : -1.0);
}

// The top of RunRkf78's loop: ends the job, or sizes its next trial step. A step that is
// not finite or cannot advance t goes to IntegrateRkf78, which ends the job the same way.
void Prepare(Lane& lane, double tol) {
  Rkf78Job& job = *lane.job;
  const double remaining = job.tf_s - job.t_s;
  if (std::abs(remaining) < detail::kReachedWithin_s && (lane.accepted || remaining == 0)) {
    job.outcome = IntegrationOutcome::Reached;
    lane.job = nullptr;
    return;
  }
  if (std::abs(lane.h) > std::abs(remaining)) lane.h = remaining;
  if (!std::isfinite(lane.h) || job.t_s + lane.h == job.t_s) {
    FinishScalar(lane, tol);
    return;
  }
  lane.attempting = true;
}

void Load(const Lane& lane, Rkf78LaneBlock& block, std::size_t slot) {
  block.h[slot] = lane.h;
  for (std::size_t i = 0; i < 6; ++i) block.saved[i][slot] = lane.job->x[i];
}

// The rest of RunRkf78's loop: the lane's trial step, its scaled error formed in the
// vector step, is taken or rejected as TryStep ends, and sizes the next. A step with a
// non-finite value anywhere is redone by IntegrateRkf78, which shrinks or stops it.
void Conclude(Lane& lane, const Rkf78LaneBlock& block, std::size_t slot) {
  if ((block.finiteLanes >> slot & 1) == 0) {
    FinishScalar(lane, block.tol);
    return;
  }
  StateVector next;
  for (std::size_t i = 0; i < 6; ++i) next[i] = block.next[i][slot];
  Rkf78Job& job = *lane.job;
  const StepTrial trial = TakeOrReject(block.errmax[slot], next, job.t_s, job.x, lane.h, job.tf_s);
  lane.h = trial.next_s;
  lane.accepted = lane.accepted || trial.result == StepResult::Accepted;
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

constexpr std::size_t kMaxLanes = kVectors * kLanesPerVector;

// A job for the lanes and its step size key, when the key is needed.
struct KeyedJob {
  Rkf78Job* job;
  double key;
};

// Up to kMaxLanes jobs, in increasing order of their step size key, stepped until all
// have ended. The vectors take consecutive runs of that order, split where the keys
// differ most, and a vector is stepped only while one of its lanes has work.
void RunLanes(std::span<const KeyedJob> jobs, double h0_s, double tol) {
  std::array<std::array<Lane, kLanesPerVector>, kVectors> lanes{};
  std::array<Rkf78LaneBlock, kVectors> blocks;  // every lane is loaded before the first step
  const std::size_t n = jobs.size();
  std::size_t split = n;  // jobs[0, split) in the first vector, the rest in the second
  if (n > kLanesPerVector) {
    // Keys are not negative, so the ratio of neighbours says how far apart they are (two
    // zero keys give NaN, which is never the larger gap).
    const auto gap = [&](std::size_t i) { return jobs[i].key / jobs[i - 1].key; };
    const std::size_t low = n - kLanesPerVector;
    split = gap(low) > gap(kLanesPerVector) ? low : kLanesPerVector;
  }
  for (std::size_t k = 0; k < n; ++k) {
    Start(k < split ? lanes[0][k] : lanes[1][k - split], *jobs[k].job, h0_s);
  }
  // Lanes without a job repeat a finite trial step of a job of their vector.
  for (std::size_t v = 0; v < kVectors; ++v) {
    Lane donor;
    donor.job = jobs[v == 0 ? 0 : std::min(split, n - 1)].job;
    donor.h = 1.0;
    for (std::size_t slot = 0; slot < kLanesPerVector; ++slot) Load(donor, blocks[v], slot);
    blocks[v].tol = tol;
  }

  for (;;) {
    std::array<bool, kVectors> busy{};
    for (std::size_t v = 0; v < kVectors; ++v) {
      for (Lane& lane : lanes[v]) {
        lane.attempting = false;
        if (lane.job == nullptr) continue;
        Prepare(lane, tol);
        if (!lane.attempting) continue;
        Load(lane, blocks[v], static_cast<std::size_t>(&lane - lanes[v].data()));
        busy[v] = true;
      }
    }
    if (busy[0] && busy[1]) {
      detail::Rkf78LaneStepAvx2(blocks[0], blocks[1]);
    } else if (busy[0] || busy[1]) {
      detail::Rkf78LaneStepAvx2(blocks[busy[0] ? 0 : 1]);
    } else {
      return;
    }
    for (std::size_t v = 0; v < kVectors; ++v) {
      for (std::size_t slot = 0; slot < kLanesPerVector; ++slot) {
        Lane& lane = lanes[v][slot];
        if (lane.attempting) Conclude(lane, blocks[v], slot);
      }
    }
  }
}

// Whether the lanes take the job: IntegrateRkf78 ends at once a job that does not start
// finite, and takes a span below 1e-8 s in one step of exactly its length.
bool ForTheLanes(const Rkf78Job& job) {
  return std::isfinite(job.t_s) && std::isfinite(job.tf_s) && detail::AllFinite(job.x) &&
         !(std::abs(job.tf_s - job.t_s) < detail::kReachedWithin_s);
}

// The lanes' share of IntegrateRkf78Together, on a processor with AVX2.
void IntegrateInLanes(std::span<Rkf78Job> jobs, double h0_s, double tol) {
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
    RunLanes(std::span(group.data(), count), h0_s, tol);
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

}  // namespace
#endif  // defined(__x86_64__)

void IntegrateRkf78Together(std::span<Rkf78Job> jobs, double h0_s, double tol, Rkf78Path path) {
  if (!(tol > 0.0) || !std::isfinite(tol)) {
    throw std::invalid_argument("IntegrateRkf78: the tolerance must be positive and finite");
  }
#if defined(__x86_64__)
  if (path == Rkf78Path::Avx2Lanes && Avx2LanesSupported()) {
    IntegrateInLanes(jobs, h0_s, tol);
    return;
  }
#else
  static_cast<void>(path);  // no lanes on this architecture
#endif
  for (Rkf78Job& job : jobs) job.outcome = IntegrateRkf78(job.t_s, job.tf_s, h0_s, tol, job.x);
}

}  // namespace orbigon::orbit
