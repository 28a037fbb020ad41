#include "app/selection_defaults.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/constants.hpp"
#include "orbit/sgp4/sgp4.hpp"

namespace orbigon::app {
namespace {

constexpr double kMinutesPerDay = 1440;
constexpr long long kSecondsPerDayWhole = 86400;
constexpr double kUnixEpochJd = 2440587.5;
// A value a rounding error above a whole tenth is that tenth, not the next one.
constexpr double kRoundingSlack = 1e-9;

double RoundUpToTenth(double value) {
  return std::ceil(value * 10 - kRoundingSlack) / 10;
}

// The civil (proleptic Gregorian) date of `days` after 1970-01-01.
struct CivilDate {
  long long year;
  int month, day;
};
CivilDate CivilFromDays(long long days) {
  // Counted in eras of 400 years from 0000-03-01, so that the leap day ends each year.
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

long long FloorDiv(long long a, long long b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

EpochAnswers AnswersAtMicroseconds(long long days, long long microseconds) {
  constexpr long long kMicrosPerDay = kSecondsPerDayWhole * 1000000;
  days += FloorDiv(microseconds, kMicrosPerDay);
  microseconds -= FloorDiv(microseconds, kMicrosPerDay) * kMicrosPerDay;
  const CivilDate date = CivilFromDays(days);
  const long long seconds = microseconds / 1000000;
  const long long micros = microseconds % 1000000;
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d,%lld", date.month, date.day, date.year);
  EpochAnswers answers{text, {}};
  std::snprintf(text, sizeof text, "%lld,%lld,%lld", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  answers.time = text;
  if (micros != 0) {
    std::snprintf(text, sizeof text, ".%06lld", micros);
    std::string fraction = text;
    while (fraction.back() == '0') fraction.pop_back();
    answers.time += fraction;
  }
  return answers;
}

}  // namespace

OrbitSize GpOrbitSize(const orbit::MeanElements& set) {
  const double n_radPerS = set.meanMotion_revPerDay * kFullTurn / kSecondsPerDay;
  const double a_km = std::cbrt(orbit::wgs72::kGravParameter / (n_radPerS * n_radPerS));
  return {kMinutesPerDay / set.meanMotion_revPerDay, a_km * (1 + set.eccentricity)};
}

OrbitSize ClassicalOrbitSize(const orbit::ElementSet& elements) {
  const double a = elements.semimajorAxis;
  const double e = elements.eccentricity;
  if (!(a > 0) || !(e < 1)) return {INFINITY, INFINITY};
  return {kFullTurn * std::sqrt(a * a * a / EarthGravParameter) / 60, a * (1 + e)};
}

double DefaultFinalTime_min(std::span<const OrbitSize> satellites) {
  double longest = satellites.empty() ? kLongestDefaultSpan_min : 0;
  for (const OrbitSize& satellite : satellites) {
    const double period = satellite.period_min;
    longest =
        std::max(longest, std::isfinite(period) && period > 0 ? period : kLongestDefaultSpan_min);
  }
  return std::min(kLongestDefaultSpan_min, std::max(1.0, std::ceil(longest - kRoundingSlack)));
}

double DefaultStep_min(double finalTime_min) {
  return std::max(0.1, RoundUpToTenth(finalTime_min / 360));
}

double DefaultZoom(std::span<const OrbitSize> satellites) {
  double highest = 0;
  for (const OrbitSize& satellite : satellites) {
    const double r = satellite.apogeeRadius_km;
    if (std::isfinite(r) && r > 0) highest = std::max(highest, r);
  }
  return std::max(kSmallestDefaultZoom, RoundUpToTenth(kApogeeMargin * highest / EarthRadius));
}

Viewpoint ViewpointUnder(const std::array<double, 3>& position) {
  const auto [x, y, z] = position;
  const double r = std::sqrt(x * x + y * y + z * z);
  if (!(r > 0) || !std::isfinite(r)) return {0, 0};
  double longitude = std::atan2(y, x) / kRadiansPerDegree;
  if (longitude < 0) longitude += 360;
  return {std::round(std::asin(z / r) / kRadiansPerDegree), std::round(longitude)};
}

EpochAnswers EpochAnswersAt(long long unixSeconds) {
  return AnswersAtMicroseconds(
      FloorDiv(unixSeconds, kSecondsPerDayWhole),
      (unixSeconds - FloorDiv(unixSeconds, kSecondsPerDayWhole) * kSecondsPerDayWhole) * 1000000);
}

EpochAnswers EpochAnswersAtJulian(double jd, double fraction) {
  // jd is a whole day plus 0.5 (the reader's split), so the days are exact.
  const double days = std::floor(jd - kUnixEpochJd);
  const double rest = (jd - kUnixEpochJd - days) + fraction;
  return AnswersAtMicroseconds(static_cast<long long>(days),
                               std::llround(rest * kSecondsPerDay * 1e6));
}

std::string AnswerText(double value) {
  char text[64];
  // + 0.0 makes a negative zero (a latitude of -0.3 rounded) plain 0.
  std::snprintf(text, sizeof text, "%.1f", value + 0.0);
  std::string answer = text;
  if (answer.size() > 2 && answer.compare(answer.size() - 2, 2, ".0") == 0)
    answer.resize(answer.size() - 2);
  return answer;
}

}  // namespace orbigon::app
