// Satellites that come from element sets (TLE or OMM): loading them from the file the
// user named, and their SGP4 states in the program's inertial frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "orbit/satellite_table.hpp"
#include "orbit/sgp4/mean_elements.hpp"

#include "orbit/sgp4/sgp4.hpp"
#include "orbit/state_vector.hpp"
#include "platform/machine.hpp"

namespace orbigon::app {

struct RunOptions;
struct Selection;

// The palette colours of satellites 1 to 5 of an element-set file, in file order: yellow,
// light green, light red, light cyan, light magenta.
inline constexpr std::array<std::int16_t, 5> kGpColours{14, 10, 12, 11, 13};

// Width over height of the display window for an element-set file, which has no ratio.
inline constexpr double kGpAspectRatio = 4.0 / 3.0;

// Within this many days of its epoch an element set is taken without a warning.
inline constexpr double kGpFreshDays = 14;

struct GpSatellite {
  std::string name;           // from the set; may be empty
  std::string catalogNumber;  // from the set; may be empty
  orbit::Sgp4Model model;
  double epochFromSet_min;  // the dialogue's epoch, minutes after the set's epoch
  // The whole steps of the resonance integration passed so far (sets of 12- and 24-hour
  // orbits), so that every state of a run continues it.
  orbit::ResonanceSteps resonance{};
};

// "NAME" for messages: the set's name, else its catalogue number, else "".
std::string MessageName(const GpSatellite& satellite);

struct Sgp4State {
  orbit::StateVector state;  // km, km/s, in the program's inertial frame
  orbit::Sgp4Error error;
};

// The state of `satellite` at `time_s` seconds after the dialogue's epoch `epochJd`: SGP4
// in TEME, turned by the equation of the equinoxes of that instant (orbit/teme_frame.hpp).
Sgp4State GpState(GpSatellite& satellite, double epochJd, double time_s);

// The same, with `equationOfEquinoxes` that of the instant (rad), taken once for all the
// satellites of a step.
Sgp4State GpStateAt(GpSatellite& satellite, double time_s, double equationOfEquinoxes);

// What a selection's file holds, read as LoadSatellites reads it: a classical file's table,
// or the element sets chosen (by --objects, else the first five).
struct FileSatellites {
  bool classical = false;
  double aspectRatio = 0;                 // classical
  orbit::SatelliteTable table{};          // classical
  std::vector<orbit::MeanElements> sets;  // element sets, in the order shown
};

// Reads `fileName` as LoadSatellites does, with the same fatal errors, but without a
// notice and without changing the selection's satellites (`current`, which a classical
// file is read over): what a typed selection's defaults are made from before the file is
// loaded.
FileSatellites PreviewSatellites(platform::Machine& machine, const RunOptions& options,
                                 const orbit::SatelliteTable& current, const std::string& fileName);

// Loads the satellites of the selection's elements file (SelectionSettings::elementsFileName)
// into its satellite table and element sets, and returns the display's aspect ratio. A classical
// elements file goes to ReadElementsFile as it always did (and is refused with --propagator sgp4).
// A TLE or OMM file gives up to five satellites, the first five sets of the file or those --objects
// names, in the colours above and with the ratio above; each one's epoch state (SGP4 to the
// dialogue's epoch, in the program's frame) is set here, so that nothing is drawn before every set
// has been found good. Standard error hears of checksum warnings, of the sets left out and of sets
// more than kGpFreshDays from the epoch. A file that cannot be read, a refused set and a set that
// SGP4 cannot carry to the epoch end the program through Machine::Fatal.
double LoadSatellites(platform::Machine& machine, const RunOptions& options, Selection& selection);

}  // namespace orbigon::app
