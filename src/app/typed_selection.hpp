// A selection whose answers are typed for the user: a file named on the command line, with
// the answers that options give instead of the defaults.
#pragma once

#include <optional>
#include <string>

#include "app/selection_defaults.hpp"
#include "display/view.hpp"

namespace orbigon::app {

struct TypedSelection {
  std::string fileName;  // as written on the command line

  enum class Epoch {
    Now,    // the system clock, UTC, to the whole second
    Set,    // the epoch of the first element set shown
    Given,  // `givenEpoch`
  };
  Epoch epoch = Epoch::Now;
  EpochAnswers givenEpoch;

  // Answers as written, typed instead of the defaults.
  std::optional<std::string> finalTime_min, step_min, zoom;
  std::optional<display::TypedViewpoint> viewpoint;
  std::optional<bool> worldMap;
};

}  // namespace orbigon::app
