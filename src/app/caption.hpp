// The date and clock caption in the top-left corner of the picture.
#pragma once

#include <string>

#include "platform/machine.hpp"

namespace orbigon::app {

// "Epoch" on row 1 from column 6, the date on row 2 and the clock on row 3, none ending
// the line. With `blankDateRow`, 17 blanks go first on row 2 (17, not 18: a shorter date
// leaves the 18th character of a longer one standing).
inline void PrintCaption(platform::Machine& machine, const std::string& date,
                         const std::string& clock, bool blankDateRow) {
  machine.Locate(1, 6);
  machine.Print("Epoch");
  if (blankDateRow) {
    machine.Locate(2, 1);
    machine.Print(std::string(17, ' '));
  }
  machine.Locate(2, 1);
  machine.Print(date);
  machine.Locate(3, 1);
  machine.Print(clock);
}

}  // namespace orbigon::app
