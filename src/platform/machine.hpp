// The virtual PC the program believes it runs on: an 80 x 25 text screen, a 640 x 480
// sixteen-colour graphics screen with an 80 x 30 text grid, a keyboard, sequential text
// files, and the ways a program ends. A front end (Host) shows it and feeds it keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/answer_line.hpp"
#include "platform/host.hpp"
#include "platform/output_file.hpp"
#include "platform/program_end.hpp"

namespace orbigon::platform {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;      // rows of the text screen
inline constexpr int kGraphicsRows = 30;  // rows of the graphics screen's text grid
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
// Palette indices of the text: light grey on black on the text screen, white on black in
// the graphics screen's text grid.
inline constexpr std::uint8_t kTextBackground = 0;
inline constexpr std::uint8_t kTextScreenForeground = 7;
inline constexpr std::uint8_t kGraphicsTextForeground = 15;

enum class ScreenMode { Text, Graphics };

// What a key wait is for, so that a front end can say so beside the screen (in a window's
// title); the screens are the same whatever it is.
enum class KeyWait {
  AnyKey,    // any key goes on
  NextStep,  // the single-step wait: "X" stops, any other key draws the next step
  Picture,   // the finished picture: any key goes on, a drag or the wheel turns it
};

// Characters are code page 437 bytes.
using TextGrid = std::array<std::array<unsigned char, kTextColumns>, kGraphicsRows>;
// Palette indices 0..15, row-major, kScreenWidth x kScreenHeight.
using FrameBuffer = std::vector<std::uint8_t>;

// `text` in rows of at most `width` characters, broken at blanks (which are dropped), a
// word longer than a row cut where the row ends. An empty text is one empty row.
std::vector<std::string_view> WrapAtBlanks(std::string_view text, std::size_t width);

class Machine {
 public:
  explicit Machine(Host& host);

  // ---- Text output, on whichever screen is shown. Rows and columns count from 1.
  void ClearScreen();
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
  // The colour (0 to 15, as Line takes it) of the text printed from now on on the
  // graphics screen; white again whenever the graphics screen opens.
  void SetTextColour(int colour);
  // Whether the cells from `row`, `column` on (all on that row) hold `text` and, on the
  // graphics screen, their pixels show it in the current text colour or will when next
  // looked at: printing it there again would change nothing on the screen.
  bool Shows(int row, int column, std::string_view text) const;
  // A number that changes whenever an answer of Shows may change: text printed, the text
  // colour set, a pixel set in a cell that showed a glyph, the screen cleared, scrolled or
  // switched. While it stays the same, every cell shows what it showed (the cursor may move).
  std::uint64_t textRevision() const { return textRevision_; }

  // ---- Keyboard.
  // The empty text when no key is waiting, else one character, or NUL + scan code.
  std::string InKey();
  // Blocks until a key arrives and returns it; tells the host that a wait begins.
  std::string WaitKey(KeyWait purpose = KeyWait::AnyKey);
  // Whether keys typed while the graphics screen is drawn are for the program's next key
  // wait (a run that waits after every step) rather than dropped; until the screen is
  // switched again.
  void KeepKeysWhileDrawing(bool keep) { keepKeysWhileDrawing_ = keep; }
  // The finished picture's wait (KeyWait::Picture): blocks until a key or a gesture
  // arrives and returns it. Each call is a wait of its own, told to the host when it begins.
  Input WaitInput();
  // Prints "? ", reads a typed line, ends it, and parses it into items of the given
  // kinds; a line that does not fit them prints "Redo from start" and is read again.
  std::vector<AnswerItem> InputLine(std::span<const ItemKind> kinds);
  double InputNumber();                   // one real item
  std::array<double, 3> InputNumbers3();  // three real items
  std::string InputText();                // one text item
  // Types `keys` (one byte a key) for the user: they are taken before any key of the
  // host, by the next key waits and answer lines, and echoed as typed keys are. An answer
  // line read from them begins its wait (Host::WaitBegins) when their Enter comes, with
  // the answer on the screen; a key wait begins as always.
  void TypeAhead(std::string_view keys);
  bool typingAhead() const { return typedNext_ < typedKeys_.size(); }

  // ---- Graphics screen.
  void ShowGraphicsScreen();  // switches to the graphics screen, which starts empty
  void ShowTextScreen();      // back to the (cleared) text screen
  // World coordinates (x1, y1)-(x2, y2) onto the whole screen, y upward; each pair is
  // ordered; equal ends are a fatal error.
  void SetWindow(float x1, float y1, float x2, float y2);
  // Colours above 15 (taken from the low 8 bits) are drawn as 15. What falls outside
  // the window is not drawn.
  void Line(float x1, float y1, float x2, float y2, int colour);
  void SetPoint(float x, float y, int colour);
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
  std::optional<Pixel> PixelOf(float x, float y) const;

  // The picture is finished: the next wait is its last. A front end that writes the
  // finished picture does so when that wait begins. Cleared with the graphics screen.
  void MarkPictureFinished() { pictureFinished_ = true; }
  bool pictureFinished() const { return pictureFinished_; }

  // ---- The display loop's refresh point, with the share of its run done (0 to 1): the
  // host may show the screen and the progress, and look at its events (a window close, a
  // stop signal), even when nothing was drawn.
  void Refresh(double shareDone);
  // A notice beside the screen (standard error); the program goes on.
  void Notice(std::string_view message) { host_.Notice(message); }

  // ---- Ending. All three throw ProgramEnd; the front end's run tells the host.
  [[noreturn]] void End();                            // no message, status 0
  [[noreturn]] void Stop();                           // "STOP ..." notice, status 1
  [[noreturn]] void Fatal(std::string_view message);  // message line, status 1
  // The same message on the screen; standard error says more: "MESSAGE: EXPLANATION".
  [[noreturn]] void Fatal(std::string_view message, std::string_view explanation);
  // The same message on the screen; standard error: "PREFACE" + "MESSAGE".
  [[noreturn]] void FatalAfter(std::string_view preface, std::string_view message);

  // The run's inputs and outputs, checked against each other (platform/output_file.hpp): a
  // file this run replaces is never read, and a file it reads is never replaced.
  RunFiles& runFiles() { return *files_; }
  const RunFiles& runFiles() const { return *files_; }
  // The run's inputs and outputs are kept in `files` (which must outlive the machine), so
  // that what the front end writes (snapshots) is checked with them; else in its own.
  void ShareRunFiles(RunFiles& files) { files_ = &files; }

  // ---- What a front end shows.
  ScreenMode mode() const { return mode_; }
  int rows() const { return mode_ == ScreenMode::Text ? kTextRows : kGraphicsRows; }
  const TextGrid& text() const { return text_; }
  // Graphics screen only. Text printed on it reaches the pixels here, when they are looked
  // at, so a cell printed over and over between two looks is drawn at most once.
  const FrameBuffer& frame() const {
    DrawChangedCells();
    return frame_;
  }
  int cursorRow() const { return cursorRow_; }
  // 1..80. After a character in column 80 the cursor stays there and wrapPending() is
  // true: the wrap to the next row is deferred until the next character is printed.
  int cursorColumn() const { return cursorColumn_; }
  bool wrapPending() const { return wrapPending_; }
  bool readingLine() const { return readingLine_; }  // show a cursor while true
  // The key wait in progress, if one is, and what it is for.
  std::optional<KeyWait> keyWait() const { return keyWait_; }
  // Whether a key typed on a keyboard now is for the program: in the dialogue (where every
  // pause is a wait for input), at a key wait, while an answer line is read, and while a
  // run that waits after every step draws. Not while a run draws straight through: a key
  // typed then would end the wait for the finished picture unseen, so a front end drops it.
  bool keysWanted() const {
    return mode_ == ScreenMode::Text || keyWait_ || readingLine_ || keepKeysWhileDrawing_;
  }
  // The share of the picture's run done, as its last refresh point said: 0 when the
  // graphics screen opens, none on the text screen.
  std::optional<double> progress() const { return progress_; }

 private:
  // Implementation detail left to platform/*.cpp.
  void PutCharacter(unsigned char c);
  void PutCharacters(std::string_view text);
  void EndLine();
  void ScrollUp();
  // Sets text cells of one row (0-based) and, on the graphics screen, marks those whose
  // pixels do not show their new character for drawing.
  void SetCells(int rowIndex, int columnIndex, std::string_view characters);
  void SetCell(int rowIndex, int columnIndex, unsigned char c);
  void DrawChangedCells() const;
  void DrawCellNow(int cell) const;  // the cell's glyph, if its pixels do not show it yet
  void ForgetDrawnGlyphs();          // after the frame was cleared or moved under the text
  std::string ReadTypedLine();
  void EraseTypedCharacter();
  void BlankText();
  int LogicalColumn() const { return cursorColumn_ + (wrapPending_ ? 1 : 0); }
  void Changed() { host_.ScreenChanged(*this); }
  // The next key; with `wait`, never empty.
  std::optional<std::string> NextKey(bool wait);
  void BeginTypedLineWait();
  // World coordinates to unrounded pixel coordinates.
  double PixelX(double x) const;
  double PixelY(double y) const;
  void SetPixel(long long x, long long y, std::uint8_t colour);
  // `message` on the screen, `report` in the ProgramEnd (for standard error).
  [[noreturn]] void EndWithMessage(std::string_view message, std::string_view report);

  Host& host_;
  ScreenMode mode_ = ScreenMode::Text;
  TextGrid text_{};
  // The frame and what of the text has reached it, brought up to date by frame().
  static constexpr int kCells = kTextColumns * kGraphicsRows;
  static constexpr std::uint16_t kNoGlyph = 0xFFFF;  // the pixels are not a glyph's alone
  mutable FrameBuffer frame_;
  // Per cell (row-major): the character and colour (GlyphKey) whose glyph its pixels
  // show, or kNoGlyph.
  mutable std::array<std::uint16_t, kCells> drawnGlyph_{};
  // Per cell: the colour its character was printed in (graphics screen).
  std::array<std::uint8_t, kCells> cellColour_{};
  std::uint8_t textColour_ = kGraphicsTextForeground;
  // Cells printed on since the last drawing, each once, and the flags that keep them so.
  mutable std::vector<std::uint16_t> changedCells_;
  mutable std::array<bool, kCells> cellChanged_{};
  std::uint64_t textRevision_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool wrapPending_ = false;
  bool readingLine_ = false;
  std::optional<KeyWait> keyWait_;
  std::string typedKeys_;  // TypeAhead's keys; those before typedNext_ are taken
  std::size_t typedNext_ = 0;
  bool typedLineWait_ = false;  // an answer line read from typed keys has not begun its wait
  bool pictureFinished_ = false;
  bool keepKeysWhileDrawing_ = false;
  std::optional<double> progress_;
  // Window mapping: pixel = (world - origin) * scale, y flipped.
  double windowX1_ = 0, windowY1_ = 0, windowX2_ = kScreenWidth - 1, windowY2_ = kScreenHeight - 1;
  bool windowSet_ = false;
  RunFiles ownFiles_;
  RunFiles* files_ = &ownFiles_;
};

}  // namespace orbigon::platform
