// Any bytes as a file of element sets: each of the five readers either gives sets of
// finite numbers and sound epochs, or refuses the file with a message and gives none.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "orbit/files/orbit_file.hpp"

namespace {

using orbigon::orbit::GpElementsRead;
using orbigon::orbit::OrbitFileLayout;

void Check(const GpElementsRead& read, std::size_t size) {
  if (!read.ok()) {
    if (!read.sets.empty()) std::abort();
    return;
  }
  // Every set takes at least a few bytes of the file.
  if (read.sets.empty() || read.sets.size() > size / 8 + 1) std::abort();
  for (const auto& set : read.sets) {
    if (!(set.epochJdFraction >= 0 && set.epochJdFraction < 1)) std::abort();
    if (!std::isfinite(set.epochJd) || set.epochJd - std::floor(set.epochJd) != 0.5) std::abort();
    for (double v : {set.bstar, set.inclination_deg, set.rightAscension_deg,
                     set.argumentOfPerigee_deg, set.meanAnomaly_deg, set.meanMotionDot,
                     set.meanMotionDdot, set.meanMotion_revPerDay, set.eccentricity}) {
      if (!std::isfinite(v)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const OrbitFileLayout recognised = orbigon::orbit::RecogniseLayout(text);
  for (OrbitFileLayout layout :
       {OrbitFileLayout::Tle, OrbitFileLayout::OmmCsv, OrbitFileLayout::OmmXml,
        OrbitFileLayout::OmmJson, OrbitFileLayout::OmmKvn}) {
    Check(orbigon::orbit::ReadGpElements(text, layout), size);
  }
  if (recognised == OrbitFileLayout::Classical &&
      orbigon::orbit::ReadGpElements(text, recognised).ok()) {
    std::abort();
  }
  return 0;
}
