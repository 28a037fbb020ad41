// The picture of a selection: its markers drawn step by step and kept, so that the whole
// picture can be drawn again from another viewpoint or zoom without propagating anything.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/caption.hpp"
#include "display/globe.hpp"
#include "display/marker.hpp"
#include "display/track.hpp"
#include "orbit/satellite_table.hpp"
#include "platform/host.hpp"

namespace orbigon::app {

struct Program;
struct EpochValues;
struct Selection;

// Where the picture is seen from and how far.
struct PictureView {
  double latitude_deg;
  double longitude_deg;
  double zoom;

  friend bool operator==(const PictureView&, const PictureView&) = default;
};

// The view after a turn by hand, so that the globe's surface follows the pointer: a drag
// across the picture's width (640 pixels) to the right lowers the longitude by 180
// degrees, one down its height (480) raises the latitude by 90 degrees (held within -90
// to 90; the longitude taken modulo 360 into 0 to 360), each then rounded to 0.1 degree;
// a wheel notch forward divides the zoom by 1.25, one back multiplies it, the zoom then
// rounded to 3 significant digits. A zoom that leaves no usable window for `aspectRatio`
// stays as it was. What the gesture does not change stays as it was.
PictureView Turned(const PictureView& view, const platform::Gesture& gesture, double aspectRatio);

class SelectionPicture {
 public:
  // The most markers and steps kept for a redraw (26 and 16 bytes each); a longer picture
  // is drawn as it grows but cannot be drawn again.
  static constexpr std::size_t kMaxKeptPoints = std::size_t{1} << 20;

  // A new picture seen from `view`: nothing kept, every marker state zero.
  void Begin(const PictureView& view);
  // The world map, kept when the globe was drawn.
  display::WorldMap& worldMap() { return worldMap_; }

  // A displayed step begins: the epoch markers (`epoch`, each drawn from a zero marker
  // state under its own caption) or the loop's step that ends at `time_s`, before its
  // caption is printed.
  void BeginStep(const Program& program, double time_s, bool epoch);
  // Marks satellite k (1..5) at the Earth-fixed `position` in its colour or, `eclipsed`, its
  // eclipsed colour (display::EclipsedColour), joined to its last marker with --lines;
  // returns whether the marker was set. Inline, in picture_marks.hpp: the display loop
  // marks every satellite at every step.
  inline bool Mark(Program& program, int k, const std::array<double, 3>& position, bool eclipsed);
  // The day-night line of the instant `time_s` after the epoch, drawn before the first
  // step. Without single step, what is drawn over it from then on is noted, so that
  // Finish can put the final step's line in its place beneath the markers.
  void DrawFirstDayNight(Program& program, double time_s);
  // After the last step: the rings of --now; without single step, the picture as it
  // would be drawn again when what it shows depends on the whole run: with --sun the
  // final step's day and night in place of the first's (only the pixels of the two lines
  // change), and satellites that fly together (drawn again in full).
  void Finish(Program& program);

  // Whether everything drawn was kept, so that Draw can draw it again.
  bool kept() const { return kept_; }
  const PictureView& view() const { return view_; }
  // Draws the whole picture again, seen from `view`: the globe, the map, day and night,
  // the legend, every kept marker with its captions and lines, the rings. Equal pixel for
  // pixel to the picture of a new selection with that viewpoint and zoom.
  void Draw(Program& program, const PictureView& view);

 private:
  // A kept marker: its position in points_, whose it is and how it was coloured beside it
  // in marks_.
  struct KeptPoint {
    std::array<double, 3> position;
  };
  struct KeptMark {
    std::int8_t satellite;  // 1..5
    bool eclipsed;
  };
  struct KeptStep {
    double time_s;
    std::uint32_t end;  // its points end here in points_
    bool epoch;
  };
  struct Painter {
    std::array<display::MarkerState, orbit::MaxSatellites> markers{};
    std::array<display::TrackLine, orbit::MaxSatellites> lines{};
    // Where each satellite's marker was set in this step (east and north), if it was.
    std::array<std::array<double, 2>, orbit::MaxSatellites> drawnAt{};
    std::array<bool, orbit::MaxSatellites> drawnThisStep{};
    bool epoch = false;
  };

  // Room for the points and steps of the run's displayed steps, from its settings.
  void ReserveForRun(const Program& program);
  inline bool MarkWith(Program& program, int k, const std::array<double, 3>& position,
                       bool eclipsed);
  void DrawRings(Program& program) const;
  // The first day-night line's pixels, each uncovered where nothing was drawn over it
  // since, and the line of `time_s` (the final step's) drawn beneath everything drawn
  // after the first.
  void MoveDayNight(Program& program, double time_s);
  // For each satellite, the earlier one whose markers lie within 2 pixels of its own at
  // more than half of the displayed steps, or 0; computed for the picture as drawn now.
  std::array<int, orbit::MaxSatellites> FlyingWith(const platform::Machine& machine,
                                                   const Selection& selection) const;

  PictureView view_{};
  display::WorldMap worldMap_;
  std::vector<KeptStep> steps_;
  std::vector<KeptPoint> points_;
  std::vector<KeptMark> marks_;
  CaptionPrinter captionBefore_;  // as it stood before the first displayed step
  bool kept_ = true;
  Painter painter_;
  // What the first day-night line covered: each pixel it changed (its index in the frame)
  // and the colour it had before.
  struct CoveredPixel {
    std::uint32_t index;
    std::uint8_t colour;
  };
  std::vector<CoveredPixel> underDayNight_;
  // The time of the final step's line whose pixels are watched, if any.
  std::optional<double> finalDayNight_s_;
};

// The wait for a key under the finished picture, at which drags and the wheel turn it:
// each turn draws the picture again from the kept track (when it was kept) and begins a
// new wait. Any key ends it.
void WaitAtFinishedPicture(Program& program);

// The legend of a picture whose satellites come from element sets: their names in their
// colours, none for a classical elements file.
void DrawLegend(platform::Machine& machine, const Selection& selection,
                const std::array<int, orbit::MaxSatellites>& flyingWith);

// The direction of the Sun `time_s` after the epoch in the frame that turns with the Earth
// (in Earth radii), the Earth turned as the satellites of the run are: by the epoch's
// sidereal angle at the constant rate for the integrated orbits, by the sidereal time of the
// instant itself when element sets follow SGP4 at every step.
std::array<double, 3> EarthFixedSun(const EpochValues& epoch, bool sgp4AtEveryStep, double time_s);

// The day-night line as it stands `time_s` after the epoch, from EarthFixedSun.
void DrawDayNight(platform::Machine& machine, const Selection& selection, bool sgp4AtEveryStep,
                  double time_s);

}  // namespace orbigon::app
