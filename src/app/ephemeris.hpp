// The --ephemeris file: the numbers behind the picture, one CSV row per satellite for the
// epoch and for every step of the display loop.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "orbit/state_vector.hpp"
#include "orbit/topocentric.hpp"
#include "platform/machine.hpp"
#include "platform/output_file.hpp"

namespace orbigon::app {

inline constexpr const char* kEphemerisHeader =
    "time_s,jd,utc,satellite,x_km,y_km,z_km,vx_km_s,vy_km_s,vz_km_s,e1,e2,e3,"
    "latitude_deg,longitude_deg,altitude_km,drawn,name,sunlit,geodetic_latitude_deg,"
    "geodetic_height_km";
// After the header's last column when the run has an observer.
inline constexpr const char* kEphemerisLookColumns =
    ",azimuth_deg,elevation_deg,range_km,range_rate_km_s";

// Calendar date and clock of a Julian date as "YYYY-MM-DDTHH:MM:SS.sss" (astronomical
// year numbering; the clock rounded to the millisecond). A year outside 0..9999 takes
// the expanded form of ISO 8601, a sign and at least four digits ("-0044", "+12345");
// a date that cannot be told to the day (not finite, a year beyond 1e15) is empty.
std::string UtcText(double jd);

// `text` as one CSV field: as it is, or in double quotes (each quote doubled) when it holds
// a comma, a quote or a line end.
std::string CsvField(std::string_view text);

// What one row of the file says of one satellite at one instant.
struct EphemerisRow {
  double time_s = 0;  // after the epoch
  double jd = 0;
  int satellite = 0;                   // 1 to 5
  orbit::StateVector state{};          // km and km/s, inertial
  std::array<double, 3> earthFixed{};  // Earth radii, in the frame that turns with the Earth
  bool drawn = false;                  // its marker is on the picture
  std::string_view name;               // from its element set; empty for a classical elements file
  double sunlit = 1;                   // the share of the Sun it sees
  std::optional<orbit::LookAngles> look;  // seen from the observer, when there is one
};

// The text of `row` (without its line end).
std::string EphemerisRowText(const EphemerisRow& row);

// The rows go to a temporary file beside `path` that Finish renames into place, so that
// `path` holds the whole file or what it held before (a device such as /dev/null is
// written in place); "-" writes them to standard output as they come. Every failure
// throws ProgramEnd "cannot write PATH: REASON".
class EphemerisLog {
 public:
  // Opens the file and writes the header, with the look angles' columns for a run with an
  // observer (`withLook`).
  explicit EphemerisLog(const std::string& path, bool withLook = false);

  void Record(const EphemerisRow& row);

  // Puts the file in place with every row recorded so far, unless `machine` tried to read
  // it as an input: then it stays as it was.
  void Finish(const platform::Machine& machine);

 private:
  platform::RunOutput file_;
};

}  // namespace orbigon::app
