// What one run of the program holds, cut by lifetime and by who writes it: the run's
// options (set from the command line, never changed after), its output files, the data
// set up once at start-up, and the state of the current selection, which only the dialogue
// and the display run write.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/caption.hpp"
#include "app/gp_satellites.hpp"
#include "app/passes.hpp"
#include "app/picture.hpp"
#include "app/selection_settings.hpp"
#include "display/globe.hpp"
#include "display/matrix.hpp"
#include "orbit/satellite_table.hpp"
#include "orbit/states_ahead.hpp"
#include "platform/machine.hpp"
#include "platform/picture_frames.hpp"
#include "time/captions.hpp"

namespace orbigon::app {

class EphemerisLog;

// The run's options, from the command line before the first selection.
struct RunOptions {
  bool sgp4AtEveryStep = false;        // --propagator sgp4
  bool sun = false;                    // --sun: eclipsed markers darker, the day-night line
  bool lines = false;                  // --lines: each track's markers joined by lines
  bool now = false;                    // --now: a ring about each last position
  std::vector<std::string> objects{};  // --objects: the element sets to show, in order
  // The program's data folder (an installed share/orbigon, or the source tree's data),
  // where the world map is looked for when the working directory has none.
  std::optional<std::string> dataFolder{};
  // --observer: a place on the ground, its cross on the globe and its passes.
  std::optional<Observer> observer{};
  // Not from the command line: each step's caption printed only when the screen can show
  // it, or (false) at every step, which shows the same screens more slowly.
  bool captionsWhenSeen = true;
  // Where the front end computes the integrated orbits' states ahead of the display loop
  // (the web page's helper workers), or null: the loop integrates them itself.
  orbit::StatesAhead* statesAhead = nullptr;
};

// The run's output files, each open from before the first selection to the end of the run;
// the display run adds to them.
struct RunOutputs {
  EphemerisLog* ephemeris = nullptr;             // --ephemeris
  PassesLog* passes = nullptr;                   // --passes
  platform::PictureFrames* animation = nullptr;  // --animation: the picture as it grows
};

// Set up once by StartUp, before the first selection.
struct StartUpData {
  time::MonthNames monthNames{};
  display::GlobeColours colours{};
  display::GlobeTemplates templates{};
};

// The one-time set-up: the two colours, the month names, the globe's templates.
StartUpData MakeStartUpData();

// The values the display run derives from the epoch answers.
struct EpochValues {
  double epochUtHours = 0;
  double epochDateJd = 0;
  double epochJd = 0;
  double epochSiderealAngle = 0;
};

// The state of a selection: one instance for the whole run, overwritten by every
// selection.
struct Selection {
  SelectionSettings settings{};  // the answers, from the dialogue
  EpochValues epoch{};           // derived from them by the display run
  orbit::SatelliteTable satellites{};
  // Entry k - 1 for satellite k when it came from an element set.
  std::array<std::optional<GpSatellite>, orbit::MaxSatellites> gpSatellites{};
  double aspectRatio = 0;  // the display window's width over height, from the elements file
  display::ViewMatrix viewMatrix{};
  CaptionPrinter caption{};          // the top-left caption of the selection's picture
  SelectionPicture picture{};        // its markers, kept for drawing it again
  PassFinder* passFinder = nullptr;  // the search for its passes, with an observer
};

// What the dialogue and the display run work with: the machine and the selection, which
// they write, and the run's options, outputs and start-up data, which they only read.
struct Program {
  platform::Machine& machine;
  const RunOptions& options;
  const RunOutputs& outputs;
  const StartUpData& startUp;
  Selection& selection;

  // The Sun serves the shadows of --sun and the ephemeris' sunlit column.
  bool needsSun() const { return options.sun || outputs.ephemeris != nullptr; }
};

}  // namespace orbigon::app
