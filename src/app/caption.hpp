// The date and clock caption in the top-left corner of the picture.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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
  // or there was none (the loop always blanks 17). Each row is printed as the blanks and
  // the text over them leave it, and only when the screen does not show that already:
  // the same screen and cursor as blanking and printing every time, at a fraction of
  // the cost when one field of the clock changes. While nothing else has touched the
  // screen's text since the last caption (its text revision is the same), the rows are
  // known without looking, and only the cells whose character changes are printed.
  void Print(platform::Machine& machine, std::string_view date, std::string_view clock,
             std::size_t minimumDateBlank) {
    platform::TextScreen& screen = machine.textScreen();
    const std::size_t dateBlank = std::max(dateWidth_, minimumDateBlank);
    constexpr auto kColumns = static_cast<std::size_t>(platform::kTextColumns);
    if (date.size() < kColumns && clock.size() < kColumns && dateBlank <= kColumns &&
        clockWidth_ <= kColumns) {
      const bool known = shownOn_ == &screen && shownRevision_ == screen.textRevision();
      if (known) {
        UpdateRow(screen, 2, date, dateBlank, shownDate_);
        UpdateRow(screen, 3, clock, clockWidth_, shownClock_);
      } else {
        if (!screen.Shows(1, 6, "Epoch")) {
          screen.Locate(1, 6);
          screen.Print("Epoch");
        }
        PrintRow(screen, 2, date, dateBlank);
        PrintRow(screen, 3, clock, clockWidth_);
        shownDate_.Set(date, dateBlank);
        shownClock_.Set(clock, clockWidth_);
      }
      const int behindClock = static_cast<int>(clock.size()) + 1;
      if (screen.cursorRow() != 3 || screen.cursorColumn() != behindClock || screen.wrapPending()) {
        screen.Locate(3, behindClock);
      }
      shownOn_ = &screen;
      shownRevision_ = screen.textRevision();
    } else {
      shownOn_ = nullptr;
      // A text of a whole row or more wraps onto the next: printed in full, in order.
      screen.Locate(1, 6);
      screen.Print("Epoch");
      Blank(screen, 2, dateBlank);
      screen.Locate(2, 1);
      screen.Print(date);
      Blank(screen, 3, clockWidth_);
      screen.Locate(3, 1);
      screen.Print(clock);
    }
    dateWidth_ = date.size();
    clockWidth_ = clock.size();
    widestDate_ = std::max({widestDate_, dateWidth_, minimumDateBlank});
    widestClock_ = std::max(widestClock_, clockWidth_);
  }

  // A caption of `dateWidth` and `clockWidth` columns that was to be printed, and would have
  // been printed over by the next before anything could see it: the next caption blanks
  // what it would have covered, as if it had been printed.
  void Passed(std::size_t dateWidth, std::size_t clockWidth, std::size_t minimumDateBlank) {
    dateWidth_ = std::max(dateWidth_, dateWidth);
    clockWidth_ = std::max(clockWidth_, clockWidth);
    widestDate_ = std::max({widestDate_, dateWidth, minimumDateBlank});
    widestClock_ = std::max(widestClock_, clockWidth);
  }

  // How many columns of rows 1 to 3, from column 1, printing a caption of these widths
  // next may print on.
  std::size_t columnsReached(std::size_t dateWidth, std::size_t clockWidth,
                             std::size_t minimumDateBlank) const {
    constexpr std::size_t kBehindEpoch = 10;  // "Epoch" from column 6
    return std::max(
        {dateWidth_, minimumDateBlank, dateWidth, clockWidth_, clockWidth, kBehindEpoch});
  }

  // What the captions printed so far leave of themselves once a later caption blanks them:
  // "Epoch" and blanks as wide as the widest of them, for a picture drawn again.
  void PrintBlanked(platform::Machine& machine) const {
    if (widestDate_ == 0 && widestClock_ == 0) return;
    platform::TextScreen& screen = machine.textScreen();
    screen.Locate(1, 6);
    screen.Print("Epoch");
    Blank(screen, 2, widestDate_);
    Blank(screen, 3, widestClock_);
  }

 private:
  static constexpr std::string_view kBlanks =
      "                                                                                ";
  static_assert(kBlanks.size() == platform::kTextColumns);

  // What a caption row shows from column 1: its text, then blanks up to its width.
  struct ShownRow {
    std::array<char, platform::kTextColumns> cells{};
    std::size_t size = 0;
    void Set(std::string_view text, std::size_t width) {
      std::copy(text.begin(), text.end(), cells.begin());
      size = std::max(text.size(), width);
      std::fill(cells.begin() + static_cast<std::ptrdiff_t>(text.size()),
                cells.begin() + static_cast<std::ptrdiff_t>(size), ' ');
    }
  };

  // PrintRow on a row known to show `shown`: the cells from the first to the last that
  // change are printed (printing a cell its character again changes nothing). A row that
  // would reach past what is known is printed as PrintRow prints it.
  static void UpdateRow(platform::TextScreen& screen, int row, std::string_view text,
                        std::size_t width, ShownRow& shown) {
    const std::size_t size = std::max(text.size(), width);
    if (size > shown.size) {
      PrintRow(screen, row, text, width);
      shown.Set(text, width);
      return;
    }
    char wanted[platform::kTextColumns];
    std::copy(text.begin(), text.end(), wanted);
    std::fill(wanted + text.size(), wanted + size, ' ');
    // The first cell that changes, eight at a time while they match.
    std::size_t first = 0;
    const auto word = [](const char* p) {
      std::uint64_t w;
      std::memcpy(&w, p, sizeof w);
      return w;
    };
    while (first + 8 <= size && word(wanted + first) == word(shown.cells.data() + first)) {
      first += 8;
    }
    while (first < size && shown.cells[first] == wanted[first]) ++first;
    if (first == size) return;
    std::size_t last = size - 1;
    while (shown.cells[last] == wanted[last]) --last;
    std::copy(wanted + first, wanted + last + 1, shown.cells.begin() + first);
    screen.Locate(row, static_cast<int>(first) + 1);
    screen.Print(std::string_view(wanted + first, last - first + 1));
  }

  static void Blank(platform::TextScreen& screen, int row, std::size_t width) {
    if (width == 0) return;
    screen.Locate(row, 1);
    screen.Print(kBlanks.substr(0, std::min<std::size_t>(width, platform::kTextColumns)));
  }

  // `text` from column 1 of `row` (shorter than a row), then blanks up to column `width`,
  // unless the screen shows them already.
  static void PrintRow(platform::TextScreen& screen, int row, std::string_view text,
                       std::size_t width) {
    if (ShowsPadded(screen, row, text, width)) return;
    screen.Locate(row, 1);
    screen.Print(text);
    if (width > text.size()) screen.Print(kBlanks.substr(0, width - text.size()));
  }

  // `text` from column 1 of `row`, then blanks up to column `width`.
  static bool ShowsPadded(const platform::TextScreen& screen, int row, std::string_view text,
                          std::size_t width) {
    if (!screen.Shows(row, 1, text)) return false;
    if (width <= text.size()) return true;
    return screen.Shows(row, static_cast<int>(text.size()) + 1,
                        kBlanks.substr(0, width - text.size()));
  }

  std::size_t dateWidth_ = 0;
  std::size_t clockWidth_ = 0;
  std::size_t widestDate_ = 0;
  std::size_t widestClock_ = 0;
  // The text screen and its text revision when the last caption was printed, and its rows 2
  // and 3 as they were then; none after a caption that wrapped.
  const platform::TextScreen* shownOn_ = nullptr;
  std::uint64_t shownRevision_ = 0;
  ShownRow shownDate_;
  ShownRow shownClock_;
};

}  // namespace orbigon::app
