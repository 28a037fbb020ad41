// Everything one run of the program owns: the machine it runs on, the data set up once
// at start-up, and the state of the current selection.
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
#include "app/typed_selection.hpp"
#include "display/globe.hpp"
#include "display/matrix.hpp"
#include "orbit/satellite_table.hpp"
#include "platform/machine.hpp"
#include "platform/picture_frames.hpp"
#include "time/captions.hpp"

namespace orbigon::app {

class EphemerisLog;

struct Program {
  platform::Machine& machine;
  EphemerisLog* ephemeris = nullptr;  // the --ephemeris file, when asked for
  bool sgp4AtEveryStep = false;       // --propagator sgp4
  bool sun = false;                   // --sun: eclipsed markers darker, the day-night line
  bool lines = false;                 // --lines: each track's markers joined by lines
  bool now = false;
  platform::PictureFrames* animation = nullptr;  // --animation: the picture as it grows // --now: a
                                                 // ring about each last position
  std::vector<std::string> objects{};            // --objects: the element sets to show, in order
  // A file named on the command line: the first selection's answers are typed for the
  // user. Emptied when that selection has begun.
  std::optional<TypedSelection> typedSelection{};
  // The program's data folder (an installed share/orbigon, or the source tree's data),
  // where the world map is looked for when the working directory has none.
  std::optional<std::string> dataFolder{};
  // --observer: a place on the ground, its cross on the globe and its passes.
  std::optional<Observer> observer{};
  PassesLog* passesLog = nullptr;  // the --passes file, when asked for

  // Set once by StartUp.
  time::MonthNames monthNames{};
  display::GlobeColours colours{};
  display::GlobeTemplates templates{};

  // Overwritten by every selection.
  SelectionSettings settings{};
  orbit::SatelliteTable satellites{};
  // Entry k - 1 for satellite k when it came from an element set.
  std::array<std::optional<GpSatellite>, orbit::MaxSatellites> gpSatellites{};
  display::ViewMatrix viewMatrix{};
  CaptionPrinter caption{};          // the top-left caption of the selection's picture
  SelectionPicture picture{};        // its markers, kept for drawing it again
  PassFinder* passFinder = nullptr;  // the search for its passes, with an observer

  // The Sun serves the shadows of --sun and the ephemeris' sunlit column.
  bool needsSun() const { return sun || ephemeris != nullptr; }
};

}  // namespace orbigon::app
