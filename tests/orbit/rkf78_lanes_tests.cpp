// The AVX2, AVX-512 and WebAssembly SIMD128 lanes against IntegrateRkf78 run alone on each
// orbit: every time, state component and outcome must be the same double, compared with ==.
// The web build runs these tests in node for its SIMD128 lanes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "orbit/rkf78.hpp"
#include "orbit/rkf78_lanes.hpp"
#include "orbit_test_support.hpp"

namespace orbigon::orbit {
namespace {

using testing::kDeg;
using testing::kInitialGuess_s;
using testing::kTolerance;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Runs `jobs` through the lanes and each through IntegrateRkf78 and reports the first
// difference; `what` names the case.
void ExpectLanesMatchScalar(Rkf78Path path, const std::vector<Rkf78Job>& jobs, double h0_s,
                            const std::string& what) {
  std::vector<Rkf78Job> lanes = jobs;
  IntegrateRkf78Together(lanes, h0_s, kTolerance, path);
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    Rkf78Job scalar = jobs[k];
    scalar.outcome = IntegrateRkf78(scalar.t_s, scalar.tf_s, h0_s, kTolerance, scalar.x);
    const auto message = [&] { return what + ", job " + std::to_string(k); };
    ASSERT_EQ(lanes[k].outcome, scalar.outcome) << message();
    ASSERT_TRUE(lanes[k].t_s == scalar.t_s || (std::isnan(lanes[k].t_s) && std::isnan(scalar.t_s)))
        << message() << ": t " << lanes[k].t_s << " vs " << scalar.t_s;
    for (std::size_t i = 0; i < 6; ++i) {
      ASSERT_TRUE(lanes[k].x[i] == scalar.x[i] ||
                  (std::isnan(lanes[k].x[i]) && std::isnan(scalar.x[i])))
          << message() << ": component " << i;
    }
  }
}

// Each test runs once for each width of lanes, where the processor has it.
class Rkf78Lanes : public ::testing::TestWithParam<Rkf78Path> {
 protected:
  void SetUp() override {
    if (GetParam() == Rkf78Path::Avx2Lanes && !Avx2LanesSupported()) {
      GTEST_SKIP() << "this processor has no AVX2";
    }
    if (GetParam() == Rkf78Path::Avx512Lanes && !Avx512LanesSupported()) {
      GTEST_SKIP() << "this processor has no AVX-512F";
    }
    if (GetParam() == Rkf78Path::WasmSimdLanes && !WasmSimdLanesSupported()) {
      GTEST_SKIP() << "not a WebAssembly build with SIMD128 lanes";
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Widths, Rkf78Lanes,
                         ::testing::Values(Rkf78Path::Avx2Lanes, Rkf78Path::Avx512Lanes,
                                           Rkf78Path::WasmSimdLanes),
                         [](const ::testing::TestParamInfo<Rkf78Path>& width) {
                           return width.param == Rkf78Path::Avx2Lanes     ? "Avx2"
                                  : width.param == Rkf78Path::Avx512Lanes ? "Avx512"
                                                                          : "WasmSimd";
                         });

// The five sample orbits as the display loop carries them: each display step from the
// last, both paths compared at every step end. Over 60 days in one-minute steps, and a
// year in ten-minute steps, where the geostationary orbit takes far longer steps than the
// low ones and sits in a vector of its own.
TEST_P(Rkf78Lanes, SampleOrbitsOverLongSpansGiveTheScalarBits) {
  struct Span {
    double displayStep_s;
    int steps;
  };
  for (const Span span : {Span{60.0, 60 * 1440}, Span{600.0, 365 * 144}}) {
    std::vector<Rkf78Job> jobs;
    for (const auto& orbit : testing::SampleOrbits()) {
      jobs.push_back({0.0, 0.0, testing::StateOf(orbit.elements), IntegrationOutcome::Reached});
    }
    std::vector<Rkf78Job> scalar = jobs;
    double stepEnd = 0.0;
    for (int n = 1; n <= span.steps; ++n) {
      const double stepStart = stepEnd;
      stepEnd = stepStart + span.displayStep_s;
      for (std::vector<Rkf78Job>* set : {&jobs, &scalar}) {
        for (Rkf78Job& job : *set) {
          job.t_s = stepStart;
          job.tf_s = stepEnd;
        }
      }
      IntegrateRkf78Together(jobs, kInitialGuess_s, kTolerance, GetParam());
      IntegrateRkf78Together(scalar, kInitialGuess_s, kTolerance, Rkf78Path::Scalar);
      for (std::size_t k = 0; k < jobs.size(); ++k) {
        ASSERT_EQ(jobs[k].outcome, IntegrationOutcome::Reached);
        ASSERT_EQ(jobs[k].t_s, scalar[k].t_s);
        for (std::size_t i = 0; i < 6; ++i) {
          ASSERT_EQ(jobs[k].x[i], scalar[k].x[i]) << span.displayStep_s << " s steps, step " << n
                                                  << ", satellite " << k + 1 << ", component " << i;
        }
      }
    }
  }
}

// Orbits that make the control work hard, and every guard, side by side with ordinary
// orbits: each lane keeps its own steps, rejections and end.
TEST_P(Rkf78Lanes, HardOrbitsAndGuardsGiveTheScalarBits) {
  const StateVector low = testing::StateOf(testing::SampleOrbits()[0].elements);
  const StateVector geo = testing::StateOf(testing::SampleOrbits()[4].elements);
  const StateVector perigee =
      testing::StateOf({26554.0, 0.72, 63.4 * kDeg, 270.0 * kDeg, 60.0 * kDeg, 0.0});
  const StateVector hyperbolic =
      testing::StateOf({-10000.0, 1.5, 30.0 * kDeg, 10.0 * kDeg, 80.0 * kDeg, 20.0 * kDeg});
  const StateVector fallingIn{7000.0, 0.0, 0.0, -1.0, 0.0, 0.0};
  const StateVector stageAtCentre{7000.0, 0.0, 0.0, -3150.0000000000005, 0.0, 0.0};
  const StateVector atCentre{0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  const StateVector withNaN{7000.0, kNaN, 0.0, 0.0, 7.5, 0.0};
  const auto job = [](double t, double tf, const StateVector& x) {
    return Rkf78Job{t, tf, x, IntegrationOutcome::Reached};
  };
  const std::vector<Rkf78Job> hard = {
      job(0.0, 86400.0, perigee),    job(0.0, 20000.0, hyperbolic), job(0.0, 3000.0, fallingIn),
      job(0.0, 30.0, stageAtCentre), job(0.0, -5400.0, low),        job(0.0, 86400.0, geo),
      job(1e30, 2e30, low),          job(0.0, 60.0, atCentre),      job(0.0, 60.0, withNaN),
      job(kNaN, 60.0, low),          job(100.0, 100.0 + 5e-9, low), job(7.0, 7.0, geo),
      job(0.0, 1e-7, low),           job(0.0, 3600.0, low),
  };
  ExpectLanesMatchScalar(GetParam(), hard, kInitialGuess_s, "hard orbits");
  for (const double h0 : {0.0, kNaN, -45.0, 1e6}) {
    ExpectLanesMatchScalar(GetParam(), {job(0.0, 600.0, low), job(0.0, 600.0, perigee)}, h0,
                           "initial guess " + std::to_string(h0));
  }
}

// Every count of jobs from one to beyond two full vectors, with ends and step sizes mixed
// so that lanes finish at different times and the vectors split differently.
TEST_P(Rkf78Lanes, AnyNumberOfJobsWithMixedEndsGivesTheScalarBits) {
  std::vector<Rkf78Job> all;
  for (int k = 0; k < 19; ++k) {
    const auto& orbit = testing::SampleOrbits()[static_cast<std::size_t>(k % 5)];
    all.push_back({10.0 * k, 10.0 * k + 300.0 + 700.0 * (k % 3), testing::StateOf(orbit.elements),
                   IntegrationOutcome::Reached});
  }
  for (std::size_t n = 1; n <= all.size(); ++n) {
    ExpectLanesMatchScalar(GetParam(), {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)},
                           kInitialGuess_s, std::to_string(n) + " jobs");
  }
}

TEST(IntegrateRkf78Together, RefusesAToleranceThatIsNotPositiveOnEitherPath) {
  for (const Rkf78Path path : {Rkf78Path::Scalar, Rkf78Path::Avx2Lanes, Rkf78Path::Avx512Lanes,
                               Rkf78Path::WasmSimdLanes}) {
    for (const double tol : {0.0, -1e-10, kNaN}) {
      std::vector<Rkf78Job> jobs(2);
      EXPECT_THROW(IntegrateRkf78Together(jobs, 30.0, tol, path), std::invalid_argument) << tol;
    }
  }
}

#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
// The processor's vector paths as the program asks for them, against the compiler's own
// run-time test of the same features (processor bits and the states the system saves).
TEST(VectorLanes, SupportedWhereTheCompilersRuntimeSaysSo) {
  EXPECT_EQ(Avx2LanesSupported(), __builtin_cpu_supports("avx2") != 0);
  EXPECT_EQ(Avx512LanesSupported(), __builtin_cpu_supports("avx512f") != 0);
}
#endif

}  // namespace
}  // namespace orbigon::orbit
