// The virtual PC the program believes it runs on: its text (TextScreen: 80 x 25 on the text
// screen, 80 x 30 on the graphics screen), the graphics screen's 640 x 480 sixteen-colour
// pixels (Raster), a keyboard with its answer lines, the run's files, and the ways a
// program ends. A front end (Host) shows it and feeds it keys.
#pragma once

#include <array>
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
#include "platform/raster.hpp"
#include "platform/text_screen.hpp"

namespace orbigon::platform {

enum class ScreenMode { Text, Graphics };

// What a key wait is for, so that a front end can say so beside the screen (in a window's
// title); the screens are the same whatever it is.
enum class KeyWait {
  AnyKey,    // any key goes on
  NextStep,  // the single-step wait: "X" stops, any other key draws the next step
  Picture,   // the finished picture: any key goes on, a drag or the wheel turns it
};

class Machine {
 public:
  explicit Machine(Host& host);

  // The text, on whichever screen is shown, and the graphics screen's pixels.
  TextScreen& textScreen() { return text_; }
  const TextScreen& textScreen() const { return text_; }
  Raster& raster() { return raster_; }
  const Raster& raster() const { return raster_; }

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
  std::string ReadTypedLine();
  void Changed() { host_.ScreenChanged(*this); }
  // A wait begins: the host, told of every point drawn, shows the screen whole.
  void WaitBegins() {
    raster_.TellCountedPoints();
    host_.WaitBegins(*this);
  }
  // The next key; with `wait`, never empty.
  std::optional<std::string> NextKey(bool wait);
  void BeginTypedLineWait();
  // `message` on the screen, `report` in the ProgramEnd (for standard error).
  [[noreturn]] void EndWithMessage(std::string_view message, std::string_view report);

  Host& host_;
  ScreenMode mode_ = ScreenMode::Text;
  Raster raster_;
  TextScreen text_;
  bool readingLine_ = false;
  std::optional<KeyWait> keyWait_;
  std::string typedKeys_;  // TypeAhead's keys; those before typedNext_ are taken
  std::size_t typedNext_ = 0;
  bool typedLineWait_ = false;  // an answer line read from typed keys has not begun its wait
  bool pictureFinished_ = false;
  bool keepKeysWhileDrawing_ = false;
  std::optional<double> progress_;
  RunFiles ownFiles_;
  RunFiles* files_ = &ownFiles_;
};

}  // namespace orbigon::platform
