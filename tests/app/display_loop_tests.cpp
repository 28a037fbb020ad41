// What the display loop tells the machine beside the screen: how far its run is at each
// refresh point, and that its waits are single-step waits; the captions of a run of steps.
#include "app/display_loop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "support/scripted_host.hpp"
#include "time/captions.hpp"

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

// A run's captions, which keep their clock while it cannot have changed, are those each
// step end gets on its own: at steps far below, near and above a second, from epochs
// with and without fractions of a second, and far from today's Julian dates.
TEST(MakeStepCaption, ARunOfStepsGetsTheTextsOfEachStepAlone) {
  const time::MonthNames names = time::StandardMonthNames();
  const double epochs[] = {
      2451544.5,                      // 2000 January 1, 0 h
      2451544.5 + 0.3 / 86400,        // and 0.3 s
      2460000.25 + 59.5 / 86400,      // half a second before a minute turns
      2451544.5 - 1e-9,               // a hair before midnight
      2451544.5 - 0.4 / 86400,        // "24 h  00 m  00 s" of the day before, then midnight
      9000000.5 + 12345.678 / 86400,  // far ahead, a coarser Julian date
      1000.75,                        // far back
  };
  const double steps_s[] = {0.06,      0.001, 1e-4,      0.25, 1.0 / 3, 0.5,
                            0.9999999, 1,     1.0000001, 7.5,  60,      86400.5};
  for (const double epochJd : epochs) {
    for (const double step_s : steps_s) {
      SCOPED_TRACE("epoch " + std::to_string(epochJd) + ", step " + std::to_string(step_s));
      StepCaption run;
      int mismatches = 0;
      for (int n = 1; n <= 30000 && mismatches < 3; ++n) {
        const double stepEnd_s = n * step_s;
        MakeStepCaption(names, epochJd, stepEnd_s, run);
        StepCaption alone;
        MakeStepCaption(names, epochJd, stepEnd_s, alone);
        if (run.date != alone.date || run.clock.view() != alone.clock.view()) {
          ++mismatches;
          ADD_FAILURE() << "at " << stepEnd_s << " s: " << run.date << " " << run.clock.view()
                        << " against " << alone.date << " " << alone.clock.view();
        }
      }
    }
  }
}

}  // namespace
}  // namespace orbigon::app
