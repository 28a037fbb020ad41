// The graphics screen of the virtual PC: 640 x 480 pixels of the sixteen-colour palette, a
// coordinate window onto them, the drawing primitives, and the glyphs of the text printed
// on it (an 80 x 30 grid of 8 x 16 cells).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/host.hpp"

namespace orbigon::platform {

class Machine;

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kTextColumns = kScreenWidth / kCellWidth;
inline constexpr int kGraphicsRows = kScreenHeight / kCellHeight;  // rows of its text grid
// Palette indices of the text: white on black on the graphics screen.
inline constexpr std::uint8_t kTextBackground = 0;
inline constexpr std::uint8_t kGraphicsTextForeground = 15;

// Memory for a buffer made at its size and zero at first: calloc's, whose large blocks are
// pages the system gives zeroed, so that none of them is written (or even mapped) before
// it is drawn on. An element made without a value is left as calloc made it; the buffer
// must not shrink and grow again.
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}  // NOLINT: converts as allocators do
  T* allocate(std::size_t n) {
    void* memory = std::calloc(n, sizeof(T));
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, std::size_t) noexcept { std::free(memory); }
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Arguments>
  void construct(U* at, Arguments&&... arguments) {
    ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
  }
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

// Palette indices 0..15, row-major, kScreenWidth x kScreenHeight.
using FrameBuffer = std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>>;

// The palette index a colour is drawn in: the low 8 bits, anything above the palette drawn
// in its last entry.
inline std::uint8_t PaletteIndex(int colour) {
  return static_cast<std::uint8_t>(std::min(colour & 0xFF, 15));
}

// Owned by the machine, which clears it when the graphics screen opens. Every drawing call
// tells the host that the screen changed; most points tell it together, now and then (see
// SetPointPixel).
class Raster {
 public:
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;

  // World coordinates (x1, y1)-(x2, y2) onto the whole screen, y upward; each pair is
  // ordered; equal ends are a fatal error. Until it is set, world coordinates are pixels.
  void SetWindow(float x1, float y1, float x2, float y2);
  // Colours are drawn as PaletteIndex has them. What falls outside the window is not drawn.
  void Line(float x1, float y1, float x2, float y2, int colour);
  // Points tell the host together, now and then (see SetPointPixel): at least once in this
  // many.
  static constexpr int kPointsPerTelling = 256;
  void SetPoint(float x, float y, int colour) {
    // The pixel coordinates times the window's scale instead of divided by its span. That
    // product lies within 4 units in the last place of the quotient (each of the four
    // roundings is half a unit), so within 3e-13 of it on the screen and a little beyond; a
    // point plus a half more than 1e-9 from a whole number rounds to the pixel the quotient
    // rounds to, and is on the screen just when the quotient is. Points nearer a pixel's
    // edge, just off the screen, not finite or without a window take the quotient itself.
    if (windowSet_) {
      const double tx = (x - windowX1_) * scaleX_ + 0.5;
      const double ty = (windowY2_ - y) * scaleY_ + 0.5;
      if (tx >= 0 && tx < kScreenWidth && ty >= 0 && ty < kScreenHeight) {
        // Truncation is the floor of a number not below zero.
        const auto column = static_cast<int>(tx), row = static_cast<int>(ty);
        const double fx = tx - column, fy = ty - row;
        if (fx > kPixelEdge && fx < 1 - kPixelEdge && fy > kPixelEdge && fy < 1 - kPixelEdge) {
          SetPointPixel(column, row, PaletteIndex(colour));
          return;
        }
      } else if (tx < -1 || tx > kScreenWidth + 1 || ty < -1 || ty > kScreenHeight + 1) {
        CountPoint();  // far off the screen, however the quotient is rounded
        return;
      }
    }
    SetPointByQuotient(x, y, colour);
  }
  // A ring of `radius` pixels (midpoint circle) about the pixel that SetPoint would set for
  // (x, y); what falls outside the screen is not drawn.
  void Ring(float x, float y, int radius, int colour);
  // An upright cross about the pixel that SetPoint would set for (x, y), each arm `arm`
  // pixels long (2 arm + 1 pixels across); what falls outside the screen is not drawn.
  void Cross(float x, float y, int arm, int colour);
  // The pixel (column, row) that SetPoint would set for (x, y), if it is on the screen.
  struct Pixel {
    int x, y;
  };
  std::optional<Pixel> PixelOf(float x, float y) const {
    const double px = PixelX(x), py = PixelY(y);
    if (!(std::isfinite(px) && std::isfinite(py) && px >= -0.5 && px < kScreenWidth - 0.5 &&
          py >= -0.5 && py < kScreenHeight - 0.5)) {
      return std::nullopt;
    }
    return Pixel{static_cast<int>(NearestPixel(px)), static_cast<int>(NearestPixel(py))};
  }

  // The pixels. Text printed on the graphics screen reaches them here, when they are looked
  // at, so a cell printed over and over between two looks is drawn at most once.
  const FrameBuffer& frame() const {
    SettleText();
    DrawChangedCells();
    return frame_;
  }
  // Sets the pixel (column, row) itself, 0-based, in palette index `colour` (0 to 15), as
  // the drawing operations set each of theirs; off the screen nothing is drawn.
  void SetScreenPixel(int column, int row, std::uint8_t colour) {
    SetPixel(column, row, std::min<std::uint8_t>(colour, 15));
    Changed();
  }

  // ---- Drawing beneath what came later. While RecordPixels(&pixels), drawing (points,
  // lines, rings, crosses) sets no pixel and adds the index (row * kScreenWidth + column)
  // of each one it would set to `pixels`; RecordPixels(nullptr) ends that. After
  // NoteOverdrawing(watched), each of the `watched` pixels that is drawn on, or lies in a
  // text cell printed on (a glyph covers its cell, even where it shows the character that
  // was there), is noted. While DrawUnder(true), drawing sets only watched pixels not
  // noted and notes nothing, so that what is drawn then, over watched pixels only, looks
  // as if it had been drawn before everything noted. A clear of the pixels or a scroll of
  // the text spoils the notes (overdrawingNoted() false); EndOverdrawing() forgets them.
  void RecordPixels(std::vector<std::uint32_t>* pixels);
  void NoteOverdrawing(std::span<const std::uint32_t> watched);
  bool overdrawingNoted() const { return overdraw_ == Overdraw::Noting && !overdrawSpoiled_; }
  void DrawUnder(bool under);
  void EndOverdrawing();

 private:
  friend class Machine;
  friend class TextScreen;

  static constexpr int kCells = kTextColumns * kGraphicsRows;
  static constexpr std::uint16_t kNoGlyph = 0xFFFF;  // the pixels are not a glyph's alone
  // A cell's flags: its glyph is to be drawn when looked at; text put off until the screen
  // is looked at may be printed on it (TextScreen::Defer).
  static constexpr std::uint8_t kGlyphChanged = 1;
  static constexpr std::uint8_t kDeferredText = 2;
  // What a cell's pixels show: its character in its colour.
  static constexpr std::uint16_t GlyphKey(unsigned char c, std::uint8_t colour) {
    return static_cast<std::uint16_t>(c | (colour << 8));
  }

  Raster(Machine& machine, Host& host);

  // The graphics screen opens: no pixels, no window, every cell a white blank.
  void Open();
  // All pixels black (0); no cell's glyph is on them.
  void ClearPixels();

  // ---- The text grid's glyphs, for the text screen printed on the graphics screen.
  // Cell `cell` (row-major) is to show `c` in `colour`; its glyph is drawn when the pixels
  // are next looked at, unless they show it already.
  void SetCellGlyph(int cell, unsigned char c, std::uint8_t colour) {
    if (overdraw_ == Overdraw::Noting) overdrawnCell_[cell] = true;
    const std::uint16_t key = GlyphKey(c, colour);
    cellGlyph_[cell] = key;
    // A cell already marked is looked at when drawn; one whose pixels show it stays.
    if ((cellFlags_[cell] & kGlyphChanged) == 0 && drawnGlyph_[cell] != key) {
      cellFlags_[cell] |= kGlyphChanged;
      changedCells_.push_back(static_cast<std::uint16_t>(cell));
    }
  }
  // Every cell blank, in the colour it has.
  void BlankCellGlyphs();
  // Whether the cell's pixels show `c` in `colour`, or will when next looked at (a marked
  // cell is drawn from its glyph key; otherwise its pixels must be the glyph's).
  bool ShowsGlyph(int cell, unsigned char c, std::uint8_t colour) const {
    const std::uint16_t key = GlyphKey(c, colour);
    return cellGlyph_[cell] == key &&
           ((cellFlags_[cell] & kGlyphChanged) != 0 || drawnGlyph_[cell] == key);
  }
  // The first `rows` rows of cells and their pixels move up one row; the last of them is
  // blank, white on black.
  void ScrollTextUp(int rows);
  void DrawChangedCells() const;
  void DrawCellNow(int cell) const;  // the cell's glyph, if its pixels do not show it yet
  void ForgetDrawnGlyphs();          // after the frame was cleared or moved under the text
  // The cells of the first `rows` rows and `columns` columns are (`on`) or are no longer
  // where the text screen's deferred text may be printed.
  void MarkDeferredText(int rows, int columns, bool on);
  // The text screen's deferred text printed, if there is one: before the pixels are read or
  // changed where it would show.
  void SettleText() const;
  // A pixel is to be set in a flagged cell: the text deferred over it printed first, then
  // its glyph drawn, so that the pixel goes over both.
  void LookAtCell(int cell);

  // SetPoint by the window's mapping as a quotient, for the points the product may not
  // place.
  void SetPointByQuotient(float x, float y, int colour);
  // A point whose pixel coordinate lies nearer than this to a whole number takes its pixel
  // from the quotient of the window's mapping instead of the product by its scale.
  static constexpr double kPixelEdge = 1e-9;

  // World coordinates to unrounded pixel coordinates, and the pixel they round to.
  double PixelX(double x) const {
    if (!windowSet_) return x;
    return (x - windowX1_) * (kScreenWidth - 1) / (windowX2_ - windowX1_);
  }
  double PixelY(double y) const {
    if (!windowSet_) return y;
    return (windowY2_ - y) * (kScreenHeight - 1) / (windowY2_ - windowY1_);
  }
  static long long NearestPixel(double v) { return static_cast<long long>(std::floor(v + 0.5)); }
  // The nearest pixel to (x, y), on the screen or off it, unless it is too far off for any
  // figure about it to reach the screen.
  struct Centre {
    long long x, y;
  };
  std::optional<Centre> CentreOf(float x, float y) const;
  void SetPixel(long long x, long long y, std::uint8_t colour) {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
    // A glyph printed before the pixel must be under it, and is no longer the cell's alone.
    const int cell =
        static_cast<int>(y / kCellHeight) * kTextColumns + static_cast<int>(x / kCellWidth);
    const std::size_t index =
        static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x);
    if (overdraw_ != Overdraw::Off) [[unlikely]] {
      if (overdraw_ == Overdraw::Noting) {
        if (watchedCell_[cell]) overdrawnPixel_[index / 64] |= std::uint64_t{1} << (index % 64);
      } else if (!OverdrawAllows(index, cell)) {
        return;
      }
    }
    if (cellFlags_[cell] != 0) [[unlikely]] {
      LookAtCell(cell);
    }
    // A glyph's cell, once a pixel is set in it, no longer shows its text alone.
    if (drawnGlyph_[cell] != kNoGlyph) {
      drawnGlyph_[cell] = kNoGlyph;
      ++glyphRevision_;
    }
    frame_[index] = colour;
  }
  // Whether SetPixel may set pixel `index` of `cell` while pixels are recorded or drawn
  // under.
  bool OverdrawAllows(std::size_t index, int cell);
  // SetPixel for a point on the screen. A point that only sets its pixel, in a cell where
  // no glyph waits to be drawn or shows and while nothing is recorded or drawn beneath, is
  // counted (CountPoint) instead of told, without reading what the pixel was: the host
  // hears of it within kPointsPerTelling points, or at the next drawing call, refresh point
  // or wait (TellCountedPoints), whichever is first. Any other point tells the host at once,
  // unless it changed nothing (a pixel that has the colour already, no overdrawing noted in
  // its cell).
  void SetPointPixel(long long x, long long y, std::uint8_t colour) {
    const int cell =
        static_cast<int>(y / kCellHeight) * kTextColumns + static_cast<int>(x / kCellWidth);
    std::uint8_t& pixel =
        frame_[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
    if (overdraw_ == Overdraw::Off && cellFlags_[cell] == 0 && drawnGlyph_[cell] == kNoGlyph)
        [[likely]] {
      pixel = colour;
      CountPoint();
      return;
    }
    if (pixel == colour && overdraw_ == Overdraw::Noting && !watchedCell_[cell] &&
        cellFlags_[cell] == 0 && drawnGlyph_[cell] == kNoGlyph) {
      CountPoint();
      return;
    }
    SetPixel(x, y, colour);
    Changed();
  }
  // A point that told the host nothing yet. The host is told of one in a few hundred all
  // the same: a program that draws nothing new for a long time is still looked after (a
  // window's close, a stop signal), and what the points drew is shown soon.
  void CountPoint() {
    if (++pointsUntold_ < kPointsPerTelling) return;
    Changed();
  }
  // The host told of the points counted since it last was, if there are any; before a
  // wait, which shows the screen as it is.
  void TellCountedPoints() {
    if (pointsUntold_ > 0) Changed();
  }
  // The host was told otherwise (a refresh point): the points so far with it.
  void PointsTold() { pointsUntold_ = 0; }
  void Changed() {
    PointsTold();
    host_.ScreenChanged(machine_);
  }

  Machine& machine_;
  Host& host_;
  mutable FrameBuffer frame_;
  // Per cell: the character and colour (a glyph key) it is to show, and the glyph key its
  // pixels do show, or kNoGlyph.
  std::array<std::uint16_t, kCells> cellGlyph_{};
  mutable std::array<std::uint16_t, kCells> drawnGlyph_{};
  // Cells printed on since the last drawing, each once (kept so by kGlyphChanged), and the
  // cells' flags.
  mutable std::vector<std::uint16_t> changedCells_;
  mutable std::array<std::uint8_t, kCells> cellFlags_{};
  // Window mapping: pixel = (world - origin) * scale, y flipped.
  double windowX1_ = 0, windowY1_ = 0, windowX2_ = kScreenWidth - 1, windowY2_ = kScreenHeight - 1;
  double scaleX_ = 1, scaleY_ = 1;  // pixels per world unit, while the window is set
  int pointsUntold_ = 0;            // points counted since the host was told
  bool windowSet_ = false;
  // Counts the times a glyph's pixels stopped showing it alone (drawn over, cleared, moved).
  std::uint64_t glyphRevision_ = 0;
  // What RecordPixels and NoteOverdrawing keep: the pixels recorded, and per pixel
  // (row-major bits) and per cell whether it is watched and whether it was drawn or
  // printed on since.
  enum class Overdraw : std::uint8_t { Off, Recording, Noting, Under };
  Overdraw overdraw_ = Overdraw::Off;
  bool overdrawSpoiled_ = false;
  std::vector<std::uint32_t>* recordedPixels_ = nullptr;
  std::vector<std::uint64_t> watchedPixel_;
  std::vector<std::uint64_t> overdrawnPixel_;
  std::array<bool, kCells> watchedCell_{};
  std::array<bool, kCells> overdrawnCell_{};
};

}  // namespace orbigon::platform
