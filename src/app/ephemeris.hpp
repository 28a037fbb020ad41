// The --ephemeris file: the numbers behind the picture, one CSV row per satellite for the
// epoch and for every step of the display loop.
#pragma once

#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "orbit/state_vector.hpp"

namespace orbigon::app {

inline constexpr const char* kEphemerisHeader =
    "time_s,jd,utc,satellite,x_km,y_km,z_km,vx_km_s,vy_km_s,vz_km_s,e1,e2,e3,"
    "latitude_deg,longitude_deg,altitude_km,drawn,name,sunlit";

// Calendar date and clock of a Julian date as "YYYY-MM-DDTHH:MM:SS.sss" (astronomical
// year numbering; the clock rounded to the millisecond).
std::string UtcText(double jd);

// `text` as one CSV field: as it is, or in double quotes (each quote doubled) when it holds
// a comma, a quote or a line end.
std::string CsvField(std::string_view text);

// One row of the file (without its line end); `name` is the satellite's name from its
// element set, empty for a classical elements file.
std::string EphemerisRow(double time_s, double jd, int satellite, const orbit::StateVector& state,
                         const std::array<double, 3>& earthFixed, bool drawn, std::string_view name,
                         double sunlit);

class EphemerisLog {
 public:
  // Opens (truncates) `path` and writes the header; std::nullopt if it cannot be written.
  static std::optional<EphemerisLog> Open(const std::string& path);

  void Record(double time_s, double jd, int satellite, const orbit::StateVector& state,
              const std::array<double, 3>& earthFixed, bool drawn, std::string_view name,
              double sunlit);

 private:
  explicit EphemerisLog(std::ofstream out) : out_(std::move(out)) {}
  std::ofstream out_;
};

}  // namespace orbigon::app
