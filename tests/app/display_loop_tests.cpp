// What the display loop tells the machine beside the screen: how far its run is at each
// refresh point, and that its waits are single-step waits.
#include "app/display_loop.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/scripted_host.hpp"

namespace orbigon::app {
namespace {

using platform::KeyWait;

TEST(DisplayLoop, RefreshPointsCarryTheShareOfTheRunAndWaitsAreSingleStepWaits) {
  struct Case {
    const char* name;
    bool singleStep;
    double initial_min;
    std::string keys;
    std::vector<std::optional<double>> progress;
    int waits;
  };
  const Case cases[] = {
      {"straight through", false, 0, "", {0.0, 1.0 / 3, 2.0 / 3, 1.0}, 0},
      {"single step", true, 0, "   ", {0.0, 1.0 / 3, 2.0 / 3, 1.0}, 3},
      {"stopped with X", true, 0, " x", {0.0, 1.0 / 3, 2.0 / 3}, 2},
      // Steps before the display window count towards the run but wait for nothing.
      {"window from the second step", true, 15, "  ", {0.0, 1.0 / 3, 2.0 / 3, 1.0}, 2},
  };
  for (const Case& c : cases) {
    testing::ScriptedHost host;
    platform::Machine machine{host};
    const RunOptions options;
    const RunOutputs outputs;
    const StartUpData startUp = MakeStartUpData();
    Selection selection;
    selection.settings.singleStep = c.singleStep;
    selection.settings.initialTime = 60 * c.initial_min;
    selection.settings.finalTime = 60 * 30;
    selection.settings.stepTime = 60 * 10;
    Program program{machine, options, outputs, startUp, selection};
    machine.ShowGraphicsScreen();
    host.Type(c.keys);
    std::vector<DisplaySatellite> satellites = DisplaySatellitesOf(selection);
    RunDisplayLoop(program, satellites);
    EXPECT_EQ(host.progressSeen, c.progress) << c.name;
    EXPECT_EQ(host.waitPurposes, std::vector<std::optional<KeyWait>>(
                                     static_cast<std::size_t>(c.waits), KeyWait::NextStep))
        << c.name;
  }
}

}  // namespace
}  // namespace orbigon::app
