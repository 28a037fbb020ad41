// The graphics screen: its coordinate window, lines, points, rings and crosses, and the
// glyphs of the text printed on it, drawn when the pixels are looked at.
#include "platform/raster.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/font.hpp"
#include "platform/host.hpp"
#include "platform/machine.hpp"

namespace orbigon::platform {
namespace {

constexpr char kIllegalFunctionCall[] = "Illegal function call";

constexpr std::uint16_t kWhiteBlank = ' ' | (kGraphicsTextForeground << 8);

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

Raster::Raster(Machine& machine, Host& host)
    : machine_(machine),
      host_(host),
      frame_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight) {
  changedCells_.reserve(kCells);
  cellGlyph_.fill(kWhiteBlank);
  ForgetDrawnGlyphs();
}

void Raster::Open() {
  SettleText();
  windowSet_ = false;
  windowX1_ = 0;
  windowY1_ = 0;
  windowX2_ = kScreenWidth - 1;
  windowY2_ = kScreenHeight - 1;
  cellGlyph_.fill(kWhiteBlank);
  ClearPixels();
}

void Raster::ClearPixels() {
  SettleText();
  if (overdraw_ != Overdraw::Off) overdrawSpoiled_ = true;
  std::fill(frame_.begin(), frame_.end(), 0);
  ForgetDrawnGlyphs();
}

// ---- Drawing beneath what came later

bool Raster::OverdrawAllows(std::size_t index, int cell) {
  const std::uint64_t bit = std::uint64_t{1} << (index % 64);
  switch (overdraw_) {
    case Overdraw::Off:
      return true;
    case Overdraw::Recording:
      recordedPixels_->push_back(static_cast<std::uint32_t>(index));
      return false;
    case Overdraw::Noting:
      if (watchedCell_[cell]) overdrawnPixel_[index / 64] |= bit;
      return true;
    case Overdraw::Under:
      return (watchedPixel_[index / 64] & bit) != 0 && (overdrawnPixel_[index / 64] & bit) == 0 &&
             !overdrawnCell_[cell];
  }
  return true;
}

void Raster::RecordPixels(std::vector<std::uint32_t>* pixels) {
  SettleText();
  EndOverdrawing();
  recordedPixels_ = pixels;
  if (pixels != nullptr) overdraw_ = Overdraw::Recording;
}

void Raster::NoteOverdrawing(std::span<const std::uint32_t> watched) {
  SettleText();
  EndOverdrawing();
  overdraw_ = Overdraw::Noting;
  watchedPixel_.assign(frame_.size() / 64, 0);
  overdrawnPixel_.assign(frame_.size() / 64, 0);
  for (const std::uint32_t index : watched) {
    if (index >= frame_.size()) continue;
    watchedPixel_[index / 64] |= std::uint64_t{1} << (index % 64);
    watchedCell_[(index / kScreenWidth / kCellHeight) * kTextColumns +
                 index % kScreenWidth / kCellWidth] = true;
  }
}

void Raster::DrawUnder(bool under) {
  SettleText();
  if (under && overdrawingNoted()) {
    overdraw_ = Overdraw::Under;
  } else if (overdraw_ == Overdraw::Under) {
    overdraw_ = Overdraw::Noting;
  }
}

void Raster::EndOverdrawing() {
  SettleText();
  overdraw_ = Overdraw::Off;
  overdrawSpoiled_ = false;
  recordedPixels_ = nullptr;
  watchedPixel_ = {};
  overdrawnPixel_ = {};
  watchedCell_.fill(false);
  overdrawnCell_.fill(false);
}

// ---- The text grid's glyphs

void Raster::BlankCellGlyphs() {
  for (std::uint16_t& key : cellGlyph_) key = static_cast<std::uint16_t>((key & 0xFF00) | ' ');
}

void Raster::ScrollTextUp(int rows) {
  SettleText();
  // The pixels move with the text, so the text printed so far must be on them first.
  DrawChangedCells();
  std::move(cellGlyph_.begin() + kTextColumns, cellGlyph_.begin() + rows * kTextColumns,
            cellGlyph_.begin());
  std::fill(cellGlyph_.begin() + (rows - 1) * kTextColumns,
            cellGlyph_.begin() + rows * kTextColumns, kWhiteBlank);
  if (overdraw_ != Overdraw::Off) overdrawSpoiled_ = true;
  const auto band = static_cast<std::ptrdiff_t>(kScreenWidth) * kCellHeight;
  std::move(frame_.begin() + band, frame_.end(), frame_.begin());
  std::fill(frame_.end() - band, frame_.end(), 0);
  ForgetDrawnGlyphs();
}

void Raster::DrawChangedCells() const {
  for (const std::uint16_t cell : changedCells_) {
    if ((cellFlags_[cell] & kGlyphChanged) != 0) DrawCellNow(cell);
  }
  changedCells_.clear();
}

void Raster::MarkDeferredText(int rows, int columns, bool on) {
  // Eight cells' flags at a time: a caption deferred again after each marker that settled
  // it marks its cells each time.
  constexpr std::uint64_t kEveryCell = 0x0101010101010101;
  const std::uint64_t set = on ? kEveryCell * kDeferredText : 0;
  const std::uint64_t keep = on ? ~std::uint64_t{0} : ~(kEveryCell * kDeferredText);
  for (int row = 0; row < rows; ++row) {
    std::uint8_t* flags = &cellFlags_[static_cast<std::size_t>(row * kTextColumns)];
    int column = 0;
    for (; column + 8 <= columns; column += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, flags + column, sizeof eight);
      eight = (eight & keep) | set;
      std::memcpy(flags + column, &eight, sizeof eight);
    }
    for (; column < columns; ++column) {
      flags[column] = static_cast<std::uint8_t>((flags[column] & keep) | set);
    }
  }
}

void Raster::SettleText() const {
  machine_.textScreen().Settle();
}

void Raster::LookAtCell(int cell) {
  if ((cellFlags_[cell] & kDeferredText) != 0) SettleText();
  if ((cellFlags_[cell] & kGlyphChanged) != 0) DrawCellNow(cell);
}

void Raster::ForgetDrawnGlyphs() {
  drawnGlyph_.fill(kNoGlyph);
  ++glyphRevision_;
  for (const std::uint16_t cell : changedCells_) cellFlags_[cell] &= ~kGlyphChanged;
  changedCells_.clear();
}

void Raster::DrawCellNow(int cell) const {
  cellFlags_[cell] &= ~kGlyphChanged;
  const std::uint16_t key = cellGlyph_[cell];
  if (drawnGlyph_[cell] == key) return;
  drawnGlyph_[cell] = key;
  const auto c = static_cast<unsigned char>(key & 0xFF);
  const auto colour = static_cast<std::uint8_t>(key >> 8);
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
  const int left = (cell % kTextColumns) * kCellWidth;
  const int top = (cell / kTextColumns) * kCellHeight;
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

// ---- Drawing

void Raster::SetWindow(float x1, float y1, float x2, float y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    machine_.Fatal(kIllegalFunctionCall);
  }
  if (x1 == x2 || y1 == y2) machine_.Fatal(kIllegalFunctionCall);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  windowX1_ = x1;
  windowY1_ = y1;
  windowX2_ = x2;
  windowY2_ = y2;
  windowSet_ = true;
  scaleX_ = (kScreenWidth - 1) / (windowX2_ - windowX1_);
  scaleY_ = (kScreenHeight - 1) / (windowY2_ - windowY1_);
}

void Raster::SetPointByQuotient(float x, float y, int colour) {
  const double px = PixelX(x), py = PixelY(y);
  if (std::isfinite(px) && std::isfinite(py) && px >= -0.5 && px < kScreenWidth - 0.5 &&
      py >= -0.5 && py < kScreenHeight - 0.5) {
    SetPointPixel(NearestPixel(px), NearestPixel(py), PaletteIndex(colour));
  } else {
    CountPoint();
  }
}

void Raster::Line(float x1, float y1, float x2, float y2, int colour) {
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

std::optional<Raster::Centre> Raster::CentreOf(float x, float y) const {
  const double px = PixelX(x), py = PixelY(y);
  // Far off the screen a figure cannot reach it (and the centre would not fit a long long).
  if (!(std::isfinite(px) && std::isfinite(py) && std::fabs(px) < 1e6 && std::fabs(py) < 1e6)) {
    return std::nullopt;
  }
  return Centre{NearestPixel(px), NearestPixel(py)};
}

void Raster::Ring(float x, float y, int radius, int colour) {
  if (const std::optional<Centre> centre = CentreOf(x, y)) {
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
        SetPixel(centre->x + ox, centre->y + oy, index);
      }
      ++dy;
      if (error < 0) {
        error += 2 * dy + 1;
      } else {
        --dx;
        error += 2 * (dy - dx) + 1;
      }
    }
  }
  Changed();
}

void Raster::Cross(float x, float y, int arm, int colour) {
  if (const std::optional<Centre> centre = CentreOf(x, y)) {
    const std::uint8_t index = PaletteIndex(colour);
    for (long long d = -arm; d <= arm; ++d) {
      SetPixel(centre->x + d, centre->y, index);
      SetPixel(centre->x, centre->y + d, index);
    }
  }
  Changed();
}

}  // namespace orbigon::platform
