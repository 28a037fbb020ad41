// What reading a file of element sets (TLE or OMM) gives: the sets in file order, the
// warnings worth telling the user, or the one reason the file was refused.
#pragma once

#include <string>
#include <vector>

#include "orbit/sgp4/mean_elements.hpp"

namespace orbigon::orbit {

struct GpElementsRead {
  std::vector<MeanElements> sets;
  std::vector<std::string> warnings;  // e.g. a TLE checksum that does not match
  std::string error;                  // empty when the file was read

  bool ok() const { return error.empty(); }
};

inline GpElementsRead RefusedRead(std::string message) {
  GpElementsRead read;
  read.error = std::move(message);
  return read;
}

}  // namespace orbigon::orbit
