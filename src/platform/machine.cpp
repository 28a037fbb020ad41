// The screens of the virtual PC: text output with its cursor, the graphics screen with
// its coordinate window, and the ways the program ends.
#include "platform/machine.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "common/clean_text.hpp"
#include "platform/cp437.hpp"
#include "platform/font.hpp"
#include "platform/picture.hpp"

namespace orbigon::platform {
namespace {

constexpr unsigned char kBlank = ' ';
constexpr char kIllegalFunctionCall[] = "Illegal function call";

// Colours come from the low 8 bits; anything above the palette is drawn in its last entry.
std::uint8_t PaletteIndex(int colour) {
  const int low = colour & 0xFF;
  return static_cast<std::uint8_t>(std::min(low, 15));
}

// What a cell's pixels show: its character in its colour.
std::uint16_t GlyphKey(unsigned char c, std::uint8_t colour) {
  return static_cast<std::uint16_t>(c | (colour << 8));
}

long long NearestPixel(double v) {
  return static_cast<long long>(std::floor(v + 0.5));
}

// Cohen-Sutherland clipping of the segment (x0, y0)-(x1, y1) to the rectangle of points
// that round onto the screen. Works in double so that far-away ends never overflow an int;
// each end outside is moved onto the edge it crosses, computed from the current ends, so
// after the first cut the arithmetic is done near the screen and a line parallel to an
// edge keeps its coordinate exactly.
constexpr double kMinX = -0.5, kMaxX = kScreenWidth - 0.5;
constexpr double kMinY = -0.5, kMaxY = kScreenHeight - 0.5;
enum : unsigned { kLeft = 1, kRight = 2, kAbove = 4, kBelow = 8 };

unsigned OutCode(double x, double y) {
  return (x < kMinX ? kLeft : 0u) | (x > kMaxX ? kRight : 0u) | (y < kMinY ? kAbove : 0u) |
         (y > kMaxY ? kBelow : 0u);
}

bool ClipToScreen(double& x0, double& y0, double& x1, double& y1) {
  unsigned code0 = OutCode(x0, y0), code1 = OutCode(x1, y1);
  // Each cut settles one edge for one end; rounding cannot make this go on for long, and a
  // segment still outside after that many cuts only grazes a corner.
  for (int cut = 0; cut < 8; ++cut) {
    if ((code0 | code1) == 0) return true;
    if ((code0 & code1) != 0) return false;
    const bool first = code0 != 0;
    const unsigned code = first ? code0 : code1;
    double x, y;
    if (code & (kLeft | kRight)) {
      x = (code & kLeft) ? kMinX : kMaxX;
      y = y0 + (y1 - y0) * ((x - x0) / (x1 - x0));
    } else {
      y = (code & kAbove) ? kMinY : kMaxY;
      x = x0 + (x1 - x0) * ((y - y0) / (y1 - y0));
    }
    if (first) {
      x0 = x;
      y0 = y;
      code0 = OutCode(x0, y0);
    } else {
      x1 = x;
      y1 = y;
      code1 = OutCode(x1, y1);
    }
  }
  return (code0 | code1) == 0;
}

}  // namespace

Machine::Machine(Host& host)
    : host_(host), frame_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0) {
  changedCells_.reserve(kCells);
  cellColour_.fill(kGraphicsTextForeground);
  BlankText();
  ForgetDrawnGlyphs();
}

// ---- Text output

void Machine::BlankText() {
  for (auto& row : text_) row.fill(kBlank);
  ++textRevision_;
}

void Machine::ClearScreen() {
  BlankText();
  if (mode_ == ScreenMode::Graphics) std::fill(frame_.begin(), frame_.end(), 0);
  ForgetDrawnGlyphs();
  cursorRow_ = 1;
  cursorColumn_ = 1;
  wrapPending_ = false;
  Changed();
}

void Machine::Locate(int row, int column) {
  if (row < 1 || row > rows() || column < 1 || column > kTextColumns) {
    Fatal(kIllegalFunctionCall);
  }
  cursorRow_ = row;
  cursorColumn_ = column;
  wrapPending_ = false;
  Changed();
}

void Machine::Print(std::string_view text) {
  PutCharacters(text);
  Changed();
}

void Machine::PrintLine(std::string_view text) {
  PutCharacters(text);
  EndLine();
  Changed();
}

void Machine::MoveToColumn(int column) {
  if (column < 1 || column > kTextColumns) Fatal(kIllegalFunctionCall);
  if (LogicalColumn() > column) EndLine();
  while (cursorColumn_ < column) PutCharacter(kBlank);
  Changed();
}

void Machine::BlankRows(int first, int last) {
  static constexpr std::string_view kBlankRow(
      "                                                                                ");
  static_assert(kBlankRow.size() == kTextColumns);
  for (int row = std::max(first, 1); row <= std::min(last, rows()); ++row) {
    SetCells(row - 1, 0, kBlankRow);
  }
  Changed();
}

bool Machine::Shows(int row, int column, std::string_view text) const {
  if (row < 1 || row > rows() || column < 1 ||
      text.size() > static_cast<std::size_t>(kTextColumns - column + 1)) {
    return false;
  }
  const int first = (row - 1) * kTextColumns + (column - 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (text_[row - 1][column - 1 + i] != c) return false;
    const int cell = first + static_cast<int>(i);
    if (mode_ != ScreenMode::Graphics) continue;
    // A marked cell is drawn from the grid; otherwise its pixels must be the glyph's.
    if (cellColour_[cell] != textColour_ ||
        (!cellChanged_[cell] && drawnGlyph_[cell] != GlyphKey(c, textColour_))) {
      return false;
    }
  }
  return true;
}

void Machine::PrintUsing(std::string_view picture, double value) {
  Print(FormatPicture(picture, value));
}

void Machine::SetTextColour(int colour) {
  textColour_ = PaletteIndex(colour);
  ++textRevision_;
}

void Machine::PutCharacter(unsigned char c) {
  if (wrapPending_) EndLine();
  SetCell(cursorRow_ - 1, cursorColumn_ - 1, c);
  if (cursorColumn_ < kTextColumns) {
    ++cursorColumn_;
  } else {
    wrapPending_ = true;
  }
}

void Machine::PutCharacters(std::string_view text) {
  // As PutCharacter for each, but a row's stretch at a time.
  while (!text.empty()) {
    if (wrapPending_) EndLine();
    const std::size_t room = static_cast<std::size_t>(kTextColumns - cursorColumn_ + 1);
    const std::size_t count = std::min(room, text.size());
    SetCells(cursorRow_ - 1, cursorColumn_ - 1, text.substr(0, count));
    text.remove_prefix(count);
    if (count == room) {
      cursorColumn_ = kTextColumns;
      wrapPending_ = true;
    } else {
      cursorColumn_ += static_cast<int>(count);
    }
  }
}

void Machine::EndLine() {
  wrapPending_ = false;
  cursorColumn_ = 1;
  if (cursorRow_ < rows()) {
    ++cursorRow_;
  } else {
    ScrollUp();
  }
}

void Machine::ScrollUp() {
  const int count = rows();
  // The pixels move with the text, so the text printed so far must be on them first.
  if (mode_ == ScreenMode::Graphics) DrawChangedCells();
  ++textRevision_;
  std::move(text_.begin() + 1, text_.begin() + count, text_.begin());
  text_[count - 1].fill(kBlank);
  if (mode_ == ScreenMode::Graphics) {
    std::move(cellColour_.begin() + kTextColumns, cellColour_.begin() + count * kTextColumns,
              cellColour_.begin());
    std::fill(cellColour_.begin() + (count - 1) * kTextColumns,
              cellColour_.begin() + count * kTextColumns, kGraphicsTextForeground);
    const auto band = static_cast<std::ptrdiff_t>(kScreenWidth) * kCellHeight;
    std::move(frame_.begin() + band, frame_.end(), frame_.begin());
    std::fill(frame_.end() - band, frame_.end(), 0);
    ForgetDrawnGlyphs();
  }
}

void Machine::SetCell(int rowIndex, int columnIndex, unsigned char c) {
  SetCells(rowIndex, columnIndex, std::string_view(reinterpret_cast<const char*>(&c), 1));
}

void Machine::SetCells(int rowIndex, int columnIndex, std::string_view characters) {
  unsigned char* const row = text_[rowIndex].data() + columnIndex;
  ++textRevision_;
  // On the text screen the grid is the whole state; a front end renders it.
  if (mode_ != ScreenMode::Graphics) {
    std::memcpy(row, characters.data(), characters.size());
    return;
  }
  const int first = rowIndex * kTextColumns + columnIndex;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const auto c = static_cast<unsigned char>(characters[i]);
    row[i] = c;
    const int cell = first + static_cast<int>(i);
    cellColour_[cell] = textColour_;
    // A cell already marked is looked at when drawn; one whose pixels show c stays.
    if (!cellChanged_[cell] && drawnGlyph_[cell] != GlyphKey(c, textColour_)) {
      cellChanged_[cell] = true;
      changedCells_.push_back(static_cast<std::uint16_t>(cell));
    }
  }
}

void Machine::DrawChangedCells() const {
  for (const std::uint16_t cell : changedCells_) {
    if (cellChanged_[cell]) DrawCellNow(cell);
  }
  changedCells_.clear();
}

void Machine::ForgetDrawnGlyphs() {
  drawnGlyph_.fill(kNoGlyph);
  ++textRevision_;
  for (const std::uint16_t cell : changedCells_) cellChanged_[cell] = false;
  changedCells_.clear();
}

void Machine::DrawCellNow(int cell) const {
  cellChanged_[cell] = false;
  const int row = cell / kTextColumns, column = cell % kTextColumns;
  const unsigned char c = text_[row][column];
  const std::uint8_t colour = cellColour_[cell];
  if (drawnGlyph_[cell] == GlyphKey(c, colour)) return;
  drawnGlyph_[cell] = GlyphKey(c, colour);
  // The eight pixels of every possible glyph row in the usual white, made once.
  static const auto kRowPixels = [] {
    std::array<std::array<std::uint8_t, kCellWidth>, 256> rows{};
    for (int bits = 0; bits < 256; ++bits) {
      for (int x = 0; x < kCellWidth; ++x) {
        rows[bits][x] = (bits & (0x80 >> x)) != 0 ? kGraphicsTextForeground : kTextBackground;
      }
    }
    return rows;
  }();
  const Glyph& glyph = GlyphOf(c);
  const int left = column * kCellWidth;
  const int top = row * kCellHeight;
  for (int y = 0; y < kCellHeight; ++y) {
    std::uint8_t* pixel = &frame_[static_cast<std::size_t>(top + y) * kScreenWidth + left];
    if (colour == kGraphicsTextForeground) {
      std::memcpy(pixel, kRowPixels[glyph[y]].data(), kCellWidth);
      continue;
    }
    for (int x = 0; x < kCellWidth; ++x) {
      pixel[x] = (glyph[y] & (0x80 >> x)) != 0 ? colour : kTextBackground;
    }
  }
}

// ---- Graphics screen

void Machine::ShowGraphicsScreen() {
  mode_ = ScreenMode::Graphics;
  pictureFinished_ = false;
  windowSet_ = false;
  windowX1_ = 0;
  windowY1_ = 0;
  windowX2_ = kScreenWidth - 1;
  windowY2_ = kScreenHeight - 1;
  readingLine_ = false;
  keepKeysWhileDrawing_ = false;
  progress_ = 0.0;
  textColour_ = kGraphicsTextForeground;
  cellColour_.fill(kGraphicsTextForeground);
  ClearScreen();
}

void Machine::ShowTextScreen() {
  mode_ = ScreenMode::Text;
  pictureFinished_ = false;
  std::fill(frame_.begin(), frame_.end(), 0);
  readingLine_ = false;
  keepKeysWhileDrawing_ = false;
  progress_.reset();
  ClearScreen();
}

void Machine::SetWindow(float x1, float y1, float x2, float y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    Fatal(kIllegalFunctionCall);
  }
  if (x1 == x2 || y1 == y2) Fatal(kIllegalFunctionCall);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  windowX1_ = x1;
  windowY1_ = y1;
  windowX2_ = x2;
  windowY2_ = y2;
  windowSet_ = true;
}

double Machine::PixelX(double x) const {
  if (!windowSet_) return x;
  return (x - windowX1_) * (kScreenWidth - 1) / (windowX2_ - windowX1_);
}

double Machine::PixelY(double y) const {
  if (!windowSet_) return y;
  return (windowY2_ - y) * (kScreenHeight - 1) / (windowY2_ - windowY1_);
}

void Machine::SetPixel(long long x, long long y, std::uint8_t colour) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  // A glyph printed before the pixel must be under it, and is no longer the cell's alone.
  const int cell =
      static_cast<int>(y / kCellHeight) * kTextColumns + static_cast<int>(x / kCellWidth);
  if (cellChanged_[cell]) DrawCellNow(cell);
  // A glyph's cell, once a pixel is set in it, no longer shows its text alone.
  if (drawnGlyph_[cell] != kNoGlyph) {
    drawnGlyph_[cell] = kNoGlyph;
    ++textRevision_;
  }
  frame_[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] = colour;
}

void Machine::Line(float x1, float y1, float x2, float y2, int colour) {
  double ax = PixelX(x1), ay = PixelY(y1), bx = PixelX(x2), by = PixelY(y2);
  if (std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) && std::isfinite(by) &&
      ClipToScreen(ax, ay, bx, by)) {
    const std::uint8_t index = PaletteIndex(colour);
    long long x = NearestPixel(ax), y = NearestPixel(ay);
    const long long endX = NearestPixel(bx), endY = NearestPixel(by);
    const long long dx = std::llabs(endX - x), dy = -std::llabs(endY - y);
    const long long stepX = x < endX ? 1 : -1, stepY = y < endY ? 1 : -1;
    long long error = dx + dy;
    for (;;) {
      SetPixel(x, y, index);
      if (x == endX && y == endY) break;
      const long long twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        x += stepX;
      }
      if (twice <= dx) {
        error += dx;
        y += stepY;
      }
    }
  }
  Changed();
}

void Machine::SetPoint(float x, float y, int colour) {
  const double px = PixelX(x), py = PixelY(y);
  if (std::isfinite(px) && std::isfinite(py) && px >= -0.5 && px < kScreenWidth - 0.5 &&
      py >= -0.5 && py < kScreenHeight - 0.5) {
    SetPixel(NearestPixel(px), NearestPixel(py), PaletteIndex(colour));
  }
  Changed();
}

std::optional<Machine::Pixel> Machine::PixelOf(float x, float y) const {
  const double px = PixelX(x), py = PixelY(y);
  if (!(std::isfinite(px) && std::isfinite(py) && px >= -0.5 && px < kScreenWidth - 0.5 &&
        py >= -0.5 && py < kScreenHeight - 0.5)) {
    return std::nullopt;
  }
  return Pixel{static_cast<int>(NearestPixel(px)), static_cast<int>(NearestPixel(py))};
}

void Machine::Ring(float x, float y, int radius, int colour) {
  const double px = PixelX(x), py = PixelY(y);
  // Far off the screen a ring cannot reach it (and the centre would not fit a long long).
  if (!(std::isfinite(px) && std::isfinite(py) && std::fabs(px) < 1e6 && std::fabs(py) < 1e6)) {
    Changed();
    return;
  }
  const long long cx = NearestPixel(px), cy = NearestPixel(py);
  const std::uint8_t index = PaletteIndex(colour);
  // The midpoint circle: one octant from the top, mirrored into the other seven.
  long long dx = radius, dy = 0, error = 1 - radius;
  while (dx >= dy) {
    for (const auto& [ox, oy] : {std::pair{dx, dy},
                                 {dy, dx},
                                 {-dy, dx},
                                 {-dx, dy},
                                 {-dx, -dy},
                                 {-dy, -dx},
                                 {dy, -dx},
                                 {dx, -dy}}) {
      SetPixel(cx + ox, cy + oy, index);
    }
    ++dy;
    if (error < 0) {
      error += 2 * dy + 1;
    } else {
      --dx;
      error += 2 * (dy - dx) + 1;
    }
  }
  Changed();
}

void Machine::Cross(float x, float y, int arm, int colour) {
  const double px = PixelX(x), py = PixelY(y);
  if (!(std::isfinite(px) && std::isfinite(py) && std::fabs(px) < 1e6 && std::fabs(py) < 1e6)) {
    Changed();
    return;
  }
  const long long cx = NearestPixel(px), cy = NearestPixel(py);
  const std::uint8_t index = PaletteIndex(colour);
  for (long long d = -arm; d <= arm; ++d) {
    SetPixel(cx + d, cy, index);
    SetPixel(cx, cy + d, index);
  }
  Changed();
}

// ---- Refresh point

void Machine::Refresh(double shareDone) {
  progress_ = shareDone >= 0 ? std::min(shareDone, 1.0) : 0.0;  // NaN too
  Changed();
}

// ---- Ending

void Machine::End() {
  throw ProgramEnd{kExitNormal, {}};
}

void Machine::Stop() {
  EndWithMessage("STOP - Program terminated", "STOP - Program terminated");
}

void Machine::Fatal(std::string_view message) {
  EndWithMessage(message, message);
}

void Machine::Fatal(std::string_view message, std::string_view explanation) {
  std::string report(message);
  report += ": ";
  report += explanation;
  EndWithMessage(message, report);
}

std::vector<std::string_view> WrapAtBlanks(std::string_view text, std::size_t width) {
  std::vector<std::string_view> rows;
  for (;;) {
    if (text.size() <= width) {
      rows.push_back(text);
      return rows;
    }
    // The last blank that leaves at most `width` characters before it; a word longer
    // than a row is cut where the row ends.
    const std::size_t blank = text.substr(0, width + 1).rfind(' ');
    const std::size_t end = blank == std::string_view::npos || blank == 0 ? width : blank;
    rows.push_back(text.substr(0, end));
    text.remove_prefix(end);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
}

void Machine::FatalAfter(std::string_view preface, std::string_view message) {
  EndWithMessage(message, std::string(preface) + std::string(message));
}

void Machine::EndWithMessage(std::string_view message, std::string_view report) {
  readingLine_ = false;
  keyWait_.reset();
  if (LogicalColumn() > 1) EndLine();
  // The message is UTF-8 (it may quote a file): each character as the code page has it,
  // '?' where it has none.
  std::string shown;
  ForEachCleanCodePoint(message, [&shown](char32_t c) {
    shown += static_cast<char>(UnicodeToCp437(c).value_or(static_cast<unsigned char>('?')));
  });
  for (const std::string_view row : WrapAtBlanks(shown, kTextColumns)) {
    PutCharacters(row);
    EndLine();
  }
  Changed();
  throw ProgramEnd{kExitFatal, std::string(report)};
}

}  // namespace orbigon::platform
