// The pass search on made-up skies, the quintic arcs against the integrator, and the texts
// of a pass.
#include "app/passes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "common/constants.hpp"
#include "orbit/rkf78.hpp"
#include "time/julian_date.hpp"

namespace orbigon::app {
namespace {

// A target that moves along the observer's north direction 1000 km away and rises by
// u(t) = top_km - a t^2 along the zenith: above the horizon for |t| < sqrt(top_km / a).
Trajectory Grazing(const Observer& observer, double top_km, double a) {
  return [&observer, top_km, a](double t) -> std::optional<SkySample> {
    const orbit::HorizonFrame& f = observer.frame;
    const double u = top_km - a * t * t, du = -2 * a * t;
    SkySample sample{};
    for (int i = 0; i < 3; ++i) {
      sample.fixed.position_km[i] = f.origin_km[i] + 1000 * f.north[i] + u * f.up[i];
      sample.fixed.velocity_km_s[i] = du * f.up[i];
    }
    sample.inertial_km = sample.fixed.position_km;
    return sample;
  };
}

TEST(PassSearch, FindsAPassThatRisesAndSetsBetweenTwoSamples) {
  const Observer observer = MakeObserver(0, 0, 0, 0);
  // Up from -3 s to 3 s, while the grid samples -5 s and 5 s, both below the horizon.
  const Trajectory sky = Grazing(observer, 0.009, 0.001);
  PassSearch search(1, observer, 2461400.5);
  ASSERT_TRUE(search.Search(-45, 55, sky));
  search.End();
  ASSERT_EQ(search.passes().size(), 1u);
  const Pass& pass = search.passes()[0];
  EXPECT_NEAR(pass.rise_s, -3, 2e-3);
  EXPECT_NEAR(pass.set_s, 3, 2e-3);
  EXPECT_NEAR(pass.culmination_s, 0, 2e-3);
  EXPECT_NEAR(pass.culminationElevation_rad, std::atan2(0.009, 1000), 1e-12);
  EXPECT_NEAR(pass.culminationAzimuth_rad, 0, 1e-9);
  EXPECT_FALSE(pass.cutAtStart || pass.cutAtEnd);

  // Above a horizon higher than its top it never rises.
  const Observer higher = MakeObserver(0, 0, 0, 0.001);
  PassSearch none(1, higher, 2461400.5);
  ASSERT_TRUE(none.Search(-45, 55, Grazing(higher, 0.009, 0.001)));
  none.End();
  EXPECT_TRUE(none.passes().empty());
}

TEST(PassSearch, APassInProgressAtEitherEndIsCut) {
  const Observer observer = MakeObserver(0, 0, 0, 0);
  const Trajectory sky = Grazing(observer, 10, 1e-3);  // up for |t| < 100 s
  struct Case {
    double from, to;
    bool cutAtStart, cutAtEnd;
  };
  for (const Case c :
       {Case{-50, 200, true, false}, Case{-200, 20, false, true}, Case{-30, 30, true, true}}) {
    PassSearch search(2, observer, 2461400.5);
    // In two stretches, as the display steps give them.
    ASSERT_TRUE(search.Search(c.from, 0.5 * (c.from + c.to), sky));
    ASSERT_TRUE(search.Search(0.5 * (c.from + c.to), c.to, sky));
    search.End();
    ASSERT_EQ(search.passes().size(), 1u);
    const Pass& pass = search.passes()[0];
    EXPECT_EQ(pass.cutAtStart, c.cutAtStart);
    EXPECT_EQ(pass.cutAtEnd, c.cutAtEnd);
    EXPECT_NEAR(pass.rise_s, c.cutAtStart ? c.from : -100, 2e-3);
    EXPECT_NEAR(pass.set_s, c.cutAtEnd ? c.to : 100, 2e-3);
    EXPECT_NEAR(pass.culmination_s, 0, 2e-3);
  }
}

// A target at range R and elevation e0 (due north) that flies at speed V straight at the
// nearest point of the cone of elevation h, the quickest way into view: it is in view after
// R sin(h - e0) / V, and nothing that flies no faster is sooner.
Trajectory Straight(const Observer& observer, double range_km, double e0, double h, double speed) {
  return [&observer, range_km, e0, h, speed](double t) -> std::optional<SkySample> {
    const orbit::HorizonFrame& f = observer.frame;
    SkySample sample{};
    for (int i = 0; i < 3; ++i) {
      const double direction = -std::sin(h) * f.north[i] + std::cos(h) * f.up[i];
      sample.fixed.position_km[i] =
          f.origin_km[i] + range_km * (std::cos(e0) * f.north[i] + std::sin(e0) * f.up[i]) +
          speed * t * direction;
      sample.fixed.velocity_km_s[i] = speed * direction;
    }
    sample.inertial_km = sample.fixed.position_km;
    return sample;
  };
}

TEST(PassSearch, ProvesTheSatelliteBelowOnlyUntilTheQuickestWayIntoView) {
  struct Case {
    double range_km, e0_deg, horizon_deg, speed_km_s;
  };
  for (const Case c : {Case{2000, -60, 0, 8}, Case{2000, -1, 0, 8}, Case{13000, -60, 10, 9},
                       Case{3000, 5, 10, 7.5}, Case{40000, -20, 0, 3.1}}) {
    SCOPED_TRACE(std::to_string(c.range_km) + " km at " + std::to_string(c.e0_deg) + " deg");
    const Observer observer = MakeObserver(48, 16, 200, c.horizon_deg);
    const double e0 = c.e0_deg * kRadiansPerDegree, h = c.horizon_deg * kRadiansPerDegree;
    const Trajectory sky = Straight(observer, c.range_km, e0, h, c.speed_km_s);
    const double inView_s = c.range_km * std::sin(h - e0) / c.speed_km_s;
    PassSearch search(1, observer, 2461400.5);
    ASSERT_TRUE(search.Search(-1, 0, sky));
    search.ProveBelow(c.speed_km_s);
    // Never into view, and for at least half the time it takes (or the longest span).
    const double proven = search.provenBelowUntil_s();
    EXPECT_LT(proven, inView_s);
    EXPECT_GE(proven, std::min(0.5 * inView_s, PassSearch::kProvenSpan_s));

    // Minute steps as the display gives them: those proven below are not looked at, and
    // the rise is found where it is.
    int skipped = 0;
    for (double t = 60; t < inView_s + 600; t += 60) {
      if (search.SkipProvenBelow(t)) {
        ++skipped;
        continue;
      }
      if (search.needsResume()) search.Resume(*sky(t - 60));
      if (search.SkipBelow(t, *sky(t))) {
        search.ProveBelow(c.speed_km_s);
        continue;
      }
      ASSERT_TRUE(search.Search(t - 60, t, sky));
      if (!search.passOpen()) search.ProveBelow(c.speed_km_s);
    }
    search.End();
    ASSERT_EQ(search.passes().size(), 1u);
    EXPECT_NEAR(search.passes()[0].rise_s, inView_s, 2e-3);
    EXPECT_TRUE(search.passes()[0].cutAtEnd);
    if (inView_s > 180) {
      EXPECT_GT(skipped, 0);
    }
  }
}

TEST(HermiteArc, FollowsTheIntegratedOrbitBetweenItsEnds) {
  // A low orbit and a Molniya-like one near perigee, over the longest gap an arc spans.
  const orbit::StateVector starts[] = {{6778, 0, 0, 0, 4.8, 6.0}, {6900, 0, 0, 0, 5.5, 8.4}};
  for (const orbit::StateVector& x0 : starts) {
    orbit::StateVector x1 = x0;
    double t = 0;
    ASSERT_EQ(orbit::IntegrateRkf78(t, HermiteArc::kMaxGap_s, 30, 1e-10, x1),
              orbit::IntegrationOutcome::Reached);
    const HermiteArc arc(0, x0, HermiteArc::kMaxGap_s, x1);
    for (double at : {15.0, 60.0, 101.0}) {
      orbit::StateVector x = x0;
      double from = 0;
      ASSERT_EQ(orbit::IntegrateRkf78(from, at, 30, 1e-10, x), orbit::IntegrationOutcome::Reached);
      const orbit::StateVector h = arc.At(at);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(h[i], x[i], 5e-5) << at;          // 5 cm
        EXPECT_NEAR(h[i + 3], x[i + 3], 2e-6) << at;  // 2 mm/s
      }
    }
  }
}

TEST(PassTexts, TheLineAndTheRowOfAPass) {
  const double epochJd = *time::CalendarToJulian(12, 25, 2026);
  Pass pass;
  pass.satellite = 1;
  pass.rise_s = 61392.4;
  pass.riseAzimuth_rad = 242.2 * kRadiansPerDegree;
  pass.culmination_s = 61721.0;
  pass.culminationElevation_rad = 67.3 * kRadiansPerDegree;
  pass.culminationAzimuth_rad = 151.25 * kRadiansPerDegree;
  pass.set_s = 62045.94;
  pass.setAzimuth_rad = 60.6 * kRadiansPerDegree;
  pass.visible = true;
  pass.visibleStart_s = 61510.2;
  pass.visibleEnd_s = 61795;
  EXPECT_EQ(PassLine(pass, epochJd, "ISS (ZARYA)"),
            "satellite 1 (ISS (ZARYA)): rises 2026-12-25T17:03:12.4 at 242 deg, highest 67.3 deg "
            "at 17:08:41.0, sets 17:14:05.9 at 61 deg, visible 17:05:10-17:09:55");
  EXPECT_EQ(PassRow(pass, epochJd, "ISS, ZARYA"),
            "1,\"ISS, ZARYA\",2026-12-25T17:03:12.4,242.200,2026-12-25T17:08:41.0,67.300,151.250,"
            "2026-12-25T17:14:05.9,60.600,2026-12-25T17:05:10.2,2026-12-25T17:09:55.0,");

  // Not seen by eye, cut at both ends, over midnight, an azimuth that rounds to 360.
  pass.visible = false;
  pass.cutAtStart = pass.cutAtEnd = true;
  pass.set_s = 86400 + 30.05;
  pass.setAzimuth_rad = 359.7 * kRadiansPerDegree;
  EXPECT_EQ(PassLine(pass, epochJd, ""),
            "satellite 1: rises 2026-12-25T17:03:12.4 at 242 deg, highest 67.3 deg at 17:08:41.0, "
            "sets 2026-12-26T00:00:30.1 at 0 deg, cut at both ends");
  EXPECT_EQ(PassRow(pass, epochJd, ""),
            "1,,2026-12-25T17:03:12.4,242.200,2026-12-25T17:08:41.0,67.300,151.250,"
            "2026-12-26T00:00:30.1,359.700,,,both");
}

}  // namespace
}  // namespace orbigon::app
