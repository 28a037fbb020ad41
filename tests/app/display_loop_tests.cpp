// What the display loop tells the machine beside the screen: how far its run is at each
// refresh point, and that its waits are single-step waits; the captions of a run of steps.
#include "app/display_loop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialogue.hpp"
#include "app/ephemeris.hpp"
#include "app/picture_marks.hpp"
#include "display/view.hpp"
#include "platform/picture_frames.hpp"
#include "platform/program_end.hpp"
#include "support/scripted_host.hpp"
#include "support/temporary_directory.hpp"
#include "time/captions.hpp"

namespace orbigon::app {
namespace {

using platform::KeyWait;

// What a run of the display loop alone needs: a scripted host and its machine, the run's
// options, outputs and start-up data, and a selection to set up.
struct LoopRun {
  explicit LoopRun(const RunOptions& runOptions = {}, const RunOutputs& runOutputs = {})
      : options(runOptions), outputs(runOutputs) {}
  struct PartsOf {
    testing::ScriptedHost& host;
    platform::Machine& machine;
    Selection& selection;
    Program& program;
  };
  PartsOf Parts() { return {host, machine, selection, program}; }

  testing::ScriptedHost host;
  platform::Machine machine{host};
  const RunOptions options;
  const RunOutputs outputs;
  const StartUpData startUp = MakeStartUpData();
  Selection selection;
  Program program{machine, options, outputs, startUp, selection};
};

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
    LoopRun run;
    auto [host, machine, selection, program] = run.Parts();
    selection.settings.singleStep = c.singleStep;
    selection.settings.initialTime = 60 * c.initial_min;
    selection.settings.finalTime = 60 * 30;
    selection.settings.stepTime = 60 * 10;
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

// A front end that looks at the screen at every wait, at the end, at the loop's refresh
// points and animation frames of the first, third and fifth selection (four looked at, four not, in
// turn, reading the pixels, the text or the cursor first) and at every animation frame, and keeps a
// digest of each look. It turns the first two finished pictures once each.
class WatchingHost : public testing::ScriptedHost {
 public:
  explicit WatchingHost(std::string_view typed) {
    for (const char c : typed) Press(std::string(1, c == '\n' ? platform::kEnter : c));
  }
  void Look(const platform::Machine& machine, const std::string& what, int first) {
    std::uint64_t digest = 14695981039346656037u;
    const auto add = [&](std::uint64_t byte) { digest = (digest ^ byte) * 1099511628211u; };
    const auto pixels = [&] {
      for (const std::uint8_t pixel : machine.raster().frame()) add(pixel);
    };
    const auto text = [&] {
      for (const auto& row : machine.textScreen().text()) {
        for (const unsigned char c : row) add(c);
      }
    };
    const auto cursor = [&] {
      add(static_cast<std::uint64_t>(machine.textScreen().cursorRow()));
      add(static_cast<std::uint64_t>(machine.textScreen().cursorColumn()));
      add(machine.textScreen().wrapPending() ? 1 : 0);
    };
    if (first == 0) pixels();
    if (first == 1) text();
    if (first == 2) cursor();
    pixels();
    text();
    cursor();
    looks.push_back(what + " " + std::to_string(digest));
  }
  void WaitBegins(const platform::Machine& machine) override {
    Look(machine, "wait", static_cast<int>(looks.size() % 3));
    // A picture turned waits again: the same picture.
    const bool picture = machine.keyWait() == platform::KeyWait::Picture;
    if (picture && !atPicture_) ++pictures_;
    atPicture_ = picture;
  }
  std::optional<platform::Input> NextInput(const platform::Machine& machine, bool wait) override {
    if ((pictures_ == 1 || pictures_ == 2) && turned_ < pictures_) {
      turned_ = pictures_;
      // The second keeps its zoom, and so the limb where it was under the caption.
      return platform::Input(
          platform::Gesture{.dx_px = 40, .dy_px = -30, .notches = pictures_ == 1 ? 1 : 0});
    }
    return Host::NextInput(machine, wait);
  }
  void ScreenChanged(const platform::Machine& machine) override {
    if (machine.progress() == progress_) return;
    progress_ = machine.progress();
    if (progress_ == 0.0) ++selection_;
    ++refreshes_;
    if (watching() && (refreshes_ / 4) % 2 == 0) {
      Look(machine, "refresh " + std::to_string(refreshes_), refreshes_ % 3);
    }
  }
  void Notice(std::string_view) override {}
  void ProgramEnds(const platform::Machine& machine, int status) override {
    Look(machine, "end " + std::to_string(status), 0);
  }

  // Whether the refresh points and animation frames of this selection are looked at.
  bool watching() const { return selection_ % 2 == 1; }

  std::vector<std::string> looks;

 private:
  std::optional<double> progress_;
  int refreshes_ = 0;
  int pictures_ = 0;
  int selection_ = 0;
  int turned_ = 0;  // the last picture turned
  bool atPicture_ = false;
};

// An animation that looks at each of its frames through the host, in the selections that
// it watches.
class WatchedAnimation : public platform::PictureFrames {
 public:
  explicit WatchedAnimation(WatchingHost& host) : host_(host) {}
  void Begin(std::size_t) override {}
  void Step(const platform::Machine& machine) override {
    if (host_.watching()) host_.Look(machine, "frame", frames_++ % 3);
  }
  void Finish(const platform::Machine& machine) override { host_.Look(machine, "last frame", 0); }

 private:
  WatchingHost& host_;
  int frames_ = 0;
};

// The loop prints its caption only when something can see it. Every look at the screen
// (the pixels, the text and the cursor at waits, refresh points, animation frames, the end
// of the run) finds what printing every caption at once shows: with markers, lines and
// rings over the caption's corner (a close view), the day-night line beneath them, a
// turned picture drawn again, single steps, a display window that starts late, and a month
// of unseen steps whose dates grow wider than the first and last.
TEST(LoopCaption, EveryLookAtTheScreenSeesWhatPrintingEachCaptionAtOnceShows) {
  testing::TemporaryDirectory directory;
  std::filesystem::copy_file(std::filesystem::path(ORBIGON_SOURCE_DIR) / "data/FIVESAT.DAT",
                             directory.path() / "FIVESAT.DAT");
  // A geostationary satellite alone, off a close view: nothing is drawn near the caption.
  std::ofstream(directory.path() / "GEO.DAT")
      << "aspect ratio\n1.3333333333333333\nsatellites\n1\ncolour\n13\na (km)\n42164.17\n"
         "e\n0.0002\ni (deg)\n0.05\nw (deg)\n0\nRAAN (deg)\n0\nv (deg)\n75\n";
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(directory.path());
  // The answers: map, date, time, initial, final, step (minutes), zoom, file, single step,
  // viewpoint; then the key under the picture and the closing question.
  // 1: a day seen at refresh points, many markers and lines over the caption; turned.
  // 2: unseen, the display window from the first step of a day after a wider date (the
  // step before it); turned.
  // 3: single steps over midnight, seen. 4: a month unseen, September's dates the widest.
  // 5: half-minute steps in a close view, seen.
  const std::string keys =
      " n\n6,15,1995\n23,50,0\n0\n1440\n10\n3\nfivesat.dat\nn\n-30\n200\n  y\n"
      " n\n9,30,1995\n22,30,0\n90\n600\n60\n0.854\ngeo.dat\nn\n20\n10\n  y\n"
      " n\n12,31,1999\n23,58,0\n0\n4\n1\n3\nfivesat.dat\ny\n-30\n200\n     y\n"
      " n\n8,31,1995\n22,0,0\n30\n46080\n60\n0.854\ngeo.dat\nn\n20\n10\n y\n"
      " n\n1,1,2000\n0,0,0\n45\n100\n0.5\n0.9\nfivesat.dat\nn\n0\n0\n n\n";
  std::vector<std::string> looks[2];
  for (const bool whenSeen : {false, true}) {
    WatchingHost host(keys);
    WatchedAnimation animation(host);
    platform::Machine machine{host};
    const RunOptions options{.sun = true, .lines = true, .now = true, .captionsWhenSeen = whenSeen};
    const RunOutputs outputs{.animation = &animation};
    int status = -1;
    try {
      StartUp(machine, options, outputs, std::nullopt);
    } catch (const platform::ProgramEnd& end) {
      status = end.status;
    }
    host.ProgramEnds(machine, status);
    EXPECT_EQ(status, platform::kExitNormal);
    looks[whenSeen ? 1 : 0] = host.looks;
  }
  std::filesystem::current_path(previous);
  EXPECT_GT(looks[0].size(), 200U);
  ASSERT_EQ(looks[1].size(), looks[0].size());
  for (std::size_t n = 0; n < looks[0].size(); ++n) {
    EXPECT_EQ(looks[1][n], looks[0][n]) << "look " << n;
  }
}

// Every date of a run of step ends is as wide as the date of each step end alone: across
// days, months and years, at steps from a second to over a day.
TEST(StepDateWidth, ARunOfStepsGetsTheWidthOfEachStepsOwnDate) {
  const time::MonthNames names = time::StandardMonthNames();
  for (const double epochJd : {2449961.5 - 1e-9, 2451544.5 - 0.4 / 86400, 2449990.75,
                               9000000.5 + 12345.678 / 86400, 1000.75}) {
    for (const double step_s : {1.0, 59.9999, 600.0, 3599.5, 86400.5}) {
      StepDateWidth run;
      int mismatches = 0;
      for (int n = 1; n <= 20000 && mismatches < 3; ++n) {
        const double stepEnd_s = n * step_s;
        StepCaption alone;
        MakeStepCaption(names, epochJd, stepEnd_s, alone);
        if (run.At(names, epochJd, stepEnd_s) != alone.date.size()) {
          ++mismatches;
          ADD_FAILURE() << "epoch " << epochJd << ", step " << step_s << ", at " << stepEnd_s
                        << " s: " << alone.date;
        }
      }
    }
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

// States computed ahead of the loop by CarryOverSteps, in chunks of a few steps and with
// the orbits split between two groups (as helpers of the page split them), handed out one
// step at a time.
class ChunkedStatesAhead : public orbit::StatesAhead {
 public:
  // The second orbit's states stop coming after `failAfter` steps, when that is not 0.
  ChunkedStatesAhead(const SelectionSettings& settings, std::size_t chunk, int failAfter)
      : settings_(settings), chunk_(chunk), failAfter_(failAfter) {}

  bool Begin(std::span<const orbit::StateVector> orbits, double stepTime_s,
             double finalTime_s) override {
    EXPECT_EQ(stepTime_s, settings_.stepTime);
    EXPECT_EQ(finalTime_s, settings_.finalTime);
    queues_.assign(orbits.size(), {});
    // The first orbit alone, the others together.
    const std::size_t groups[][2] = {{0, 1}, {1, orbits.size()}};
    for (const auto& [first, end] : groups) {
      std::vector<CarriedOrbit> group;
      for (std::size_t i = first; i < end; ++i) group.push_back({.job = {.x = orbits[i]}});
      std::vector<double> states(group.size() * chunk_ * 6);
      for (double step = 1;;) {
        const std::size_t n = CarryOverSteps(settings_, step, chunk_, group, states.data());
        for (std::size_t g = 0; g < group.size(); ++g) {
          for (std::size_t k = 0; k < n; ++k) {
            const double stepHere = step + static_cast<double>(k);
            if (group[g].lostStep != 0 && stepHere > group[g].lostStep) break;
            orbit::Rkf78Job job{};
            for (std::size_t e = 0; e < 6; ++e) job.x[e] = states[(g * chunk_ + k) * 6 + e];
            if (stepHere == group[g].lostStep) job = group[g].job;
            queues_[first + g].push_back(job);
          }
        }
        step += static_cast<double>(n);
        if (n == 0) break;
      }
    }
    return true;
  }
  bool Take(std::size_t i, orbit::Rkf78Job& job) override {
    EXPECT_FALSE(queues_.at(i).empty()) << "orbit " << i << " asked for past its last state";
    EXPECT_FALSE(failed_ && i == 1) << "the second orbit asked for after it failed";
    if (queues_[i].empty()) return false;
    if (i == 1 && failAfter_ != 0 && takenOfSecond_ == failAfter_) {
      failed_ = true;
      return false;
    }
    job = queues_[i].front();
    queues_[i].pop_front();
    ++taken;
    if (i == 1) ++takenOfSecond_;
    return true;
  }
  void End() override { ++ends; }

  int taken = 0;
  int ends = 0;

 private:
  const SelectionSettings& settings_;
  std::size_t chunk_;
  int failAfter_;
  int takenOfSecond_ = 0;
  bool failed_ = false;
  std::vector<std::deque<orbit::Rkf78Job>> queues_;
};

// Three orbits from an epoch: a low circle, an eccentric one, and one falling straight at
// the Earth's centre that is lost within minutes.
void SetThreeOrbits(Selection& selection) {
  selection.epoch.epochJd = 2461031.5;
  selection.satellites.count = 3;
  selection.satellites.record(1).state = {7000, 0, 0, 0, 7.546, 0};
  selection.satellites.record(2).state = {0, -6900, 1000, 9.1, 0, 2.2};
  selection.satellites.record(3).state = {0, 8000, 0, 0, -1.0, 0};
}

// The loop with the integrated orbits' states computed ahead writes the ephemeris it writes
// integrating them itself, byte for byte, and reports the same lost satellite: three
// orbits (a low circle, an eccentric one, one falling straight at the Earth's centre that
// is lost within minutes) over three hours in one-minute steps, the last cut short, at
// chunks of 1, 7 and more steps than the run has; a single-step run stopped by X; and a
// run in which the eccentric orbit's states stop coming after 50 steps, which the loop
// then integrates itself.
TEST(DisplayLoop, StatesComputedAheadGiveTheLoopsOwnEphemeris) {
  struct Case {
    std::size_t chunk;
    bool singleStep;
    std::string keys;
    int failAfter = 0;
  };
  const Case cases[] = {
      {7, false, ""}, {1, false, ""}, {1000, false, ""}, {7, true, "   x"}, {7, false, "", 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE("chunk " + std::to_string(c.chunk) + (c.singleStep ? ", single step" : "") +
                 (c.failAfter != 0 ? ", failing" : ""));
    struct Run {
      std::string ephemeris;
      std::vector<std::string> notices;
      std::array<orbit::StateVector, 3> states;
    };
    const auto run = [&](ChunkedStatesAhead* ahead) {
      testing::TemporaryDirectory folder;
      const std::string path = (folder.path() / "e.csv").string();
      std::optional<EphemerisLog> log(std::in_place, path);
      LoopRun loop({.statesAhead = ahead}, {.ephemeris = &*log});
      auto [host, machine, selection, program] = loop.Parts();
      SetThreeOrbits(selection);
      selection.settings.singleStep = c.singleStep;
      selection.settings.finalTime = 60 * 180.5;
      selection.settings.stepTime = 60;
      machine.ShowGraphicsScreen();
      host.Type(c.keys);
      std::vector<DisplaySatellite> satellites = DisplaySatellitesOf(selection);
      RunDisplayLoop(program, satellites);
      log->Finish(machine);
      std::ifstream in(path, std::ios::binary);
      Run result{std::string(std::istreambuf_iterator<char>(in), {}), host.notices, {}};
      for (int k = 1; k <= 3; ++k) {
        result.states[static_cast<std::size_t>(k - 1)] = selection.satellites.record(k).state;
      }
      return result;
    };
    const Run own = run(nullptr);
    Selection settingsOnly;
    settingsOnly.settings.finalTime = 60 * 180.5;
    settingsOnly.settings.stepTime = 60;
    ChunkedStatesAhead ahead(settingsOnly.settings, c.chunk, c.failAfter);
    const Run taken = run(&ahead);
    EXPECT_GT(std::count(own.ephemeris.begin(), own.ephemeris.end(), '\n'), c.singleStep ? 6 : 300);
    // Stopped after four steps, the falling orbit has not reached the Earth yet.
    ASSERT_EQ(own.notices.size(), c.singleStep ? 0u : 1u);
    if (!c.singleStep) {
      EXPECT_NE(own.notices[0].find("satellite 3 cannot be propagated"), std::string::npos);
    }
    EXPECT_EQ(taken.ephemeris, own.ephemeris);
    EXPECT_EQ(taken.notices, own.notices);
    EXPECT_EQ(std::memcmp(taken.states.data(), own.states.data(), sizeof own.states), 0);
    EXPECT_EQ(ahead.ends, 1);
    EXPECT_GT(ahead.taken, 0);
  }
}

// A run that asks nothing but markers of its satellites marks them as one that writes their
// ephemeris too: the same pixels, the same picture kept for turning, the same states left
// in the satellites' records. A satellite falls into the Earth on the way, and the window
// opens after the first steps.
TEST(DisplayLoop, MarkersAloneAreTheMarkersOfARunThatAsksMore) {
  struct Run {
    platform::FrameBuffer frame;
    platform::FrameBuffer drawnAgain;
    std::array<orbit::StateVector, 3> states;
  };
  const auto run = [](bool ephemeris) {
    testing::TemporaryDirectory folder;
    std::optional<EphemerisLog> log;
    if (ephemeris) log.emplace((folder.path() / "e.csv").string());
    LoopRun loop({}, {.ephemeris = log ? &*log : nullptr});
    auto [host, machine, selection, program] = loop.Parts();
    SetThreeOrbits(selection);
    selection.settings.initialTime = 60 * 7;
    selection.settings.finalTime = 60 * 240;
    selection.settings.stepTime = 60;
    for (int k = 1; k <= 3; ++k)
      selection.satellites.record(k).colour = static_cast<std::int16_t>(10 + k);
    selection.viewMatrix = display::MakeViewMatrix(35, 330);
    selection.aspectRatio = 1;
    machine.ShowGraphicsScreen();
    machine.raster().SetWindow(-1.6F, -1.2F, 1.6F, 1.2F);
    selection.picture.Begin({35, 330, 1});
    std::vector<DisplaySatellite> satellites = DisplaySatellitesOf(selection);
    RunDisplayLoop(program, satellites);
    if (log) log->Finish(machine);
    Run result{machine.raster().frame(), {}, {}};
    for (int k = 1; k <= 3; ++k) {
      result.states[static_cast<std::size_t>(k - 1)] = selection.satellites.record(k).state;
    }
    EXPECT_TRUE(selection.picture.kept());
    selection.picture.Draw(program, {20, 300, 1});
    result.drawnAgain = machine.raster().frame();
    return result;
  };
  const Run plain = run(false);
  const Run asked = run(true);
  EXPECT_GT(
      std::count_if(plain.frame.begin(), plain.frame.end(), [](std::uint8_t p) { return p > 10; }),
      100);
  EXPECT_TRUE(plain.frame == asked.frame);
  EXPECT_TRUE(plain.drawnAgain == asked.drawnAgain);
  // Each satellite's record holds its state at the last step it reached, the lost one's too.
  EXPECT_EQ(std::memcmp(plain.states.data(), asked.states.data(), sizeof plain.states), 0);
}

// The picture is kept for turning as long as its steps and markers stay under the limit,
// however many of its satellites are lost on the way: a run whose second satellite is lost
// after ten steps keeps all of its steps though two live satellites would outgrow it.
TEST(KeptPicture, StaysKeptUnderTheLimitWhateverIsLostOnTheWay) {
  constexpr double kLimit = static_cast<double>(SelectionPicture::kMaxKeptPoints);
  struct Case {
    double steps;
    bool kept;
  };
  // Each step keeps itself and the marker of the satellite left: two entries.
  for (const Case c : {Case{kLimit / 2 - 64, true}, Case{kLimit / 2 + 64, false}}) {
    LoopRun run;
    auto [host, machine, selection, program] = run.Parts();
    selection.settings.stepTime = 1;
    selection.settings.finalTime = c.steps;
    selection.satellites.count = 2;
    machine.ShowGraphicsScreen();
    SelectionPicture& picture = selection.picture;
    picture.Begin({35, 330, 1});
    for (double step = 1; step <= c.steps; ++step) {
      picture.BeginStep(program, step, false);
      picture.Mark(program, 1, {0, 2, 0}, false);
      if (step <= 10) picture.Mark(program, 2, {0, 0, 2}, false);
    }
    EXPECT_EQ(picture.kept(), c.kept) << c.steps;
  }
}

}  // namespace
}  // namespace orbigon::app
