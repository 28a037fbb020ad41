#include "app/ephemeris.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/clean_text.hpp"
#include "common/constants.hpp"
#include "common/real_chars.hpp"
#include "orbit/geodetic.hpp"
#include "platform/program_end.hpp"
#include "time/julian_date.hpp"

namespace orbigon::app {
namespace {

constexpr double kDegreesPerRadian = 1 / kRadiansPerDegree;
constexpr std::size_t kUtcCapacity = 80;
// Room for the numbers of a row before its name: thirteen reals, the time text, the
// satellite, the flag and their commas.
constexpr std::size_t kNumbersCapacity = 13 * (kRealTextCapacity + 1) + kUtcCapacity + 32;

char* WriteDigits(char* out, long long value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
  return out + width;
}

bool IsWholeIn(double value, double low, double high) {
  return value >= low && value <= high && value == std::floor(value);
}

// Years told to the day; beyond, the calendar's arithmetic no longer resolves a day.
constexpr double kLargestYear = 1e15;

// "YYYY-MM-DDTHH:MM:SS.sss" of a finite Julian date at `out` (room for kUtcCapacity).
char* WriteUtc(char* out, double jd) {
  // Round to the millisecond first so that 59.9996 s never shows as 60.000 s.
  const double milliseconds = std::round((jd + 0.5 - std::floor(jd + 0.5)) * 86400000.0);
  double dayStartJd = std::floor(jd + 0.5) - 0.5;
  double dayMs = milliseconds;
  if (dayMs >= 86400000.0) {
    dayMs -= 86400000.0;
    dayStartJd += 1;
  }
  const time::CalendarDate date = time::JulianToCalendar(dayStartJd);
  const double day = std::floor(date.day);
  const long long ms = static_cast<long long>(dayMs);
  if (!(std::fabs(date.year) <= kLargestYear && IsWholeIn(date.month, 1, 12) &&
        IsWholeIn(day, 1, 31))) {
    return out;  // no day to tell: the field stays empty
  }
  if (!IsWholeIn(date.year, 0, 9999)) {
    // ISO 8601's expanded years: a sign and at least four digits.
    const int length =
        std::snprintf(out, kUtcCapacity, "%c%04.0f-%02.0f-%02.0fT%02lld:%02lld:%02lld.%03lld",
                      date.year < 0 ? '-' : '+', std::fabs(date.year), date.month, day,
                      ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return out + std::min<std::size_t>(static_cast<std::size_t>(length), kUtcCapacity - 1);
  }
  out = WriteDigits(out, static_cast<long long>(date.year), 4);
  *out++ = '-';
  out = WriteDigits(out, static_cast<long long>(date.month), 2);
  *out++ = '-';
  out = WriteDigits(out, static_cast<long long>(day), 2);
  *out++ = 'T';
  out = WriteDigits(out, ms / 3600000, 2);
  *out++ = ':';
  out = WriteDigits(out, ms / 60000 % 60, 2);
  *out++ = ':';
  out = WriteDigits(out, ms / 1000 % 60, 2);
  *out++ = '.';
  return WriteDigits(out, ms % 1000, 3);
}

char* WriteField(char* out, double value) {
  *out++ = ',';
  return WriteReal17(out, value);
}

void AppendCsvField(std::string& out, std::string_view text) {
  const auto splitsTheRow = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; };
  if (std::none_of(text.begin(), text.end(), splitsTheRow)) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string UtcText(double jd) {
  if (!std::isfinite(jd)) return "";
  char text[kUtcCapacity];
  return std::string(text, WriteUtc(text, jd));
}

std::string CsvField(std::string_view text) {
  std::string field;
  AppendCsvField(field, text);
  return field;
}

std::string EphemerisRowText(const EphemerisRow& r) {
  const orbit::StateVector& state = r.state;
  const std::array<double, 3>& earthFixed = r.earthFixed;
  const double radius_km =
      std::sqrt(state[0] * state[0] + state[1] * state[1] + state[2] * state[2]);
  const double latitude =
      std::atan2(earthFixed[2], std::hypot(earthFixed[0], earthFixed[1])) * kDegreesPerRadian;
  const double longitude = std::atan2(earthFixed[1], earthFixed[0]) * kDegreesPerRadian;
  // The numbers are written into one buffer, the row's text is allocated once.
  char numbers[kNumbersCapacity];
  char* out = WriteReal17(numbers, r.time_s);
  out = WriteField(out, r.jd);
  *out++ = ',';
  if (std::isfinite(r.jd)) out = WriteUtc(out, r.jd);
  *out++ = ',';
  out = std::to_chars(out, out + 12, r.satellite).ptr;
  for (double value : state) out = WriteField(out, value);
  for (double value : earthFixed) out = WriteField(out, value);
  out = WriteField(out, latitude);
  out = WriteField(out, longitude);
  out = WriteField(out, radius_km - EarthRadius);
  *out++ = ',';
  *out++ = r.drawn ? '1' : '0';
  *out++ = ',';

  // The sunlit share, then the WGS84 geodetic latitude and height of the Earth-fixed
  // position.
  const orbit::GeodeticPosition geodetic =
      orbit::EarthFixedToGeodetic({r.earthFixed[0] * EarthRadius, r.earthFixed[1] * EarthRadius,
                                   r.earthFixed[2] * EarthRadius});
  char sunlitText[7 * (kRealTextCapacity + 1)];
  char* sunlitEnd = WriteField(sunlitText, r.sunlit);
  sunlitEnd = WriteField(sunlitEnd, geodetic.latitude_rad * kDegreesPerRadian);
  sunlitEnd = WriteField(sunlitEnd, geodetic.height_km);
  if (const auto& look = r.look) {
    sunlitEnd = WriteField(sunlitEnd, look->azimuth_rad * kDegreesPerRadian);
    sunlitEnd = WriteField(sunlitEnd, look->elevation_rad * kDegreesPerRadian);
    sunlitEnd = WriteField(sunlitEnd, look->range_km);
    sunlitEnd = WriteField(sunlitEnd, look->rangeRate_km_s);
  }
  std::string row;
  const std::string_view name = r.name;
  row.reserve(static_cast<std::size_t>(out - numbers) + name.size() + 2 +
              static_cast<std::size_t>(sunlitEnd - sunlitText));
  row.append(numbers, out);
  // Names come cleaned from the readers; a name from anywhere else is cleaned here.
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
  AppendCsvField(row, plain ? std::string(name) : CleanText(name));
  row.append(sunlitText, sunlitEnd);
  return row;
}

EphemerisLog::EphemerisLog(const std::string& path, bool withLook) : file_(path) {
  file_.Write(std::string(kEphemerisHeader) + (withLook ? kEphemerisLookColumns : "") + '\n');
}

void EphemerisLog::Record(const EphemerisRow& row) {
  file_.Write(EphemerisRowText(row) + '\n');
}

void EphemerisLog::Finish(const platform::Machine& machine) {
  file_.Finish(machine.runFiles());
}

}  // namespace orbigon::app
