#include "app/picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include "app/display_loop.hpp"
#include "app/display_run.hpp"
#include "app/passes.hpp"
#include "app/picture_marks.hpp"
#include "app/program.hpp"
#include "app/world_map.hpp"
#include "common/constants.hpp"
#include "display/day_night.hpp"
#include "display/view.hpp"
#include "orbit/earth_fixed.hpp"
#include "time/sidereal_time.hpp"
#include "time/sun.hpp"

namespace orbigon::app {
namespace {

// Two markers closer than this (in pixels, either way) show as one.
constexpr int kCoincidence_px = 2;

std::size_t Index(int k) {
  return static_cast<std::size_t>(k - 1);
}

// How many displayed steps surely follow the one that ends at `time_s` in a run that goes
// on to its final time: each later step ends at a whole multiple of the step or at the
// final time, inside the window. Two short, for the roundings of the quotient and of the
// step ends; none when the settings give no number.
std::size_t DisplayedStepsAfter(const SelectionSettings& s, double time_s) {
  const double steps = std::floor((s.finalTime - std::max(time_s, s.initialTime)) / s.stepTime);
  return steps > 2 && steps < 1e15 ? static_cast<std::size_t>(steps) - 2 : 0;
}

// `value` to `digits` significant digits, as the nearest double to its decimal text (the
// value a dialogue answer of that text gives).
double RoundedToDigits(double value, int digits) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
  return std::strtod(text, nullptr);
}

// To 0.1 degree, as the decimal text of one decimal would be read.
double RoundedToTenth(double degrees) {
  char text[40];
  std::snprintf(text, sizeof text, "%.1f", degrees);
  return std::strtod(text, nullptr);
}

}  // namespace

PictureView Turned(const PictureView& view, const platform::Gesture& gesture, double aspectRatio) {
  PictureView turned = view;
  if (gesture.dx_px != 0 || gesture.dy_px != 0) {
    double longitude =
        std::fmod(view.longitude_deg - gesture.dx_px * (180.0 / platform::kScreenWidth), 360.0);
    if (longitude < 0) longitude += 360;
    longitude = RoundedToTenth(longitude);
    if (longitude >= 360) longitude -= 360;
    const double latitude = std::clamp(
        view.latitude_deg + gesture.dy_px * (90.0 / platform::kScreenHeight), -90.0, 90.0);
    turned.longitude_deg = longitude;
    turned.latitude_deg = RoundedToTenth(latitude);
  }
  if (gesture.notches != 0) {
    const double zoom = RoundedToDigits(view.zoom * std::pow(1.25, -gesture.notches), 3);
    const auto corners = display::DisplayWindowCorners(zoom, aspectRatio);
    if (std::isfinite(zoom) && zoom > 0 && !display::WindowFault(corners, aspectRatio)) {
      turned.zoom = zoom;
    }
  }
  return turned;
}

void WaitAtFinishedPicture(Program& program) {
  for (;;) {
    const platform::Input input = program.machine.WaitInput();
    const auto* gesture = std::get_if<platform::Gesture>(&input);
    if (gesture == nullptr) return;  // any key
    SelectionPicture& picture = program.selection.picture;
    if (!picture.kept()) continue;
    const PictureView turned = Turned(picture.view(), *gesture, program.selection.aspectRatio);
    if (turned == picture.view()) continue;
    picture.Draw(program, turned);
  }
}

std::array<double, 3> EarthFixedSun(const EpochValues& epoch, bool sgp4AtEveryStep, double time_s) {
  const double jd = time_s / kSecondsPerDay + epoch.epochJd;
  double theta = epoch.epochSiderealAngle;
  if (time_s != 0) {
    theta = sgp4AtEveryStep
                ? time::GreenwichSiderealTime(jd)
                : time::ReduceAngle(epoch.epochSiderealAngle + EarthRotationRate * time_s);
  }
  return orbit::EarthFixedPosition(time::SunPosition(jd), theta);
}

void DrawDayNight(platform::Machine& machine, const Selection& selection, bool sgp4AtEveryStep,
                  double time_s) {
  display::DrawDayNightLine(machine, selection.viewMatrix,
                            EarthFixedSun(selection.epoch, sgp4AtEveryStep, time_s));
}

void DrawLegend(platform::Machine& machine, const Selection& selection,
                const std::array<int, orbit::MaxSatellites>& flyingWith) {
  std::vector<display::LegendRow> rows;
  for (int k = 1; k <= selection.satellites.count; ++k) {
    const auto& gpSatellite = selection.gpSatellites[Index(k)];
    if (!gpSatellite) return;  // a classical elements file has no names
    rows.push_back(
        {MessageName(*gpSatellite), selection.satellites.record(k).colour, flyingWith[Index(k)]});
  }
  display::DrawLegend(machine, rows);
}

void SelectionPicture::Begin(const PictureView& view) {
  view_ = view;
  underDayNight_.clear();
  finalDayNight_s_.reset();
  worldMap_ = {};
  steps_.clear();
  points_.clear();
  marks_.clear();
  captionBefore_ = {};
  kept_ = true;
  painter_ = {};
}

void SelectionPicture::BeginStep(const Program& program, double time_s, bool epoch) {
  const bool first = steps_.empty() && kept_;
  if (first) captionBefore_ = program.selection.caption;
  painter_.epoch = epoch;
  painter_.drawnThisStep = {};
  if (!kept_) return;
  // Every step kept counts, and so will each of those surely to come: a picture sure to
  // outgrow what is kept is given up at once, instead of when it has. (Only a run that
  // goes on to its final time finishes its picture, and only a finished one is drawn
  // again.)
  const std::size_t toCome = DisplayedStepsAfter(program.selection.settings, time_s);
  if (points_.size() + steps_.size() + toCome >= kMaxKeptPoints) {
    kept_ = false;
    steps_ = {};
    points_ = {};
    marks_ = {};
    return;
  }
  if (first) ReserveForRun(program);
  steps_.push_back({time_s, static_cast<std::uint32_t>(points_.size()), epoch});
}

void SelectionPicture::ReserveForRun(const Program& program) {
  // About as many steps as the window displays (the epoch and the final time may add one
  // each), a point for each satellite at each; never more than can be kept. Room taken at
  // once is never copied as the picture grows.
  const SelectionSettings& s = program.selection.settings;
  const double displayed = (s.finalTime - s.initialTime) / s.stepTime + 2;
  const auto limit = static_cast<double>(kMaxKeptPoints);
  const std::size_t steps =
      displayed >= 0 && displayed < limit ? static_cast<std::size_t>(displayed) : kMaxKeptPoints;
  const auto satellites =
      static_cast<std::size_t>(std::max<int>(program.selection.satellites.count, 0));
  steps_.reserve(steps);
  points_.reserve(satellites != 0 && steps > kMaxKeptPoints / satellites ? kMaxKeptPoints
                                                                         : steps * satellites);
  marks_.reserve(points_.capacity());
}

void SelectionPicture::DrawRings(Program& program) const {
  if (!program.options.now) return;
  const orbit::SatelliteTable& satellites = program.selection.satellites;
  for (int k = 1; k <= satellites.count; ++k) {
    if (painter_.drawnThisStep[Index(k)]) {
      const auto [east, north] = painter_.drawnAt[Index(k)];
      display::DrawNowRing(program.machine, {.east = east, .north = north},
                           satellites.record(k).colour);
    }
  }
}

std::array<int, orbit::MaxSatellites> SelectionPicture::FlyingWith(
    const platform::Machine& machine, const Selection& selection) const {
  std::array<int, orbit::MaxSatellites> with{};
  if (!kept_ || steps_.empty() || !selection.gpSatellites[0]) return with;
  // Markers shared by satellites i < j, counted over the displayed steps.
  std::array<std::array<std::size_t, orbit::MaxSatellites>, orbit::MaxSatellites> shared{};
  std::array<display::MarkerState, orbit::MaxSatellites> markers{};
  std::size_t begin = 0;
  for (const KeptStep& step : steps_) {
    std::array<std::optional<platform::Raster::Pixel>, orbit::MaxSatellites> pixels{};
    for (std::size_t n = begin; n < step.end; ++n) {
      const KeptPoint& point = points_[n];
      const std::size_t i = Index(marks_[n].satellite);
      const display::ViewPoint seen =
          display::ToViewPoint(selection.viewMatrix, display::RealVector(point.position));
      const display::ViewPoint previous = step.epoch ? display::ViewPoint{} : markers[i].last;
      if (display::BothInFrontOrClearOfDisc(previous, seen)) {
        pixels[i] =
            machine.raster().PixelOf(static_cast<float>(seen.east), static_cast<float>(seen.north));
      }
      if (!step.epoch) markers[i].last = seen;
    }
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      for (std::size_t j = i + 1; j < pixels.size(); ++j) {
        if (!pixels[i] || !pixels[j]) continue;
        const int dx = pixels[i]->x - pixels[j]->x, dy = pixels[i]->y - pixels[j]->y;
        if (dx * dx + dy * dy <= kCoincidence_px * kCoincidence_px) ++shared[i][j];
      }
    }
    begin = step.end;
  }
  for (std::size_t j = 1; j < with.size(); ++j) {
    for (std::size_t i = 0; i < j && with[j] == 0; ++i) {
      if (2 * shared[i][j] > steps_.size()) with[j] = static_cast<int>(i + 1);
    }
  }
  return with;
}

void SelectionPicture::DrawFirstDayNight(Program& program, double time_s) {
  platform::Machine& machine = program.machine;
  const Selection& selection = program.selection;
  const SelectionSettings& s = selection.settings;
  underDayNight_.clear();
  finalDayNight_s_.reset();
  machine.raster().EndOverdrawing();
  if (s.singleStep) {
    DrawDayNight(machine, program.selection, program.options.sgp4AtEveryStep, time_s);
    return;
  }
  // The pixels of the final step's line and of this one, recorded without drawing them.
  std::vector<std::uint32_t> pixels;
  machine.raster().RecordPixels(&pixels);
  DrawDayNight(machine, program.selection, program.options.sgp4AtEveryStep, s.finalTime);
  const std::size_t firstLine = pixels.size();
  DrawDayNight(machine, program.selection, program.options.sgp4AtEveryStep, time_s);
  machine.raster().RecordPixels(nullptr);
  // What this line covers, with the text printed so far on it.
  const platform::FrameBuffer& frame = machine.raster().frame();
  for (std::size_t n = firstLine; n < pixels.size(); ++n) {
    underDayNight_.push_back({pixels[n], frame[pixels[n]]});
  }
  DrawDayNight(machine, program.selection, program.options.sgp4AtEveryStep, time_s);
  machine.raster().NoteOverdrawing(pixels);
  finalDayNight_s_ = s.finalTime;
}

void SelectionPicture::MoveDayNight(Program& program, double time_s) {
  platform::Machine& machine = program.machine;
  machine.raster().DrawUnder(true);
  for (const CoveredPixel& pixel : underDayNight_) {
    machine.raster().SetScreenPixel(static_cast<int>(pixel.index % platform::kScreenWidth),
                                    static_cast<int>(pixel.index / platform::kScreenWidth),
                                    pixel.colour);
  }
  DrawDayNight(machine, program.selection, program.options.sgp4AtEveryStep, time_s);
  machine.raster().DrawUnder(false);
}

void SelectionPicture::Finish(Program& program) {
  platform::Machine& machine = program.machine;
  if (!program.selection.settings.singleStep && kept_) {
    const bool flyTogether = [&] {
      const auto with = FlyingWith(program.machine, program.selection);
      return std::any_of(with.begin(), with.end(), [](int n) { return n != 0; });
    }();
    // The same picture as drawing it all again, where what was noted allows.
    const double finalTime =
        steps_.empty() ? program.selection.settings.finalTime : steps_.back().time_s;
    if (program.options.sun && !flyTogether && machine.raster().overdrawingNoted() &&
        finalDayNight_s_ == finalTime) {
      MoveDayNight(program, finalTime);
      machine.raster().EndOverdrawing();
      DrawRings(program);
      machine.Refresh(1);
      return;
    }
    machine.raster().EndOverdrawing();
    if (program.options.sun || flyTogether) {
      Draw(program, view_);
      return;
    }
  }
  machine.raster().EndOverdrawing();
  DrawRings(program);
}

void SelectionPicture::Draw(Program& program, const PictureView& view) {
  platform::Machine& machine = program.machine;
  Selection& selection = program.selection;
  const SelectionSettings& s = selection.settings;
  const StartUpData& startUp = program.startUp;
  view_ = view;
  const display::View seen{view.latitude_deg, view.longitude_deg,
                           display::MakeViewMatrix(view.latitude_deg, view.longitude_deg)};
  selection.viewMatrix = seen.matrix;
  display::OpenPicture(machine, startUp.templates, startUp.colours, seen, view.zoom,
                       selection.aspectRatio);
  if (s.worldMap && worldMap_.tooLarge) {
    display::DrawWorldMap(machine, selection.viewMatrix, startUp.colours,
                          WorldMapFile(program.options));  // read once more
  } else if (s.worldMap) {
    display::DrawWorldMap(machine, selection.viewMatrix, startUp.colours, worldMap_);
  }
  display::DrawLimb(machine, startUp.colours);
  // The day and night of the instant the caption shows: the final step.
  if (program.options.sun) {
    DrawDayNight(machine, selection, program.options.sgp4AtEveryStep,
                 steps_.empty() ? s.finalTime : steps_.back().time_s);
  }
  DrawLegend(machine, selection, FlyingWith(machine, selection));
  DrawObserver(machine, program.options.observer, selection.viewMatrix);

  captionBefore_.PrintBlanked(machine);
  selection.caption = captionBefore_;
  painter_ = {};
  std::size_t begin = 0;
  StepCaption caption;  // the date made once a day, as in the run
  for (const KeptStep& step : steps_) {
    painter_.epoch = step.epoch;
    painter_.drawnThisStep = {};
    if (!step.epoch && selection.satellites.count > 0) {
      PrintStepCaption(program, step.time_s, caption);
    }
    for (std::size_t n = begin; n < step.end; ++n) {
      if (step.epoch) PrintEpochCaption(program);
      MarkWith(program, marks_[n].satellite, points_[n].position, marks_[n].eclipsed);
    }
    begin = step.end;
  }
  DrawRings(program);
  machine.Refresh(1);
}

}  // namespace orbigon::app
