// The date and clock caption in the top-left corner of the picture.
#pragma once

#include <algorithm>
#include <string>

#include "platform/machine.hpp"

namespace orbigon::app {

// Prints "Epoch" on row 1 from column 6, the date on row 2 and the clock on row 3, none
// ending the line. It remembers how wide the last date and clock were, and blanks that
// much of rows 2 and 3 before printing the next caption, so that a shorter caption leaves
// nothing of a longer one standing ("December 26, 19955" would read as a year). One
// printer serves a whole display: the epoch captions and then those of the loop.
class CaptionPrinter {
 public:
  // `minimumDateBlank` columns of row 2 are blanked even when the last date was shorter
  // or there was none (the loop always blanks 17).
  void Print(platform::Machine& machine, const std::string& date, const std::string& clock,
             std::size_t minimumDateBlank) {
    machine.Locate(1, 6);
    machine.Print("Epoch");
    Blank(machine, 2, std::max(dateWidth_, minimumDateBlank));
    machine.Locate(2, 1);
    machine.Print(date);
    Blank(machine, 3, clockWidth_);
    machine.Locate(3, 1);
    machine.Print(clock);
    dateWidth_ = date.size();
    clockWidth_ = clock.size();
    widestDate_ = std::max({widestDate_, dateWidth_, minimumDateBlank});
    widestClock_ = std::max(widestClock_, clockWidth_);
  }

  // What the captions printed so far leave of themselves once a later caption blanks them:
  // "Epoch" and blanks as wide as the widest of them, for a picture drawn again.
  void PrintBlanked(platform::Machine& machine) const {
    if (widestDate_ == 0 && widestClock_ == 0) return;
    machine.Locate(1, 6);
    machine.Print("Epoch");
    Blank(machine, 2, widestDate_);
    Blank(machine, 3, widestClock_);
  }

 private:
  static void Blank(platform::Machine& machine, int row, std::size_t width) {
    if (width == 0) return;
    machine.Locate(row, 1);
    machine.Print(std::string(std::min<std::size_t>(width, platform::kTextColumns), ' '));
  }

  std::size_t dateWidth_ = 0;
  std::size_t clockWidth_ = 0;
  std::size_t widestDate_ = 0;
  std::size_t widestClock_ = 0;
};

}  // namespace orbigon::app
