#include "app/sunlight.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/constants.hpp"
#include "orbit/elements_to_state.hpp"
#include "orbit/rkf78.hpp"
#include "orbit/shadow.hpp"
#include "time/sun.hpp"

namespace orbigon::app {
namespace {

struct Orbit {
  std::string name;
  orbit::ElementSet elements;
};

const std::vector<Orbit>& Orbits() {
  constexpr double deg = kRadiansPerDegree;
  static const std::vector<Orbit> orbits = {
      {"space station", {6796, 0.0005, 51.64 * deg, 90 * deg, 120 * deg, 0}},
      {"sun-synchronous", {7078.14, 0.001, 98.19 * deg, 0, 200 * deg, 0}},
      {"Molniya", {26554, 0.72, 63.4 * deg, 270 * deg, 40 * deg, 0}},
      {"navigation", {26560, 0.005, 55 * deg, 0, 300 * deg, 0}},
      {"geostationary", {42164.17, 0.0002, 0.05 * deg, 0, 0, 0}},
      {"through the Earth", {9000, 0.7, 30 * deg, 10 * deg, 0, 0}},
      {"as far as the Moon", {384400, 0.05, 5 * deg, 0, 0, 0}},
  };
  return orbits;
}

// Every step's share of the Sun, taken as the display loop takes it (the Sun between its
// nodes, the stretches over which a share is shown to hold, a proof wherever the
// satellite is found in full sunlight or umbra), is the share of the exact Sun to the bit,
// over whole runs of integrated orbits, eclipse seasons and orbits through the Earth
// included; and at steps of a minute or less the stretches spare most of the looks for
// the higher orbits.
TEST(InstantSun, SettledSharesAreThoseOfTheExactSun) {
  struct Run {
    std::string what;
    double epochJd;
    double step_s;
    int steps;
  };
  const std::vector<Run> runs = {
      {"the December solstice, minutes", 2461396.5, 60, 20 * 1440},
      {"the March equinox, minutes", 2461483.5, 60, 20 * 1440},
      {"the March equinox, seconds", 2461483.5, 2, 20000},
      {"the March equinox, quarter hours", 2461483.5, 900, 4 * 96},
      {"the March equinox, half hours, the exact Sun", 2461483.5, 1800, 4 * 48},
  };
  for (const Run& run : runs) {
    for (const Orbit& o : Orbits()) {
      orbit::StateVector state = orbit::ElementsToState(o.elements).value();
      ShadowsBetweenNodes nodes(run.epochJd);
      SettledShadow settled;
      int spared = 0, shadowed = 0;
      double t = 0;
      for (int step = 1; step <= run.steps; ++step) {
        const double end = run.step_s * step;
        ASSERT_EQ(orbit::IntegrateRkf78(t, end, 30, 1e-10, state),
                  orbit::IntegrationOutcome::Reached)
            << o.name;
        const double jd = end / kSecondsPerDay + run.epochJd;
        const double from = settled.from_s;
        // As the loop takes it: between the nodes for steps up to a quarter of their
        // interval, else the exact Sun.
        const InstantSun sun = 4 * run.step_s <= time::kSunNodeInterval_s
                                   ? InstantSun(jd, nodes, end)
                                   : InstantSun(end, time::SunPosition(jd));
        const double share = sun.SunlitFraction(state, settled, 0);
        spared += settled.from_s == from && settled.Covers(end);
        const double exact =
            orbit::SunlitFraction({state[0], state[1], state[2]}, time::SunPosition(jd));
        shadowed += exact < 1;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(share), std::bit_cast<std::uint64_t>(exact))
            << run.what << ", " << o.name << ", step " << step;
      }
      if (run.step_s <= 60 && o.elements.semimajorAxis > 20000 && o.elements.eccentricity < 0.1) {
        EXPECT_GT(spared, run.steps / 2) << run.what << ", " << o.name;
      }
      RecordProperty(run.what + ", " + o.name,
                     std::to_string(spared) + " spared, " + std::to_string(shadowed) + " shadowed");
    }
  }
}

// The shadow cones turn with the Sun's direction no faster than the stretches allow for:
// over a year of the theory's Sun a minute apart, the fastest turn stays below the rate
// allowed and within a factor of two of it (the rest is room for the cones' change in
// size), so a rate below the Sun's own would fail here.
TEST(ShadowCones, TurnNoFasterThanTheStretchesAllowFor) {
  constexpr double kStart = 2461396.5;
  double fastest = 0;
  std::array<double, 3> before = time::SunPosition(kStart);
  for (int minute = 1; minute <= 366 * 1440; ++minute) {
    const std::array<double, 3> now = time::SunPosition(kStart + minute / 1440.0);
    const double dot = before[0] * now[0] + before[1] * now[1] + before[2] * now[2];
    const double cross2 =
        (before[1] * now[2] - before[2] * now[1]) * (before[1] * now[2] - before[2] * now[1]) +
        (before[2] * now[0] - before[0] * now[2]) * (before[2] * now[0] - before[0] * now[2]) +
        (before[0] * now[1] - before[1] * now[0]) * (before[0] * now[1] - before[1] * now[0]);
    fastest = std::max(fastest, std::atan2(std::sqrt(cross2), dot) / 60);
    before = now;
  }
  EXPECT_LT(fastest, orbit::ShadowCones::kSunTurnRate_rad_s);
  EXPECT_GT(fastest, orbit::ShadowCones::kSunTurnRate_rad_s / 2);
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", fastest);
  RecordProperty("fastest turn, rad/s", text);
}

}  // namespace
}  // namespace orbigon::app
