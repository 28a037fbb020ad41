// Text output with its cursor, on the text screen or printed into the graphics screen.
#include "platform/text_screen.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/host.hpp"
#include "platform/machine.hpp"
#include "platform/picture.hpp"

namespace orbigon::platform {
namespace {

constexpr unsigned char kBlank = ' ';
constexpr char kIllegalFunctionCall[] = "Illegal function call";

}  // namespace

TextScreen::TextScreen(Machine& machine, Host& host, Raster& raster)
    : machine_(machine), host_(host), raster_(raster) {
  BlankText();
}

// Stays silent while SettleNow prints, because that printing runs through the same public calls
// that report here.
void TextScreen::Changed() {
  if (!settling_) host_.ScreenChanged(machine_);
}

void TextScreen::DeferNow(DeferredText& text, int rows, int columns) {
  // A different waiting text is printed first, so the two land in the order they were deferred.
  if (deferred_ != &text) Settle();
  if (!onRaster_) {
    text.PrintDeferred(*this);
    return;
  }
  rows = std::clamp(rows, 0, kGraphicsRows);
  columns = std::clamp(columns, 0, kTextColumns);
  deferred_ = &text;
  // The marked area only grows while the text waits: 2 rows by 40 columns followed by 1 by 80
  // marks 2 by 80.
  deferredRows_ = std::max(deferredRows_, rows);
  deferredColumns_ = std::max(deferredColumns_, columns);
  raster_.MarkDeferredText(deferredRows_, deferredColumns_, true);
}

void TextScreen::SettleNow() const {
  auto& self = const_cast<TextScreen&>(*this);
  DeferredText& text = *self.deferred_;
  self.raster_.MarkDeferredText(deferredRows_, deferredColumns_, false);
  // Cleared before printing, since each print call starts with Settle and would otherwise come
  // back here without end.
  self.deferred_ = nullptr;
  self.deferredRows_ = 0;
  self.deferredColumns_ = 0;
  self.settling_ = true;
  try {
    text.PrintDeferred(self);
  } catch (...) {
    // The flag must drop on a throw too, or every later change would go unreported to the host.
    self.settling_ = false;
    throw;
  }
  self.settling_ = false;
}

void TextScreen::ShowOnRaster(bool onRaster) {
  // Must precede the switch, so that waiting text is printed on the screen it was deferred for.
  Settle();
  onRaster_ = onRaster;
  if (onRaster) textColour_ = kGraphicsTextForeground;
}

void TextScreen::BlankText() {
  for (auto& row : text_) row.fill(kBlank);
  ++textRevision_;
}

void TextScreen::Clear() {
  Settle();
  BlankText();
  if (onRaster_) {
    raster_.BlankCellGlyphs();
    raster_.ClearPixels();
  } else {
    raster_.ForgetDrawnGlyphs();
  }
  cursorRow_ = 1;
  cursorColumn_ = 1;
  wrapPending_ = false;
  Changed();
}

void TextScreen::Locate(int row, int column) {
  Settle();
  if (row < 1 || row > rows() || column < 1 || column > kTextColumns) {
    machine_.Fatal(kIllegalFunctionCall);
  }
  cursorRow_ = row;
  cursorColumn_ = column;
  wrapPending_ = false;
  Changed();
}

void TextScreen::Print(std::string_view text) {
  Settle();
  PutCharacters(text);
  Changed();
}

void TextScreen::PrintLine(std::string_view text) {
  Settle();
  PutCharacters(text);
  EndLine();
  Changed();
}

void TextScreen::MoveToColumn(int column) {
  Settle();
  if (column < 1 || column > kTextColumns) machine_.Fatal(kIllegalFunctionCall);
  // A pending wrap counts as column 81, so even a move to column 80 then starts a new row. From
  // column 10, a move to 5 ends the line and prints four blanks.
  if (LogicalColumn() > column) EndLine();
  while (cursorColumn_ < column) PutCharacter(kBlank);
  Changed();
}

void TextScreen::BlankRows(int first, int last) {
  Settle();
  static constexpr std::string_view kBlankRow(
      "                                                                                ");
  static_assert(kBlankRow.size() == kTextColumns);
  for (int row = std::max(first, 1); row <= std::min(last, rows()); ++row) {
    SetCells(row - 1, 0, kBlankRow);
  }
  Changed();
}

void TextScreen::PrintUsing(std::string_view picture, double value) {
  Print(FormatPicture(picture, value));
}

void TextScreen::PutCharacter(unsigned char c) {
  Settle();
  if (wrapPending_) EndLine();
  SetCells(cursorRow_ - 1, cursorColumn_ - 1,
           std::string_view(reinterpret_cast<const char*>(&c), 1));
  if (cursorColumn_ < kTextColumns) {
    ++cursorColumn_;
  } else {
    wrapPending_ = true;
  }
}

void TextScreen::PutCharacters(std::string_view text) {
  Settle();
  // As PutCharacter for each, but a row's stretch at a time.
  while (!text.empty()) {
    if (wrapPending_) EndLine();
    // Cells left in the row, the cursor's own included. Five characters at column 78 have room for
    // 3; the other 2 go to the next row and leave the cursor at column 3.
    const std::size_t room = static_cast<std::size_t>(kTextColumns - cursorColumn_ + 1);
    const std::size_t count = std::min(room, text.size());
    SetCells(cursorRow_ - 1, cursorColumn_ - 1, text.substr(0, count));
    text.remove_prefix(count);
    // A row filled exactly only marks the wrap, so text ending in the last cell of the last row
    // does not scroll yet.
    if (count == room) {
      cursorColumn_ = kTextColumns;
      wrapPending_ = true;
    } else {
      cursorColumn_ += static_cast<int>(count);
    }
  }
}

void TextScreen::EndLine() {
  Settle();
  // Dropping the pending wrap makes a full 80-character PrintLine advance one row, not two.
  wrapPending_ = false;
  cursorColumn_ = 1;
  if (cursorRow_ < rows()) {
    ++cursorRow_;
  } else {
    ScrollUp();
  }
}

void TextScreen::ScrollUp() {
  const int count = rows();
  ++textRevision_;
  // Moves only the rows of the screen shown; the cursor row is left alone, so it ends up on the
  // freshly blanked last row.
  std::move(text_.begin() + 1, text_.begin() + count, text_.begin());
  text_[count - 1].fill(kBlank);
  if (onRaster_) raster_.ScrollTextUp(count);
}

void TextScreen::EraseBack() {
  Settle();
  // With a wrap pending the cursor still stands on the last character printed, so it need not move
  // back.
  if (wrapPending_) {
    wrapPending_ = false;
  } else if (cursorColumn_ > 1) {
    --cursorColumn_;
  } else if (cursorRow_ > 1) {
    --cursorRow_;
    cursorColumn_ = kTextColumns;
  } else {
    return;
  }
  SetCells(cursorRow_ - 1, cursorColumn_ - 1, " ");
}

// Nothing is checked here: callers must pass a range that fits within one row.
void TextScreen::SetCells(int rowIndex, int columnIndex, std::string_view characters) {
  ++textRevision_;
  std::memcpy(text_[rowIndex].data() + columnIndex, characters.data(), characters.size());
  // On the text screen the grid is the whole state; a front end renders it.
  if (!onRaster_) return;
  // Raster cells are numbered row by row from 0: row index 2, column index 5 is cell 165.
  const int first = rowIndex * kTextColumns + columnIndex;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    raster_.SetCellGlyph(first + static_cast<int>(i), static_cast<unsigned char>(characters[i]),
                         textColour_);
  }
}

}  // namespace orbigon::platform
