// SGP4/SDP4 beside an independent implementation, python-sgp4, over orbits of every branch
// of the theory that the 33 published sets visit only a few times: for each class, random
// element sets at random times within ten days of their epochs, compared error for error
// and state for state.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "orbit/sgp4/sgp4.hpp"

namespace orbigon::orbit {
namespace {

struct Range {
  double low, high;
};

// A class of orbits: ranges of mean motion (rev/day), eccentricity and inclination (deg).
struct OrbitClass {
  const char* name;
  Range meanMotion, eccentricity, inclination;
};

constexpr OrbitClass kClasses[] = {
    {"low earth, full drag", {14.0, 16.0}, {0.0, 0.01}, {0.0, 180.0}},
    {"perigee under 220 km", {15.8, 16.4}, {0.0, 0.02}, {20.0, 100.0}},
    {"medium earth", {6.5, 14.0}, {0.0, 0.2}, {0.0, 180.0}},
    {"deep space, no resonance", {0.3, 6.3}, {0.0, 0.8}, {0.0, 180.0}},
    {"deep space, Lyddane inclinations", {0.5, 3.0}, {0.0, 0.3}, {0.0, 14.0}},
    {"deep space, retrograde equatorial", {0.5, 3.0}, {0.0, 0.3}, {176.0, 180.0}},
    {"24-hour resonance", {0.95, 1.05}, {0.0, 0.1}, {0.0, 20.0}},
    {"12-hour resonance, e 0.5-0.65", {1.9, 2.1}, {0.5, 0.65}, {50.0, 70.0}},
    {"12-hour resonance, e 0.65-0.75", {1.9, 2.1}, {0.65, 0.75}, {50.0, 70.0}},
};

struct Case {
  MeanElements elements;
  double minutes;
};

std::vector<Case> SampleCases(int perClass) {
  std::mt19937_64 random(20061);
  const auto uniform = [&](Range r) {
    return std::uniform_real_distribution<double>(r.low, r.high)(random);
  };
  std::vector<Case> cases;
  for (const OrbitClass& orbitClass : kClasses) {
    for (int i = 0; i < perClass; ++i) {
      Case c;
      MeanElements& e = c.elements;
      e.epochJd = 2451544.5 + std::floor(uniform({-15000.0, 15000.0}));
      e.epochJdFraction = uniform({0.0, 1.0});
      e.bstar = uniform({-5e-4, 5e-4});
      e.inclination_deg = uniform(orbitClass.inclination);
      e.rightAscension_deg = uniform({0.0, 360.0});
      e.eccentricity = uniform(orbitClass.eccentricity);
      e.argumentOfPerigee_deg = uniform({0.0, 360.0});
      e.meanAnomaly_deg = uniform({0.0, 360.0});
      e.meanMotion_revPerDay = uniform(orbitClass.meanMotion);
      c.minutes = uniform({-14400.0, 14400.0});
      cases.push_back(c);
    }
  }
  return cases;
}

struct OracleAnswer {
  int epochError = 0;
  int error = 0;
  std::array<double, 3> position{};
  std::array<double, 3> velocity{};
};

std::vector<OracleAnswer> AskPythonSgp4(const std::vector<Case>& cases) {
  // One file per process: suites of several checkouts may run side by side.
  const std::string input =
      ::testing::TempDir() + "sgp4_oracle_cases-" + std::to_string(::getpid()) + ".txt";
  {
    std::ofstream out(input);
    out.precision(17);
    for (const Case& c : cases) {
      const MeanElements& e = c.elements;
      out << e.epochJd << ' ' << e.epochJdFraction << ' ' << e.bstar << ' ' << e.inclination_deg
          << ' ' << e.rightAscension_deg << ' ' << e.eccentricity << ' ' << e.argumentOfPerigee_deg
          << ' ' << e.meanAnomaly_deg << ' ' << e.meanMotion_revPerDay << ' ' << c.minutes << '\n';
    }
  }
  const std::string command = std::string(PYTHON_SGP4_INTERPRETER) + " " + ORBIGON_SOURCE_DIR +
                              "/tests/orbit/sgp4/python_sgp4_states.py < " + input;
  std::vector<OracleAnswer> answers;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return answers;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    OracleAnswer a;
    std::istringstream(line) >> a.epochError >> a.error >> a.position[0] >> a.position[1] >>
        a.position[2] >> a.velocity[0] >> a.velocity[1] >> a.velocity[2];
    answers.push_back(a);
  }
  pclose(pipe);
  std::remove(input.c_str());
  return answers;
}

double Norm(const std::array<double, 3>& v) {
  return std::hypot(v[0], v[1], v[2]);
}

TEST(Sgp4AgainstPythonSgp4, EveryBranchAgreesErrorForErrorAndStateForState) {
  constexpr int kPerClass = 300;
  const std::vector<Case> cases = SampleCases(kPerClass);
  const std::vector<OracleAnswer> answers = AskPythonSgp4(cases);
  ASSERT_EQ(answers.size(), cases.size())
      << "python-sgp4 did not answer: " << PYTHON_SGP4_INTERPRETER;

  for (std::size_t k = 0; k < cases.size(); ++k) {
    const OrbitClass& orbitClass = kClasses[k / kPerClass];
    const Case& c = cases[k];
    const OracleAnswer& oracle = answers[k];
    const Sgp4Model model = InitializeSgp4(c.elements);
    const TemeState state = PropagateSgp4(model, c.minutes);
    const std::string where = std::string(orbitClass.name) + ", case " + std::to_string(k);
    ASSERT_EQ(static_cast<int>(model.error()), oracle.epochError) << where;
    // A set that fails at its epoch fails at every time here; python-sgp4 goes on.
    if (oracle.epochError != 0) continue;
    ASSERT_EQ(static_cast<int>(state.error), oracle.error) << where << " at " << c.minutes;
    if (oracle.error != 0) continue;
    double position = 0;
    double velocity = 0;
    for (int i = 0; i < 3; ++i) {
      position = std::max(position, std::fabs(state.position_km[i] - oracle.position[i]));
      velocity = std::max(velocity, std::fabs(state.velocity_km_s[i] - oracle.velocity[i]));
    }
    EXPECT_LE(position, 1e-10 * Norm(oracle.position)) << where << " at " << c.minutes;
    EXPECT_LE(velocity, 1e-10 * Norm(oracle.velocity)) << where << " at " << c.minutes;
  }
}

}  // namespace
}  // namespace orbigon::orbit
