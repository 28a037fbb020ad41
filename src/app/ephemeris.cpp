#include "app/ephemeris.hpp"

#include <cmath>
#include <cstdio>

#include "common/constants.hpp"
#include "time/julian_date.hpp"

namespace orbigon::app {
namespace {

std::string Real(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

constexpr double kDegreesPerRadian = 1 / kRadiansPerDegree;

}  // namespace

std::string UtcText(double jd) {
  if (!std::isfinite(jd)) return "";
  // Round to the millisecond first so that 59.9996 s never shows as 60.000 s.
  const double milliseconds = std::round((jd + 0.5 - std::floor(jd + 0.5)) * 86400000.0);
  double dayStartJd = std::floor(jd + 0.5) - 0.5;
  double dayMs = milliseconds;
  if (dayMs >= 86400000.0) {
    dayMs -= 86400000.0;
    dayStartJd += 1;
  }
  const time::CalendarDate date = time::JulianToCalendar(dayStartJd);
  const long long ms = static_cast<long long>(dayMs);
  char text[80];
  std::snprintf(text, sizeof text, "%04.0f-%02.0f-%02.0fT%02lld:%02lld:%02lld.%03lld", date.year,
                date.month, std::floor(date.day), ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                ms % 1000);
  return text;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string EphemerisRow(double time_s, double jd, int satellite, const orbit::StateVector& state,
                         const std::array<double, 3>& earthFixed, bool drawn, std::string_view name,
                         double sunlit) {
  const double radius_km =
      std::sqrt(state[0] * state[0] + state[1] * state[1] + state[2] * state[2]);
  const double latitude =
      std::atan2(earthFixed[2], std::hypot(earthFixed[0], earthFixed[1])) * kDegreesPerRadian;
  const double longitude = std::atan2(earthFixed[1], earthFixed[0]) * kDegreesPerRadian;
  std::string row =
      Real(time_s) + "," + Real(jd) + "," + UtcText(jd) + "," + std::to_string(satellite);
  for (double value : state) row += "," + Real(value);
  for (double value : earthFixed) row += "," + Real(value);
  row += "," + Real(latitude) + "," + Real(longitude) + "," + Real(radius_km - EarthRadius);
  row += drawn ? ",1" : ",0";
  row += "," + CsvField(name);
  row += "," + Real(sunlit);
  return row;
}

std::optional<EphemerisLog> EphemerisLog::Open(const std::string& path) {
  std::ofstream out(path, std::ios::trunc);
  if (!out) return std::nullopt;
  out << kEphemerisHeader << '\n';
  if (!out) return std::nullopt;
  return EphemerisLog(std::move(out));
}

void EphemerisLog::Record(double time_s, double jd, int satellite, const orbit::StateVector& state,
                          const std::array<double, 3>& earthFixed, bool drawn,
                          std::string_view name, double sunlit) {
  out_ << EphemerisRow(time_s, jd, satellite, state, earthFixed, drawn, name, sunlit) << '\n';
}

}  // namespace orbigon::app
