// The passes of the satellites over an observer on the ground: rise, culmination and set,
// found between and within the display steps, and whether each can be seen by eye.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gp_satellites.hpp"
#include "display/matrix.hpp"
#include "orbit/earth_fixed.hpp"
#include "orbit/geodetic.hpp"
#include "orbit/satellite_table.hpp"
#include "orbit/state_vector.hpp"
#include "orbit/topocentric.hpp"
#include "platform/machine.hpp"
#include "platform/output_file.hpp"

namespace orbigon::app {

struct RunOptions;
struct Selection;

// A place on the ground (--observer) and the horizon its passes are counted from
// (--min-elevation).
struct Observer {
  orbit::GeodeticPosition place;
  double minElevation_rad = 0;
  orbit::HorizonFrame frame;
};

Observer MakeObserver(double latitude_deg, double longitude_deg, double height_m,
                      double minElevation_deg);

// One pass of a satellite over the observer's horizon, times in seconds after the epoch,
// angles in radians (azimuths from north through east in [0, 2 pi)).
struct Pass {
  int satellite = 0;
  double rise_s = 0, riseAzimuth_rad = 0;
  double culmination_s = 0, culminationElevation_rad = 0, culminationAzimuth_rad = 0;
  double set_s = 0, setAzimuth_rad = 0;
  // The first stretch of the pass in which the satellite can be seen by eye: sunlit (at
  // least half of the Sun's disc in its view) while the Sun is at least 6 degrees below
  // the observer's horizon.
  bool visible = false;
  double visibleStart_s = 0, visibleEnd_s = 0;
  // A pass in progress when the displayed span began (its rise is the initial time) or when
  // it ended (its set is the last instant followed: the final time, or where the satellite
  // was lost or the display stopped).
  bool cutAtStart = false, cutAtEnd = false;
};

// Where a satellite is at an instant: its Earth-fixed state (km, km/s) and its inertial
// position (km), in the frame of the Sun's position.
struct SkySample {
  orbit::EarthFixedState fixed;
  orbit::EarthTurn turn;  // the Earth's rotation that gave `fixed`
  std::array<double, 3> inertial_km;
};
using Trajectory = std::function<std::optional<SkySample>(double time_s)>;

// The Sun's position (the unit of time::SunPosition) at instants in seconds after the
// epoch: straight between its positions at whole multiples of kNode_s (within 0.004 degree
// of it, a fraction of a second of a satellite's shadow), so that a long pass needs few.
class SunTrack {
 public:
  static constexpr double kNode_s = 300;
  explicit SunTrack(double epochJd);
  std::array<double, 3> At(double time_s) const;

 private:
  // The Sun at the node `node` (a whole number), kept for the last few nodes asked for, so
  // that searches that go back and forth over a node's instant compute it once.
  const std::array<double, 3>& NodeAt(double node) const;
  static constexpr std::size_t kKept = 4;
  struct Node {
    double node = std::numeric_limits<double>::quiet_NaN();
    std::array<double, 3> position{};
  };
  double epochJd_;
  mutable std::array<Node, kKept> nodes_{};
};

// The search for one satellite's passes along a trajectory, stretch after stretch. The
// elevation is sampled on a grid of at most kGrid_s seconds within each stretch (except
// where its ends and the satellite's speed show that it stays on one side of the horizon
// all through the stretch, see StaysBelow); a change
// of side of the horizon between two samples is a rise or a set, a change of sign of the
// elevation's rate from rising to falling a highest point (refined, so that a pass that
// rises and sets between two samples is found too); each is refined by bisection to
// kPrecision_s.
class PassSearch {
 public:
  static constexpr double kGrid_s = 10;
  static constexpr double kPrecision_s = 1e-3;

  // `sun`, when given, is shared with the searches of the other satellites.
  PassSearch(int satellite, const Observer& observer, double epochJd,
             std::shared_ptr<const SunTrack> sun = nullptr);

  // Searches [from_s, to_s] along `trajectory`, which must hold there. The first call
  // starts the search at from_s (a satellite above the horizon then is a pass cut at its
  // start); each later call must start where the one before ended. Returns false (and
  // stops searching) where the trajectory gives no state.
  bool Search(double from_s, double to_s, const Trajectory& trajectory);
  // Takes the stretch from the last instant searched to `to_s`, where the satellite is at
  // `sample`, as searched when no pass is open and the ends and the speed show that the
  // satellite stays below the horizon all through it (see StaysBelow); else false, and
  // nothing changes.
  bool SkipBelow(double to_s, const SkySample& sample);
  // Takes the stretch from the last instant searched to `to_s`, where the satellite is at
  // `sample`, as searched when a pass is open, the ends and the speed show that the
  // satellite stays above the horizon all through it (see StaysAbove), its elevation does
  // not turn from rising to falling within it and whether it can be seen by eye is as at
  // the stretch's start; else false, and nothing changes but what is kept for later looks.
  bool StayAbove(double to_s, const SkySample& sample);

  // The longest stretch ProveBelow vouches for.
  static constexpr double kProvenSpan_s = 900;
  // From the last instant searched, with no pass open there: the instant up to which the
  // satellite cannot reach the horizon while its speed relative to the Earth stays under
  // `speedBound_km_s` (which must hold for kProvenSpan_s from that instant). Nothing when
  // the satellite is too close to the horizon, too near or too fast to tell.
  void ProveBelow(double speedBound_km_s);
  double provenBelowUntil_s() const { return provenBelowUntil_s_; }
  // Takes the stretch from the last instant searched to `to_s` as searched, without a look,
  // when no pass is open and ProveBelow vouched for it; else false, and nothing changes.
  // The search then stands at `to_s` without its sample there: Resume gives it before the
  // search goes on (a Search that goes on without it looks at its trajectory there).
  bool SkipProvenBelow(double to_s) {
    if (stopped_ || open_ || !last_ || to_s > provenBelowUntil_s_) return false;
    needsResume_ = true;
    resumeTime_s_ = to_s;
    return true;
  }
  bool needsResume() const { return needsResume_; }
  void Resume(const SkySample& sample);

  bool passOpen() const { return open_.has_value(); }
  // Ends the search at the last instant searched: a pass in progress there is cut.
  // `trajectory`, when given, holds that instant.
  void End(const Trajectory* trajectory = nullptr);

  const std::vector<Pass>& passes() const { return passes_; }

 private:
  struct Point {
    double time_s;
    double elevation_rad;
    double rate_rad_s;
    double azimuth_rad;
    double range_km;
    double speed_km_s;  // in the frame that turns with the Earth
    double sinElevation;
    bool full;  // all of the above; else only the time, the range, the speed, the sine of
                // the elevation and the sign of its rate (a glance)
  };
  std::optional<Point> Glance(double time_s, const Trajectory& trajectory) const;
  Point EvaluateAt(double time_s, const SkySample& sample) const;
  Point GlanceAt(double time_s, const SkySample& sample) const;
  // Whether the elevation stays on one side of the horizon between `a` and `b`: the line
  // of sight turns at most at the speed over the range, so over half the stretch from
  // either end the elevation moves at most d / (range - d), d the distance flown.
  bool StaysBelow(const Point& a, const Point& b) const;
  bool StaysAbove(const Point& a, const Point& b) const;
  // Whether StaysAbove's test of `a` is so near its edge that the sine of a glance at `a`
  // might decide it otherwise than the sine of `a` in full.
  bool NearAboveEdge(const Point& a, const Point& b) const;
  // The same, proven on halves (glanced at their middles) where the whole is too long to
  // tell, down to stretches of a grid step.
  bool StaysClear(const Point& a, const Point& b, bool below, const Trajectory& trajectory,
                  int depth) const;
  std::optional<Point> Evaluate(double time_s, const Trajectory& trajectory) const;
  // Whether the satellite can be seen by eye at `time_s`; nothing where the trajectory
  // gives no state. The darkness of the sky is known without a look within a stretch about
  // the last instant it was looked at (see kSunElevationRate).
  std::optional<bool> Visible(double time_s, const Trajectory& trajectory) const;
  // The same at `known` when given, else along `trajectory`.
  std::optional<bool> Visible(double time_s, const Trajectory* trajectory,
                              const SkySample* known) const;
  // The most the sine of the Sun's elevation changes in a second at any observer: the
  // Sun's direction turns with the Earth (7.2921e-5 rad/s) and along the ecliptic (under
  // 2.0e-7 rad/s), the observer's offset from the Earth's centre moves it by far less, and
  // an elevation changes no faster than the direction, its sine no faster than itself.
  static constexpr double kSunElevationRate = 7.5e-5;
  mutable double darkKnownFrom_s_ = std::numeric_limits<double>::infinity();
  mutable double darkKnownTo_s_ = -std::numeric_limits<double>::infinity();
  mutable bool dark_ = false;
  // Bisection: the instant in (a, b] where `test` turns from its value at a.
  double Refine(double a, double b, const std::function<bool(double)>& test) const;
  void Open(const Point& rise, bool cut);
  void Consider(const Point& point);  // a candidate for the culmination
  void TrackVisibility(double time_s, const Trajectory& trajectory);
  void Close(const Point& set, bool cut, const Trajectory& trajectory);

  int satellite_;
  const Observer& observer_;
  double sinHorizon_;
  double epochJd_;
  std::shared_ptr<const SunTrack> sun_;
  bool stopped_ = false;
  std::optional<Point> last_;
  std::optional<Pass> open_;
  std::optional<bool> lastVisible_;
  double lastVisibleTime_s_ = 0;
  double culminationSin_ = -1;  // the sine of the open pass's highest elevation so far
  // The highest point so far, when StayAbove found it on a stretch's end and it is not yet
  // evaluated in full (nor its place in the pass taken): its sample and the sine of the
  // glance at it; whether it is the last instant searched, whose glance last_ then is.
  // Settle evaluates it and takes it as Consider does, before anything else is considered
  // or the pass is searched otherwise or ended.
  bool pending_ = false, pendingIsLast_ = false;
  // The glance at the end of the stretch StayAbove or SkipBelow could not take, which the
  // Search of that stretch that follows has at once (the trajectory gives that sample there).
  std::optional<Point> hint_;
  double pendingTime_s_ = 0, pendingSin_ = 0;
  SkySample pendingSample_{};
  // Far more than the sines of a glance and of a full evaluation of one instant differ by.
  static constexpr double kSineTie = 1e-12;
  void Settle();
  double provenBelowUntil_s_ = -std::numeric_limits<double>::infinity();
  bool needsResume_ = false;  // last_ is the instant below, without its sample
  double resumeTime_s_ = 0;
  bool visibilityDone_ = false;
  std::vector<Pass> passes_;
};

// A satellite's track between two of its states, each with its acceleration under the
// force model: the quintic Hermite polynomial through both positions, velocities and
// accelerations. Within a few millimetres of the integrated orbit for gaps up to
// kMaxGap_s in low orbits.
class HermiteArc {
 public:
  static constexpr double kMaxGap_s = 120;
  HermiteArc(double t0_s, const orbit::StateVector& x0, double t1_s, const orbit::StateVector& x1);
  // The ends exactly as given; the accelerations are computed at the first instant between.
  orbit::StateVector At(double time_s) const;

 private:
  double t0_, h_;
  orbit::StateVector x0_, x1_;
  mutable bool accelerations_ = false;
  mutable std::array<double, 3> a0_{}, a1_{};
};

// The passes of every satellite of a selection over the observer, fed with each
// satellite's state at every instant the display loop propagates it to (the epoch, then
// every step end): the integrated orbits follow their states through the quintic arcs
// (further states integrated between steps longer than HermiteArc::kMaxGap_s), those that
// follow SGP4 at every step are given by SGP4 at every instant searched.
class PassFinder {
 public:
  // For the satellites of `selection`, those of its element sets followed by SGP4 at every
  // step when `sgp4AtEveryStep`.
  PassFinder(const Selection& selection, bool sgp4AtEveryStep, const Observer& observer);
  // `turn`, when given, is the Earth's rotation at `time_s` that the display used.
  void Add(const Selection& selection, int k, double time_s, const orbit::StateVector& state,
           const orbit::EarthTurn* turn = nullptr);
  // Every satellite's passes in order of satellite and rise; passes in progress are cut.
  std::vector<Pass> Finish();

 private:
  struct Followed {
    std::optional<PassSearch> search;
    // Its own copy of an element set followed by SGP4, whose kept steps then move with the
    // search's instants alone.
    std::optional<GpSatellite> gpSatellite;
    bool started = false;
    double time_s = 0;
    orbit::StateVector state{};
    bool hasTurn = false;  // and then the Earth's rotation the display used there
    orbit::EarthTurn turn;
  };
  const Observer& observer_;
  std::shared_ptr<const SunTrack> sun_;  // one for every satellite's search
  std::array<Followed, orbit::MaxSatellites> satellites_;
};

// "satellite 1 (ISS (ZARYA)): rises 2026-12-25T17:03:12.4 at 242 deg, highest 67.3 deg at
// 17:08:41.0, sets 17:14:05.9 at 61 deg, visible 17:05:10-17:09:55" (the name for element
// sets only; a later time on another day in full; ", cut at the initial time", ", cut at
// the final time" or ", cut at both ends" last for a cut pass).
std::string PassLine(const Pass& pass, double epochJd, const std::string& name);

inline constexpr const char* kPassesHeader =
    "satellite,name,rise_utc,rise_azimuth_deg,culmination_utc,culmination_elevation_deg,"
    "culmination_azimuth_deg,set_utc,set_azimuth_deg,visible_start_utc,visible_end_utc,cut";

// The CSV row of a pass (without its line end): times to 0.1 s, angles to 0.001 degree,
// the visible times empty for a pass not seen by eye, cut "", "start", "end" or "both".
std::string PassRow(const Pass& pass, double epochJd, const std::string& name);

// The date and clock of a Julian date to a tenth of a second, "YYYY-MM-DDTHH:MM:SS.s".
std::string TenthSecondText(double jd);

// The --passes file: the header, then the rows of every selection's passes. Written and
// put in place as the ephemeris is (a temporary file renamed at the end, "-" standard
// output; every failure throws ProgramEnd "cannot write PATH: REASON").
class PassesLog {
 public:
  explicit PassesLog(const std::string& path);
  void Record(const std::string& row);
  void Finish(const platform::Machine& machine);

 private:
  platform::RunOutput file_;
};

// The look angles of a satellite at `state` (inertial) from the observer, the Earth turned
// by `turn`; nothing without an observer.
std::optional<orbit::LookAngles> LookFrom(const std::optional<Observer>& observer,
                                          const orbit::StateVector& state,
                                          const orbit::EarthTurn& turn);

// The observer's cross on the picture seen through `view`, when there is an observer.
void DrawObserver(platform::Machine& machine, const std::optional<Observer>& observer,
                  const display::ViewMatrix& view);

// At the end of a selection: each pass as a line on standard error, and as a row of
// `passesLog` (the --passes file) when there is one.
void ReportPasses(platform::Machine& machine, const Selection& selection, PassesLog* passesLog,
                  const std::vector<Pass>& passes);

}  // namespace orbigon::app
