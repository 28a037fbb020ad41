// The text of the virtual PC's screen: 80 columns of code page 437 characters, 25 rows on
// the text screen and 30 on the graphics screen (drawn there into the raster's cells), a
// cursor, printing and scrolling.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/raster.hpp"

namespace orbigon::platform {

inline constexpr int kTextRows = 25;  // rows of the text screen
// Light grey on black on the text screen (white on the graphics screen: raster.hpp).
inline constexpr std::uint8_t kTextScreenForeground = 7;

class TextScreen;

// Text whose printing waits until it can be seen (TextScreen::Defer).
class DeferredText {
 public:
  // Prints the text on `screen`, as it would have been printed when it was deferred.
  virtual void PrintDeferred(TextScreen& screen) = 0;

 protected:
  ~DeferredText() = default;
};

// Characters are code page 437 bytes.
using TextGrid = std::array<std::array<unsigned char, kTextColumns>, kGraphicsRows>;

// Owned by the machine. Rows and columns count from 1. Every call that changes the screen
// tells the host so.
class TextScreen {
 public:
  TextScreen(const TextScreen&) = delete;
  TextScreen& operator=(const TextScreen&) = delete;

  // Blanks the screen shown (on the graphics screen, its pixels too); the cursor goes to
  // row 1, column 1.
  void Clear();
  // A row or column off the screen is a fatal error ("Illegal function call").
  void Locate(int row, int column);
  // Prints and leaves the cursor behind the text; a character that would fall past
  // column 80 goes to column 1 of the next row (scrolling on the last row).
  void Print(std::string_view text);
  // Prints, then ends the line; ending the line on the last row scrolls up one row.
  void PrintLine(std::string_view text);
  // Blanks up to column n of the current row; if the cursor is past it, column n of
  // the next row.
  void MoveToColumn(int column);
  // Blanks rows `first` to `last` of the screen shown (clamped to it); the cursor stays.
  void BlankRows(int first, int last);
  // Prints FormatPicture(picture, value) without ending the line.
  void PrintUsing(std::string_view picture, double value);
  // The colour (0 to 15, as PaletteIndex has it) of the text printed from now on on the
  // graphics screen; white again whenever the graphics screen opens.
  void SetTextColour(int colour) {
    Settle();
    textColour_ = PaletteIndex(colour);
    ++textRevision_;
  }
  // Whether the cells from `row`, `column` on (all on that row) hold `text` and, on the
  // graphics screen, their pixels show it in the current text colour or will when next
  // looked at: printing it there again would change nothing on the screen.
  bool Shows(int row, int column, std::string_view text) const {
    Settle();
    if (row < 1 || row > rows() || column < 1 ||
        text.size() > static_cast<std::size_t>(kTextColumns - column + 1)) {
      return false;
    }
    const unsigned char* const cells = &text_[row - 1][column - 1];
    const int first = (row - 1) * kTextColumns + (column - 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (cells[i] != c) return false;
      if (onRaster_ && !raster_.ShowsGlyph(first + static_cast<int>(i), c, textColour_)) {
        return false;
      }
    }
    return true;
  }
  // A number that changes whenever an answer of Shows may change: text printed, the text
  // colour set, a pixel set in a cell that showed a glyph, the screen cleared, scrolled or
  // switched. While it stays the same, every cell shows what it showed (the cursor may move).
  std::uint64_t textRevision() const {
    Settle();
    return textRevision_ + raster_.glyphRevision_;
  }

  // ---- Printing put off until it can be seen. On the graphics screen, `text` (which
  // prints on the first `rows` rows and `columns` columns only) is printed when anything
  // next looks at the screen or changes it: any call of this screen's, the pixels read,
  // a pixel set in those cells, the raster cleared, scrolled or drawn beneath, the screen
  // switched. Every screen that can be seen is then the same as if it had been printed at
  // once, however often it is deferred again in between; only the host is not told of its
  // printing (it is looking, or will be told of what comes next). On the text screen it
  // is printed at once. A new deferral of the same text may widen its cells; another text
  // deferred prints the first.
  void Defer(DeferredText& text, int rows, int columns) {
    if (deferred_ == &text && rows <= deferredRows_ && columns <= deferredColumns_) return;
    DeferNow(text, rows, columns);
  }
  // The deferred text printed now, if there is one.
  void Settle() const {
    if (deferred_ != nullptr) [[unlikely]] {
      SettleNow();
    }
  }
  // Whether `text` waits to be printed.
  bool defers(const DeferredText& text) const { return deferred_ == &text; }

  // ---- What a front end shows.
  int rows() const { return onRaster_ ? kGraphicsRows : kTextRows; }
  const TextGrid& text() const {
    Settle();
    return text_;
  }
  int cursorRow() const {
    Settle();
    return cursorRow_;
  }
  // 1..80. After a character in column 80 the cursor stays there and wrapPending() is
  // true: the wrap to the next row is deferred until the next character is printed.
  int cursorColumn() const {
    Settle();
    return cursorColumn_;
  }
  bool wrapPending() const {
    Settle();
    return wrapPending_;
  }

 private:
  friend class Machine;

  TextScreen(Machine& machine, Host& host, Raster& raster);

  // The screen shown: the graphics screen (printed into the raster, white) or the text
  // screen. Neither clears it.
  void ShowOnRaster(bool onRaster);
  void PutCharacter(unsigned char c);
  void PutCharacters(std::string_view text);
  void EndLine();
  void ScrollUp();
  // Blanks the character before the cursor and puts the cursor on it, going back over a
  // wrap to column 80 of the row above; at row 1, column 1 it does nothing.
  void EraseBack();
  // Sets text cells of one row (0-based) and, on the graphics screen, the glyphs that the
  // raster's cells are to show.
  void SetCells(int rowIndex, int columnIndex, std::string_view characters);
  void BlankText();
  int LogicalColumn() const { return cursorColumn_ + (wrapPending_ ? 1 : 0); }
  void Changed();
  void DeferNow(DeferredText& text, int rows, int columns);
  // Prints the deferred text. The screen's readers are const, and the text is part of what
  // they read: printing it changes what the screen holds, not what it shows.
  void SettleNow() const;

  Machine& machine_;
  Host& host_;
  Raster& raster_;
  bool onRaster_ = false;
  TextGrid text_{};
  std::uint8_t textColour_ = kGraphicsTextForeground;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool wrapPending_ = false;
  std::uint64_t textRevision_ = 0;  // counts the changes of the cells' text and colour
  DeferredText* deferred_ = nullptr;
  int deferredRows_ = 0;
  int deferredColumns_ = 0;
  bool settling_ = false;  // the deferred text is being printed: the host is not told
};

}  // namespace orbigon::platform
