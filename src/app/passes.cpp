#include "app/passes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/ephemeris.hpp"
#include "app/gp_satellites.hpp"
#include "app/program.hpp"
#include "common/constants.hpp"
#include "display/observer_mark.hpp"
#include "orbit/orbit_derivative.hpp"
#include "orbit/rkf78.hpp"
#include "orbit/shadow.hpp"
#include "platform/program_end.hpp"
#include "time/sidereal_time.hpp"
#include "time/sun.hpp"

namespace orbigon::app {
namespace {

constexpr double kDegreesPerRadian = 1 / kRadiansPerDegree;
// The Sun at least this far below the horizon: the sky is dark enough to see a satellite.
constexpr double kSinDarkSkySunElevation = -0.10452846326765347;  // sin(-6 deg)
// A satellite is sunlit while it sees at least this share of the Sun's disc (the Sun's
// centre above the Earth's limb, as trackers count).
constexpr double kSunlitShare = 0.5;
// The display loop's integrator settings, so that further states lie on its track.
constexpr double kInitialStepGuess_s = 30;
constexpr double kTolerance = 1e-10;

}  // namespace

Observer MakeObserver(double latitude_deg, double longitude_deg, double height_m,
                      double minElevation_deg) {
  Observer observer;
  observer.place = {latitude_deg * kRadiansPerDegree, longitude_deg * kRadiansPerDegree,
                    height_m / 1000};
  observer.minElevation_rad = minElevation_deg * kRadiansPerDegree;
  observer.frame = orbit::MakeHorizonFrame(observer.place);
  return observer;
}

// ---- The search along one trajectory.

// ---- The Sun between its nodes.

SunTrack::SunTrack(double epochJd) : epochJd_(epochJd) {}

const std::array<double, 3>& SunTrack::NodeAt(double node) const {
  Node& kept = nodes_[static_cast<std::size_t>(static_cast<long long>(node) & (kKept - 1))];
  if (kept.node != node) {
    kept.node = node;
    kept.position = time::SunPosition(epochJd_ + node * kNode_s / kSecondsPerDay);
  }
  return kept.position;
}

std::array<double, 3> SunTrack::At(double time_s) const {
  const double node = std::floor(time_s / kNode_s);
  const std::array<double, 3>& before = NodeAt(node);
  const std::array<double, 3>& after = NodeAt(node + 1);
  const double f = time_s / kNode_s - node;
  return {before[0] + f * (after[0] - before[0]), before[1] + f * (after[1] - before[1]),
          before[2] + f * (after[2] - before[2])};
}

// ---- The search along one trajectory.

PassSearch::PassSearch(int satellite, const Observer& observer, double epochJd,
                       std::shared_ptr<const SunTrack> sun)
    : satellite_(satellite),
      observer_(observer),
      sinHorizon_(std::sin(observer.minElevation_rad)),
      epochJd_(epochJd),
      sun_(sun ? std::move(sun) : std::make_shared<const SunTrack>(epochJd)) {}

std::optional<PassSearch::Point> PassSearch::Evaluate(double time_s,
                                                      const Trajectory& trajectory) const {
  const std::optional<SkySample> sample = trajectory(time_s);
  if (!sample) return std::nullopt;
  return EvaluateAt(time_s, *sample);
}

PassSearch::Point PassSearch::EvaluateAt(double time_s, const SkySample& sample) const {
  const orbit::LookAngles look =
      orbit::Look(observer_.frame, sample.fixed.position_km, sample.fixed.velocity_km_s);
  const auto& v = sample.fixed.velocity_km_s;
  return Point{
      time_s,
      look.elevation_rad,
      orbit::ElevationRate(observer_.frame, sample.fixed.position_km, sample.fixed.velocity_km_s),
      look.azimuth_rad,
      look.range_km,
      std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]),
      std::sin(look.elevation_rad),
      true};
}

std::optional<PassSearch::Point> PassSearch::Glance(double time_s,
                                                    const Trajectory& trajectory) const {
  const std::optional<SkySample> sample = trajectory(time_s);
  if (!sample) return std::nullopt;
  return GlanceAt(time_s, *sample);
}

bool PassSearch::StayAbove(double to_s, const SkySample& sample) {
  if (stopped_ || !open_ || !last_ || needsResume_ || to_s - last_->time_s <= kGrid_s) return false;
  // As Search takes a stretch that stays above the horizon, where that needs nothing but
  // the stretch's end: no highest point within it, and the satellite seen by eye at its
  // end as at the instant before (or not yet looked at). Else Search does it all.
  const Point end = GlanceAt(to_s, sample);
  const auto leave = [&] {
    hint_ = end;  // for Search, which takes the stretch then
    return false;
  };
  // The start in full where its glance might tell otherwise.
  if (pendingIsLast_ && NearAboveEdge(*last_, end)) Settle();
  if (!StaysAbove(*last_, end) || (last_->rate_rad_s > 0 && end.rate_rad_s <= 0)) return leave();
  std::optional<bool> visible;
  if (!visibilityDone_) {
    visible = Visible(to_s, nullptr, &sample).value_or(false);
    if (lastVisible_ && *visible != *lastVisible_) return leave();
  }
  last_ = end;
  pendingIsLast_ = false;
  // Higher than the highest point so far: a glance at the end tells it where its sine is
  // clear of that point's by more than their rounding, and the end becomes the highest
  // point pending; else both in full, as Search has them.
  if (pending_ && std::fabs(end.sinElevation - pendingSin_) <= kSineTie) Settle();
  const bool surelyHigher =
      pending_ ? end.sinElevation > pendingSin_ : end.sinElevation > culminationSin_ + kSineTie;
  if (surelyHigher) {
    pending_ = pendingIsLast_ = true;
    pendingTime_s_ = to_s;
    pendingSin_ = end.sinElevation;
    pendingSample_ = sample;
    // The rate in full, as the next stretch's start would have it (its sign is the
    // glance's but straight overhead, where it is 0).
    last_->rate_rad_s =
        orbit::ElevationRate(observer_.frame, sample.fixed.position_km, sample.fixed.velocity_km_s);
  } else if (!pending_ && end.sinElevation > culminationSin_) {
    last_ = EvaluateAt(to_s, sample);
    Consider(*last_);
  }
  if (visible) {
    if (!lastVisible_ && *visible) {
      open_->visible = true;
      open_->visibleStart_s = to_s;
    }
    lastVisible_ = visible;
    lastVisibleTime_s_ = to_s;
  }
  return true;
}

void PassSearch::Settle() {
  if (!pending_) return;
  const Point full = EvaluateAt(pendingTime_s_, pendingSample_);
  Consider(full);
  if (pendingIsLast_) last_ = full;
  pending_ = pendingIsLast_ = false;
}

bool PassSearch::SkipBelow(double to_s, const SkySample& sample) {
  if (stopped_ || open_ || !last_ || needsResume_ || to_s - last_->time_s <= kGrid_s) return false;
  const Point end = GlanceAt(to_s, sample);
  if (!StaysBelow(*last_, end)) {
    hint_ = end;  // for Search
    return false;
  }
  last_ = end;
  return true;
}

namespace {

// What ProveBelow keeps clear of the horizon's sine: far more than the rounding of the
// sines and the millimetres between the quintic arcs and the integrated orbit.
constexpr double kProofSlack = 1e-6;

}  // namespace

void PassSearch::ProveBelow(double speedBound_km_s) {
  if (stopped_ || open_ || !last_ || needsResume_) return;
  // While the satellite moves at most at V relative to the observer, who turns with the
  // Earth, the line of sight turns at most at V / rho, rho the range. From a range R, the
  // range stays above R - V s after a time s, so within a time T the sight turns by at most
  // the integral of V / (R - V s) ds, ln(R / (R - V T)) <= V T / (R - V T). The elevation is
  // the angle between the sight and a plane fixed to the Earth: it moves no more than the
  // sight turns, and its sine no more than itself. So within T the sine of the elevation
  // stays under sin e + V T / (R - V T), and under the horizon's sine less the slack while
  // V T / (R - V T) < g, g = sin h - sin e - slack: while T < g R / ((1 + g) V).
  const double gap = sinHorizon_ - last_->sinElevation - kProofSlack;
  if (!(gap > 0) || !(speedBound_km_s > 0)) return;
  const double span = gap * last_->range_km / ((1 + gap) * speedBound_km_s);
  if (!(span > 0)) return;
  provenBelowUntil_s_ =
      std::max(provenBelowUntil_s_, last_->time_s + std::min(span, kProvenSpan_s));
}

void PassSearch::Resume(const SkySample& sample) {
  if (!needsResume_) return;
  last_ = GlanceAt(resumeTime_s_, sample);
  needsResume_ = false;
}

PassSearch::Point PassSearch::GlanceAt(double time_s, const SkySample& sample) const {
  const orbit::HorizonFrame& f = observer_.frame;
  const auto& p = sample.fixed.position_km;
  const auto& v = sample.fixed.velocity_km_s;
  const double rho[3] = {p[0] - f.origin_km[0], p[1] - f.origin_km[1], p[2] - f.origin_km[2]};
  const double r2 = rho[0] * rho[0] + rho[1] * rho[1] + rho[2] * rho[2];
  const double r = std::sqrt(r2);
  const double u = rho[0] * f.up[0] + rho[1] * f.up[1] + rho[2] * f.up[2];
  const double vUp = v[0] * f.up[0] + v[1] * f.up[1] + v[2] * f.up[2];
  const double rhoV = rho[0] * v[0] + rho[1] * v[1] + rho[2] * v[2];
  // The sign of d(sin elevation)/dt is that of the elevation's rate.
  return Point{
      time_s, std::numeric_limits<double>::quiet_NaN(),           vUp * r2 - u * rhoV, 0,
      r,      std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), r > 0 ? u / r : 1,   false};
}

namespace {

// The most the elevation can move within `span_s` of a point at `range_km` for a target
// whose speed is at most `speed_km_s`, or infinity when the target could come close.
double ElevationReach(double range_km, double speed_km_s, double span_s) {
  const double distance = speed_km_s * span_s;
  return distance < 0.5 * range_km ? distance / (range_km - distance)
                                   : std::numeric_limits<double>::infinity();
}

// A margin on the speed for its change between the two ends of a stretch (at most two
// minutes of flight, see HermiteArc::kMaxGap_s, or one display step).
constexpr double kSpeedMargin = 1.25;
// Halvings tried before a stretch is sampled on the grid.
constexpr int kClearDepth = 3;

}  // namespace

bool PassSearch::StaysBelow(const Point& a, const Point& b) const {
  const double speed = kSpeedMargin * std::max(a.speed_km_s, b.speed_km_s);
  const double half = 0.5 * (b.time_s - a.time_s);
  // The sine moves no more than the angle: sin(e) + reach < sin(h) keeps e + reach < h.
  const double horizon = sinHorizon_;
  return a.sinElevation + ElevationReach(a.range_km, speed, half) < horizon &&
         b.sinElevation + ElevationReach(b.range_km, speed, half) < horizon;
}

bool PassSearch::StaysClear(const Point& a, const Point& b, bool below,
                            const Trajectory& trajectory, int depth) const {
  if (below ? StaysBelow(a, b) : StaysAbove(a, b)) return true;
  if (depth == 0 || b.time_s - a.time_s <= 2 * kGrid_s) return false;
  const std::optional<Point> middle = Glance(0.5 * (a.time_s + b.time_s), trajectory);
  return middle && StaysClear(a, *middle, below, trajectory, depth - 1) &&
         StaysClear(*middle, b, below, trajectory, depth - 1);
}

bool PassSearch::NearAboveEdge(const Point& a, const Point& b) const {
  const double speed = kSpeedMargin * std::max(a.speed_km_s, b.speed_km_s);
  const double half = 0.5 * (b.time_s - a.time_s);
  return std::fabs(a.sinElevation - ElevationReach(a.range_km, speed, half) - sinHorizon_) <=
         kSineTie;
}

bool PassSearch::StaysAbove(const Point& a, const Point& b) const {
  const double speed = kSpeedMargin * std::max(a.speed_km_s, b.speed_km_s);
  const double half = 0.5 * (b.time_s - a.time_s);
  const double horizon = sinHorizon_;
  return a.sinElevation - ElevationReach(a.range_km, speed, half) > horizon &&
         b.sinElevation - ElevationReach(b.range_km, speed, half) > horizon;
}

std::optional<bool> PassSearch::Visible(double time_s, const Trajectory& trajectory) const {
  return Visible(time_s, &trajectory, nullptr);
}

std::optional<bool> PassSearch::Visible(double time_s, const Trajectory* trajectory,
                                        const SkySample* known) const {
  std::optional<SkySample> fetched;
  const auto sampleAt = [&]() -> const SkySample* {
    if (known) return known;
    fetched = (*trajectory)(time_s);
    return fetched ? &*fetched : nullptr;
  };
  // A dark sky first: it changes slowly, and where it is bright the satellite is not
  // needed at all.
  const SkySample* sample = nullptr;
  if (!(darkKnownFrom_s_ <= time_s && time_s <= darkKnownTo_s_)) {
    sample = sampleAt();
    if (!sample) return std::nullopt;
    // The Sun's elevation by its sine: the Sun in the observer's frame, less the observer.
    const std::array<double, 3> sunFixed =
        orbit::EarthFixedPosition(sun_->At(time_s), sample->turn);
    const orbit::HorizonFrame& f = observer_.frame;
    double rho[3], r2 = 0, u = 0;
    for (int i = 0; i < 3; ++i) {
      rho[i] = sunFixed[i] * EarthRadius - f.origin_km[i];
      r2 += rho[i] * rho[i];
      u += rho[i] * f.up[i];
    }
    const double r = std::sqrt(r2);
    dark_ = u <= kSinDarkSkySunElevation * r;
    // The sine stays on its side of the threshold while it cannot have moved across it.
    const double margin = std::fabs(u / r - kSinDarkSkySunElevation) - kProofSlack;
    const double span = margin > 0 ? margin / kSunElevationRate : 0;
    darkKnownFrom_s_ = time_s - span;
    darkKnownTo_s_ = time_s + span;
  }
  if (!dark_) return false;
  if (!sample) sample = sampleAt();
  if (!sample) return std::nullopt;
  return orbit::SunlitFraction(sample->inertial_km, sun_->At(time_s)) >= kSunlitShare;
}

double PassSearch::Refine(double a, double b, const std::function<bool(double)>& test) const {
  while (b - a > kPrecision_s) {
    const double middle = 0.5 * (a + b);
    if (test(middle)) {
      b = middle;
    } else {
      a = middle;
    }
  }
  return 0.5 * (a + b);
}

void PassSearch::Open(const Point& rise, bool cut) {
  Pass pass;
  pass.satellite = satellite_;
  pass.rise_s = rise.time_s;
  pass.riseAzimuth_rad = rise.azimuth_rad;
  pass.culmination_s = rise.time_s;
  pass.culminationElevation_rad = rise.elevation_rad;
  pass.culminationAzimuth_rad = rise.azimuth_rad;
  pass.cutAtStart = cut;
  open_ = pass;
  culminationSin_ = std::sin(rise.elevation_rad);
  lastVisible_.reset();
  visibilityDone_ = false;
}

void PassSearch::Consider(const Point& point) {
  if (open_ && point.elevation_rad > open_->culminationElevation_rad) {
    culminationSin_ = point.sinElevation;  // a full point's, the sine of its elevation
    open_->culmination_s = point.time_s;
    open_->culminationElevation_rad = point.elevation_rad;
    open_->culminationAzimuth_rad = point.azimuth_rad;
  }
}

void PassSearch::TrackVisibility(double time_s, const Trajectory& trajectory) {
  if (!open_ || visibilityDone_) return;
  const bool visible = Visible(time_s, trajectory).value_or(false);
  if (!lastVisible_) {
    if (visible) {
      open_->visible = true;
      open_->visibleStart_s = time_s;
    }
  } else if (visible != *lastVisible_) {
    const double change = Refine(lastVisibleTime_s_, time_s, [&](double t) {
      return Visible(t, trajectory).value_or(false) == visible;
    });
    if (visible) {
      open_->visible = true;
      open_->visibleStart_s = change;
    } else {
      open_->visibleEnd_s = change;
      visibilityDone_ = true;
    }
  }
  lastVisible_ = visible;
  lastVisibleTime_s_ = time_s;
}

void PassSearch::Close(const Point& set, bool cut, const Trajectory& trajectory) {
  if (!open_) return;
  TrackVisibility(set.time_s, trajectory);
  Consider(set);
  open_->set_s = set.time_s;
  open_->setAzimuth_rad = set.azimuth_rad;
  open_->cutAtEnd = cut;
  if (open_->visible && !visibilityDone_) open_->visibleEnd_s = set.time_s;
  passes_.push_back(*open_);
  open_.reset();
}

bool PassSearch::Search(double from_s, double to_s, const Trajectory& trajectory) {
  if (stopped_) return false;
  Settle();
  const double horizon = observer_.minElevation_rad;
  const auto stop = [&] {
    End();
    stopped_ = true;
    return false;
  };
  if (needsResume_) {
    last_ = Glance(from_s, trajectory);
    needsResume_ = false;
    if (!last_) return stop();
  }
  if (!last_) {
    last_ = Evaluate(from_s, trajectory);
    if (!last_) return stop();
    if (last_->elevation_rad >= horizon) {
      Open(*last_, true);
      TrackVisibility(from_s, trajectory);
    }
  }
  // Where a test fails to get a state (an orbit lost within the stretch), it counts as
  // below the horizon and falling.
  // The samples and the tests need only glances: the side of the horizon from the sine
  // of the elevation, the sign of its rate. Rises, sets and highest points are evaluated
  // in full.
  const double sinHorizon = sinHorizon_;
  const auto above = [&](double t) {
    const auto p = Glance(t, trajectory);
    return p && p->sinElevation >= sinHorizon;
  };
  const auto below = [&](double t) { return !above(t); };
  const auto falling = [&](double t) {
    const auto p = Glance(t, trajectory);
    return !p || p->rate_rad_s <= 0;
  };
  const auto at = [&](double t) {
    const auto p = Evaluate(t, trajectory);
    return p ? *p : Point{t, -kFullTurn, 0, 0, 0, 0, -1, true};
  };

  // A stretch that stays on one side of the horizon needs no samples between its ends.
  const double span = to_s - from_s;
  std::optional<Point> end;  // the glance at to_s, once taken
  if (hint_ && hint_->time_s == to_s) end = hint_;
  hint_.reset();
  if (span > kGrid_s) {
    if (!end) end = Glance(to_s, trajectory);
    if (!end) return stop();
    const Point a = *last_;
    if (!open_ && StaysClear(a, *end, true, trajectory, kClearDepth)) {
      last_ = end;
      return true;
    }
    if (open_ && StaysClear(a, *end, false, trajectory, kClearDepth)) {
      if (a.rate_rad_s > 0 && end->rate_rad_s <= 0) Consider(at(Refine(a.time_s, to_s, falling)));
      // In full only when higher than the highest point so far (End evaluates the last).
      last_ = end;
      if (end->sinElevation > culminationSin_) {
        last_ = at(to_s);
        Consider(*last_);
      }
      TrackVisibility(to_s, trajectory);
      return true;
    }
  }
  const int count = std::max(1, static_cast<int>(std::ceil(span / kGrid_s - 1e-9)));
  for (int i = 1; i <= count; ++i) {
    const double t = i == count ? to_s : from_s + span * i / count;
    const std::optional<Point> next = i == count && end ? end : Glance(t, trajectory);
    if (!next) return stop();
    const Point a = *last_, b = *next;
    const bool peak = a.rate_rad_s > 0 && b.rate_rad_s <= 0;
    if (open_) {
      if (peak) Consider(at(Refine(a.time_s, b.time_s, falling)));
      if (b.sinElevation < sinHorizon) {
        Close(at(Refine(a.time_s, b.time_s, below)), false, trajectory);
      } else {
        TrackVisibility(b.time_s, trajectory);
      }
    } else if (b.sinElevation >= sinHorizon) {
      const Point rise = at(Refine(a.time_s, b.time_s, above));
      Open(rise, false);
      TrackVisibility(rise.time_s, trajectory);
      if (peak) Consider(at(Refine(a.time_s, b.time_s, falling)));
      TrackVisibility(b.time_s, trajectory);
    } else if (peak) {
      // Below the horizon at both samples, but perhaps above it between them.
      const Point top = at(Refine(a.time_s, b.time_s, falling));
      if (top.elevation_rad >= horizon) {
        const Point rise = at(Refine(a.time_s, top.time_s, above));
        Open(rise, false);
        TrackVisibility(rise.time_s, trajectory);
        Consider(top);
        TrackVisibility(top.time_s, trajectory);
        Close(at(Refine(top.time_s, b.time_s, below)), false, trajectory);
      }
    }
    last_ = b;
  }
  // A pass in progress: its last sample in full, a candidate for its highest point (where
  // the pass is cut, or rises or falls all through) and what End needs.
  if (open_ && !last_->full) {
    last_ = Evaluate(last_->time_s, trajectory);
    if (!last_) return stop();
    Consider(*last_);
  }
  return true;
}

void PassSearch::End(const Trajectory* trajectory) {
  Settle();
  if (open_ && last_) {
    // The last instant searched, in full: from `trajectory` when it is a glance.
    if (!last_->full && trajectory) {
      if (const std::optional<Point> full = Evaluate(last_->time_s, *trajectory)) last_ = full;
    }
    if (last_->full) Consider(*last_);
    open_->set_s = last_->time_s;
    open_->setAzimuth_rad = last_->azimuth_rad;
    open_->cutAtEnd = true;
    if (open_->visible && !visibilityDone_) open_->visibleEnd_s = last_->time_s;
    passes_.push_back(*open_);
    open_.reset();
  }
}

// ---- The quintic arc.

HermiteArc::HermiteArc(double t0_s, const orbit::StateVector& x0, double t1_s,
                       const orbit::StateVector& x1)
    : t0_(t0_s), h_(t1_s - t0_s), x0_(x0), x1_(x1) {}

orbit::StateVector HermiteArc::At(double time_s) const {
  if (h_ == 0 || time_s == t0_) return x0_;
  if (time_s == t0_ + h_) return x1_;
  if (!accelerations_) {
    orbit::OrbitAcceleration({x0_[0], x0_[1], x0_[2]}, a0_);
    orbit::OrbitAcceleration({x1_[0], x1_[1], x1_[2]}, a1_);
    accelerations_ = true;
  }
  const double s = (time_s - t0_) / h_;
  const double s2 = s * s, s3 = s2 * s, s4 = s3 * s, s5 = s4 * s;
  // The quintic Hermite basis: value, slope and curvature at each end.
  const double p0 = 1 - 10 * s3 + 15 * s4 - 6 * s5;
  const double v0 = s - 6 * s3 + 8 * s4 - 3 * s5;
  const double c0 = 0.5 * s2 - 1.5 * s3 + 1.5 * s4 - 0.5 * s5;
  const double c1 = 0.5 * s3 - s4 + 0.5 * s5;
  const double v1 = -4 * s3 + 7 * s4 - 3 * s5;
  const double p1 = 10 * s3 - 15 * s4 + 6 * s5;
  const double dp0 = -30 * s2 + 60 * s3 - 30 * s4;
  const double dv0 = 1 - 18 * s2 + 32 * s3 - 15 * s4;
  const double dc0 = s - 4.5 * s2 + 6 * s3 - 2.5 * s4;
  const double dc1 = 1.5 * s2 - 4 * s3 + 2.5 * s4;
  const double dv1 = -12 * s2 + 28 * s3 - 15 * s4;
  const double dp1 = 30 * s2 - 60 * s3 + 30 * s4;
  const double h = h_, h2 = h_ * h_;
  orbit::StateVector x;
  for (std::size_t i = 0; i < 3; ++i) {
    x[i] = p0 * x0_[i] + v0 * h * x0_[i + 3] + c0 * h2 * a0_[i] + c1 * h2 * a1_[i] +
           v1 * h * x1_[i + 3] + p1 * x1_[i];
    x[i + 3] = (dp0 * x0_[i] + dp1 * x1_[i]) / h + dv0 * x0_[i + 3] + dv1 * x1_[i + 3] +
               (dc0 * a0_[i] + dc1 * a1_[i]) * h;
  }
  return x;
}

// ---- Every satellite of a selection.

namespace {

SkySample SampleOf(const orbit::StateVector& state, const orbit::EarthTurn& turn) {
  return {orbit::TurnToEarthFixed(state, turn, EarthRotationRate),
          turn,
          {state[0], state[1], state[2]}};
}

// A ceiling on the speed relative to the turning Earth of a satellite at the inertial
// `state` (km, km/s) for PassSearch::kProvenSpan_s from now. On its osculating Kepler orbit
// the speed is greatest at perigee, mu (1 + e) / h, and the distance at apogee, a (1 + e);
// the speed relative to the Earth, |v - w x r|, is at most |v| + w |r|. The Earth's
// oblateness moves the osculating orbit by parts in a thousand and back within a
// revolution, drag and the Sun and the Moon under SGP4 far less within a quarter of an
// hour: the margin of a tenth covers them. Infinity for an orbit that is no ellipse.
double EarthFixedSpeedBound(const orbit::StateVector& x) {
  constexpr double kMargin = 1.1;
  const double mu = EarthGravParameter;
  const double r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  const double v2 = x[3] * x[3] + x[4] * x[4] + x[5] * x[5];
  const double hx = x[1] * x[5] - x[2] * x[4], hy = x[2] * x[3] - x[0] * x[5],
               hz = x[0] * x[4] - x[1] * x[3];
  const double h2 = hx * hx + hy * hy + hz * hz;
  const double energy = 0.5 * v2 - mu / r;
  if (!(energy < 0) || !(h2 > 0)) return std::numeric_limits<double>::infinity();
  const double e = std::sqrt(std::max(0.0, 1 + 2 * energy * h2 / (mu * mu)));
  if (!(e < 1)) return std::numeric_limits<double>::infinity();
  const double a = -mu / (2 * energy);
  return kMargin * (mu * (1 + e) / std::sqrt(h2) + EarthRotationRate * a * (1 + e));
}

// Where a satellite that follows SGP4 is at the instants of a step: SGP4 at each, the Earth
// turned by the sidereal time of each; at the step end the state and the turn the display
// has.
struct Sgp4Sky {
  GpSatellite* set;
  double epochJd;
  double end_s;
  const SkySample* end;  // when the display's turn is known

  std::optional<SkySample> At(double t) const {
    if (t == end_s && end) return *end;
    const Sgp4State at = GpState(*set, epochJd, t);
    if (at.error != orbit::Sgp4Error::None) return std::nullopt;
    return SampleOf(at.state,
                    orbit::EarthTurnBy(time::GreenwichSiderealTime(epochJd + t / kSecondsPerDay)));
  }
};

// Where an integrated satellite is within one arc: on the arc, the Earth's turn at the
// arc's end turned back by the small angle of the time between (at most EarthRotationRate
// HermiteArc::kMaxGap_s, under 0.009 rad, where the series below are exact to the last
// bit); at the step end the state and the turn the display has.
struct ArcSky {
  const HermiteArc* arc;
  orbit::EarthTurn endTurn;
  double arcEnd_s;
  double end_s;
  const SkySample* end;  // when the display's turn is known

  std::optional<SkySample> At(double t) const {
    if (t == end_s && end) return *end;
    const double d = EarthRotationRate * (t - arcEnd_s), d2 = d * d;
    const double sd = d * (1 - d2 / 6 * (1 - d2 / 20)), cd = 1 - d2 / 2 * (1 - d2 / 12);
    return SampleOf(arc->At(t),
                    {endTurn.cos * cd - endTurn.sin * sd, endTurn.sin * cd + endTurn.cos * sd});
  }
};

}  // namespace

PassFinder::PassFinder(const Selection& selection, bool sgp4AtEveryStep, const Observer& observer)
    : observer_(observer), sun_(std::make_shared<const SunTrack>(selection.epoch.epochJd)) {
  for (int k = 1; k <= selection.satellites.count; ++k) {
    Followed& followed = satellites_[static_cast<std::size_t>(k - 1)];
    followed.search.emplace(k, observer_, selection.epoch.epochJd, sun_);
    const auto& elementSet = selection.gpSatellites[static_cast<std::size_t>(k - 1)];
    if (elementSet && sgp4AtEveryStep) followed.gpSatellite = *elementSet;
  }
}

void PassFinder::Add(const Selection& selection, int k, double time_s,
                     const orbit::StateVector& state, const orbit::EarthTurn* turn) {
  Followed& followed = satellites_[static_cast<std::size_t>(k - 1)];
  const SelectionSettings& s = selection.settings;
  const double from = followed.time_s;
  const bool started = followed.started;
  // Far below the horizon through the whole step, and a proof from an earlier step that it
  // is: not even a look at it (the conditions are plainStep's below).
  if (started && followed.search && turn && from >= s.initialTime && time_s <= s.finalTime &&
      time_s - from <= HermiteArc::kMaxGap_s && followed.search->SkipProvenBelow(time_s)) {
    followed.time_s = time_s;
    followed.state = state;
    followed.hasTurn = true;
    followed.turn = *turn;
    return;
  }
  const bool hadTurn = followed.hasTurn;
  const orbit::EarthTurn fromTurn = followed.turn;
  const orbit::StateVector start = followed.state;
  followed.started = true;
  followed.time_s = time_s;
  followed.state = state;
  followed.hasTurn = turn != nullptr;
  if (turn) followed.turn = *turn;
  if (!started || !followed.search || time_s <= s.initialTime || from >= s.finalTime) return;
  PassSearch& search = *followed.search;
  // A step within the displayed span, short enough for the checks of its ends alone.
  const bool plainStep = turn && from >= s.initialTime && time_s <= s.finalTime &&
                         time_s - from <= HermiteArc::kMaxGap_s;
  if (search.needsResume() && hadTurn) search.Resume(SampleOf(start, fromTurn));
  SkySample end{};
  if (turn) end = SampleOf(state, *turn);
  // Far below the horizon through the whole step, as its ends show: nothing to search.
  if (plainStep && search.SkipBelow(time_s, end)) {
    search.ProveBelow(EarthFixedSpeedBound(state));
    return;
  }
  if (plainStep && search.StayAbove(time_s, end)) return;
  const SkySample* endSample = turn ? &end : nullptr;

  if (followed.gpSatellite) {
    // SGP4 at every instant, the Earth turned by the sidereal time of each instant.
    const Sgp4Sky sky{&*followed.gpSatellite, selection.epoch.epochJd, time_s, endSample};
    const Trajectory trajectory = [&sky](double t) { return sky.At(t); };
    search.Search(std::max(from, s.initialTime), std::min(time_s, s.finalTime), trajectory);
    if (plainStep && !search.passOpen()) search.ProveBelow(EarthFixedSpeedBound(state));
    return;
  }

  // The integrated orbit: quintic arcs between its states, with further states integrated
  // as the display loop integrates where its step is longer than an arc should be.
  const double epochAngle = selection.epoch.epochSiderealAngle;
  const double gap = time_s - from;
  const int arcs = std::max(1, static_cast<int>(std::ceil(gap / HermiteArc::kMaxGap_s - 1e-9)));
  double a = from;
  orbit::StateVector xa = start;
  for (int i = 1; i <= arcs; ++i) {
    const double b = i == arcs ? time_s : from + gap * i / arcs;
    orbit::StateVector xb = state;
    if (i < arcs) {
      xb = xa;
      double t = a;
      if (orbit::IntegrateRkf78(t, b, kInitialStepGuess_s, kTolerance, xb) !=
          orbit::IntegrationOutcome::Reached) {
        search.End();
        followed.search.reset();
        return;
      }
    }
    if (b > s.initialTime) {
      const HermiteArc arc(a, xa, b, xb);
      // The Earth's turn at the arc's end: the display's at the step end.
      const orbit::EarthTurn endTurn =
          b == time_s && turn
              ? *turn
              : orbit::EarthTurnBy(time::ReduceAngle(epochAngle + EarthRotationRate * b));
      const ArcSky sky{&arc, endTurn, b, time_s, endSample};
      const Trajectory trajectory = [&sky](double t) { return sky.At(t); };
      search.Search(std::max(a, s.initialTime), std::min(b, s.finalTime), trajectory);
    }
    a = b;
    xa = xb;
  }
  if (plainStep && !search.passOpen()) search.ProveBelow(EarthFixedSpeedBound(state));
}

std::vector<Pass> PassFinder::Finish() {
  std::vector<Pass> passes;
  for (Followed& followed : satellites_) {
    if (!followed.search) continue;
    // The search ended at the satellite's last state, where the display's turn is known.
    if (followed.hasTurn) {
      const Trajectory last = [&followed](double) -> std::optional<SkySample> {
        return SampleOf(followed.state, followed.turn);
      };
      followed.search->End(&last);
    } else {
      followed.search->End();
    }
    passes.insert(passes.end(), followed.search->passes().begin(), followed.search->passes().end());
    followed.search.reset();
  }
  return passes;
}

// ---- The texts.

std::string TenthSecondText(double jd) {
  if (!std::isfinite(jd)) return "";
  const double day = std::floor(jd);
  const double rounded = day + std::round((jd - day) * 864000.0) / 864000.0;
  const std::string text = UtcText(rounded);  // "...:SS.sss", here "...:SS.s00"
  return text.size() > 2 ? text.substr(0, text.size() - 2) : text;
}

namespace {

std::string SecondText(double jd) {
  if (!std::isfinite(jd)) return "";
  const double day = std::floor(jd);
  const std::string text = UtcText(day + std::round((jd - day) * 86400.0) / 86400.0);
  return text.size() > 4 ? text.substr(0, text.size() - 4) : text;
}

// The clock alone when `text` is on the same date as `first`, else the whole text.
std::string Later(const std::string& first, const std::string& text) {
  const std::size_t clock = text.find('T');
  if (clock != std::string::npos && first.compare(0, clock + 1, text, 0, clock + 1) == 0) {
    return text.substr(clock + 1);
  }
  return text;
}

int WholeDegrees(double azimuth_rad) {
  const int degrees = static_cast<int>(std::lround(azimuth_rad * kDegreesPerRadian));
  return degrees % 360;
}

double JdOf(double epochJd, double time_s) {
  return epochJd + time_s / kSecondsPerDay;
}

const char* CutName(const Pass& pass) {
  if (pass.cutAtStart && pass.cutAtEnd) return "both";
  if (pass.cutAtStart) return "start";
  if (pass.cutAtEnd) return "end";
  return "";
}

}  // namespace

std::string PassLine(const Pass& pass, double epochJd, const std::string& name) {
  const std::string rise = TenthSecondText(JdOf(epochJd, pass.rise_s));
  char text[512];
  std::snprintf(text, sizeof text,
                "satellite %d%s: rises %s at %d deg, highest %.1f deg at %s, "
                "sets %s at %d deg",
                pass.satellite, name.empty() ? "" : (" (" + name + ")").c_str(), rise.c_str(),
                WholeDegrees(pass.riseAzimuth_rad),
                pass.culminationElevation_rad * kDegreesPerRadian,
                Later(rise, TenthSecondText(JdOf(epochJd, pass.culmination_s))).c_str(),
                Later(rise, TenthSecondText(JdOf(epochJd, pass.set_s))).c_str(),
                WholeDegrees(pass.setAzimuth_rad));
  std::string line = text;
  if (pass.visible) {
    const std::string start = SecondText(JdOf(epochJd, pass.visibleStart_s));
    line += ", visible " + Later(rise, start) + "-" +
            Later(start, SecondText(JdOf(epochJd, pass.visibleEnd_s)));
  }
  if (pass.cutAtStart && pass.cutAtEnd) {
    line += ", cut at both ends";
  } else if (pass.cutAtStart) {
    line += ", cut at the initial time";
  } else if (pass.cutAtEnd) {
    line += ", cut at the final time";
  }
  return line;
}

std::string PassRow(const Pass& pass, double epochJd, const std::string& name) {
  char numbers[512];
  const auto degrees = [](double rad) { return rad * kDegreesPerRadian; };
  std::snprintf(numbers, sizeof numbers, "%s,%.3f,%s,%.3f,%.3f,%s,%.3f",
                TenthSecondText(JdOf(epochJd, pass.rise_s)).c_str(), degrees(pass.riseAzimuth_rad),
                TenthSecondText(JdOf(epochJd, pass.culmination_s)).c_str(),
                degrees(pass.culminationElevation_rad), degrees(pass.culminationAzimuth_rad),
                TenthSecondText(JdOf(epochJd, pass.set_s)).c_str(), degrees(pass.setAzimuth_rad));
  std::string row = std::to_string(pass.satellite) + "," + CsvField(name) + "," + numbers + ",";
  if (pass.visible) {
    row += TenthSecondText(JdOf(epochJd, pass.visibleStart_s)) + "," +
           TenthSecondText(JdOf(epochJd, pass.visibleEnd_s));
  } else {
    row += ",";
  }
  return row + "," + CutName(pass);
}

PassesLog::PassesLog(const std::string& path) : file_(path) {
  file_.Write(std::string(kPassesHeader) + '\n');
}

void PassesLog::Record(const std::string& row) {
  file_.Write(row + '\n');
}

void PassesLog::Finish(const platform::Machine& machine) {
  file_.Finish(machine.runFiles());
}

std::optional<orbit::LookAngles> LookFrom(const std::optional<Observer>& observer,
                                          const orbit::StateVector& state,
                                          const orbit::EarthTurn& turn) {
  if (!observer) return std::nullopt;
  const orbit::EarthFixedState fixed = orbit::TurnToEarthFixed(state, turn, EarthRotationRate);
  return orbit::Look(observer->frame, fixed.position_km, fixed.velocity_km_s);
}

void DrawObserver(platform::Machine& machine, const std::optional<Observer>& observer,
                  const display::ViewMatrix& view) {
  if (!observer) return;
  const auto& origin = observer->frame.origin_km;
  display::DrawObserverCross(
      machine, view, {origin[0] / EarthRadius, origin[1] / EarthRadius, origin[2] / EarthRadius});
}

void ReportPasses(platform::Machine& machine, const Selection& selection, PassesLog* passesLog,
                  const std::vector<Pass>& passes) {
  const double epochJd = selection.epoch.epochJd;
  for (const Pass& pass : passes) {
    const auto& elementSet = selection.gpSatellites[static_cast<std::size_t>(pass.satellite - 1)];
    const std::string name = elementSet ? MessageName(*elementSet) : "";
    machine.Notice(PassLine(pass, epochJd, name));
    if (passesLog) passesLog->Record(PassRow(pass, epochJd, elementSet ? elementSet->name : ""));
  }
}

}  // namespace orbigon::app
