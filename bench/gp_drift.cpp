// How far the J2 integration drifts from SGP4 when it starts from SGP4's state: for each
// set of data/SAMPLES.TLE, the state handed over at the set's own epoch (as the display
// run does it) is integrated in ten-minute display steps with the display loop's settings,
// and compared with SGP4 (turned into the same frame) after one day and after one week.
// Prints a table of the position differences in km. SGP4 models drag, the Moon and the
// Sun, and resonances; the integration models central gravity and J2 alone.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/gp_satellites.hpp"
#include "orbit/files/tle_reader.hpp"
#include "orbit/rkf78.hpp"

int main() {
  using namespace orbigon;
  std::ifstream in(std::string(ORBIGON_SOURCE_DIR) + "/data/SAMPLES.TLE");
  std::ostringstream text;
  text << in.rdbuf();
  const orbit::GpElementsRead read = orbit::ReadTle(text.str());
  if (!read.ok()) {
    std::fprintf(stderr, "gp_drift: data/SAMPLES.TLE: %s\n", read.error.c_str());
    return 1;
  }
  constexpr double kStep_s = 600;
  constexpr double kDay_s = 86400;
  std::printf("%-22s %12s %12s\n", "set", "1 day, km", "7 days, km");
  for (const orbit::MeanElements& set : read.sets) {
    app::GpSatellite satellite{set.name, set.catalogNumber, orbit::InitializeSgp4(set), 0};
    const double epochJd = set.epochJd + set.epochJdFraction;
    orbit::StateVector state = app::GpState(satellite, epochJd, 0).state;
    double drift[2] = {};
    for (int step = 1; step <= 7 * 144; ++step) {
      double t = (step - 1) * kStep_s;
      const double end = step * kStep_s;
      if (orbit::IntegrateRkf78(t, end, 30, 1e-10, state) != orbit::IntegrationOutcome::Reached) {
        std::fprintf(stderr, "gp_drift: %s: the integration stopped\n", set.name.c_str());
        return 1;
      }
      if (end != kDay_s && end != 7 * kDay_s) continue;
      const app::Sgp4State reference = app::GpState(satellite, epochJd, end);
      drift[end == kDay_s ? 0 : 1] =
          std::hypot(state[0] - reference.state[0], state[1] - reference.state[1],
                     state[2] - reference.state[2]);
    }
    std::printf("%-22s %12.1f %12.1f\n", set.name.c_str(), drift[0], drift[1]);
  }
  return 0;
}
