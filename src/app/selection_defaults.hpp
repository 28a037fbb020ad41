// The answers typed for the user when a file is named on the command line: how each one
// follows from the satellites and the clock. Pure functions; the dialogue types the texts.
#pragma once

#include <array>
#include <span>
#include <string>

#include "orbit/satellite_table.hpp"
#include "orbit/sgp4/mean_elements.hpp"

namespace orbigon::app {

// The longest final time typed for the user: one day, in minutes.
inline constexpr double kLongestDefaultSpan_min = 1440;
// The zoom typed for the user is at least this, so that the whole globe shows with room.
inline constexpr double kSmallestDefaultZoom = 1.2;
// The share of the picture's half-height kept free above the highest apogee.
inline constexpr double kApogeeMargin = 1.05;

// What the defaults need of one satellite: its period and its apogee radius.
struct OrbitSize {
  double period_min;
  double apogeeRadius_km;
};

// An element set's period from its mean motion, and its apogee radius from the mean
// motion and the eccentricity with the SGP4 theory's gravitational parameter (WGS72).
OrbitSize GpOrbitSize(const orbit::MeanElements& set);
// A classical satellite's period and apogee radius from its semimajor axis and
// eccentricity, with the program's gravitational parameter.
OrbitSize ClassicalOrbitSize(const orbit::ElementSet& elements);

// Final time: one revolution of the slowest satellite, rounded up to a whole minute, at
// most kLongestDefaultSpan_min (also with no satellites, or a period that is not finite).
double DefaultFinalTime_min(std::span<const OrbitSize> satellites);
// Step: a 360th of the final time, rounded up to a tenth of a minute.
double DefaultStep_min(double finalTime_min);
// Zoom: kApogeeMargin times the largest apogee radius in Earth radii, rounded up to one
// decimal, at least kSmallestDefaultZoom.
double DefaultZoom(std::span<const OrbitSize> satellites);

// The viewpoint under a satellite at Earth-fixed `position` (km): geocentric latitude and
// east longitude in [0, 360], each rounded to whole degrees.
struct Viewpoint {
  double latitude_deg;
  double longitude_deg;
};
Viewpoint ViewpointUnder(const std::array<double, 3>& position);

// The epoch's answers as the dialogue takes them: "month,day,year" and
// "hours,minutes,seconds".
struct EpochAnswers {
  std::string date;
  std::string time;
};
// The instant `unixSeconds` (whole seconds since 1970-01-01 00:00 UTC), in UTC.
EpochAnswers EpochAnswersAt(long long unixSeconds);
// The instant of Julian date `jd` + `fraction` (UTC), the seconds to the microsecond.
EpochAnswers EpochAnswersAtJulian(double jd, double fraction);

// A number as typed for the user: the shortest text that reads back as `value` to one
// decimal ("90", "0.3", "1.2").
std::string AnswerText(double value);

}  // namespace orbigon::app
