// The answers of one selection.
#pragma once

#include <string>

namespace orbigon::app {

// Written by the dialogue, overwritten by every selection. Times are seconds after the
// epoch; reals are kept exactly as typed (month, day and year need not be whole).
struct SelectionSettings {
  // Question 2: the epoch calendar date.
  double epochMonth = 0;
  double epochDay = 0;
  double epochYear = 0;
  // Question 3: the epoch Universal Time.
  double utHours = 0;
  double utMinutes = 0;
  double utSeconds = 0;
  // Questions 4 to 7.
  double initialTime = 0;
  double finalTime = 0;
  double stepTime = 0;
  double zoom = 0;
  // Question 8, upper-cased.
  std::string elementsFileName;
  // Questions 1 and 9.
  bool worldMap = false;
  bool singleStep = false;
};

}  // namespace orbigon::app
