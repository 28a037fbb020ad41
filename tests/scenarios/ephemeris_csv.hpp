// Reads the --ephemeris CSV file of a run.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orbigon::scenarios {

struct EphemerisRow {
  double time_s = 0;
  double jd = 0;
  std::string utc;
  int satellite = 0;
  double values[12] = {};  // x y z vx vy vz e1 e2 e3 latitude longitude altitude
  bool drawn = false;
  std::string name;   // empty for a classical elements file
  double sunlit = 0;  // the share of the Sun's disc the satellite sees
  double geodeticLatitude_deg = 0;
  double geodeticHeight_km = 0;
  // With an observer: azimuth, elevation (deg), range (km), range rate (km/s).
  bool hasLook = false;
  double look[4] = {};
};

inline std::vector<EphemerisRow> ReadEphemeris(const std::filesystem::path& path,
                                               std::string* header = nullptr) {
  std::ifstream in(path);
  std::vector<EphemerisRow> rows;
  std::string line;
  std::getline(in, line);
  if (header) *header = line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
    // The name is empty for a classical satellite; no test name holds a comma.
    if (f.size() != 21 && f.size() != 25) continue;
    EphemerisRow row;
    row.time_s = std::stod(f[0]);
    row.jd = std::stod(f[1]);
    row.utc = f[2];
    row.satellite = std::stoi(f[3]);
    for (int i = 0; i < 12; ++i) row.values[i] = std::stod(f[static_cast<std::size_t>(4 + i)]);
    row.drawn = f[16] == "1";
    row.name = f[17];
    row.sunlit = std::stod(f[18]);
    row.geodeticLatitude_deg = std::stod(f[19]);
    row.geodeticHeight_km = std::stod(f[20]);
    row.hasLook = f.size() == 25;
    for (int i = 0; row.hasLook && i < 4; ++i)
      row.look[i] = std::stod(f[static_cast<std::size_t>(21 + i)]);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace orbigon::scenarios
