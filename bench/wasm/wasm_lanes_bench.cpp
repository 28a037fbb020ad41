// The integrator in WebAssembly, in node: the five sample orbits carried over a year in
// one-minute display steps (as the page's year of them is) on the scalar path and in the
// SIMD128 lanes, the two alternated in the same run; the best time of each, their ratio,
// and whether the two end in the same bits.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "orbit/orbit_test_support.hpp"
#include "orbit/rkf78_lanes.hpp"

namespace {

using orbigon::orbit::IntegrationOutcome;
using orbigon::orbit::Rkf78Job;
using orbigon::orbit::Rkf78Path;

constexpr long kDisplaySteps = 365L * 1440L;
constexpr int kRounds = 5;

// The year on `path`: its time in milliseconds, and the jobs as they end it.
double Year(Rkf78Path path, std::vector<Rkf78Job>& jobs) {
  namespace testing = orbigon::orbit::testing;
  jobs.clear();
  for (const auto& orbit : testing::SampleOrbits()) {
    jobs.push_back({0.0, 0.0, testing::StateOf(orbit.elements), IntegrationOutcome::Reached});
  }
  const auto start = std::chrono::steady_clock::now();
  for (long n = 1; n <= kDisplaySteps; ++n) {
    for (Rkf78Job& job : jobs) {
      job.t_s = static_cast<double>(n - 1) * testing::kDisplayStep_s;
      job.tf_s = static_cast<double>(n) * testing::kDisplayStep_s;
    }
    orbigon::orbit::IntegrateRkf78Together(jobs, testing::kInitialGuess_s, testing::kTolerance,
                                           path);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main() {
  std::vector<Rkf78Job> scalar, lanes;
  double bestScalar = 1e300, bestLanes = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    const double s = Year(Rkf78Path::Scalar, scalar);
    const double l = Year(Rkf78Path::WasmSimdLanes, lanes);
    std::printf("round %d: scalar %.0f ms, SIMD128 lanes %.0f ms\n", round + 1, s, l);
    bestScalar = std::min(bestScalar, s);
    bestLanes = std::min(bestLanes, l);
  }
  bool same = true;
  for (std::size_t k = 0; k < scalar.size(); ++k) {
    same = same && std::memcmp(scalar[k].x.data(), lanes[k].x.data(), sizeof scalar[k].x) == 0 &&
           scalar[k].outcome == lanes[k].outcome;
  }
  std::printf(
      "a year of the five samples in minute steps, best of %d: scalar %.0f ms, "
      "SIMD128 lanes %.0f ms; speedup of the lanes %.2fx; %s\n",
      kRounds, bestScalar, bestLanes, bestScalar / bestLanes,
      same ? "the same bits" : "THE BITS DIFFER");
  return same ? 0 : 1;
}
