// The virtual PC's screens switched, its refresh point, and the ways the program ends.
#include "platform/machine.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/clean_text.hpp"
#include "platform/cp437.hpp"

namespace orbigon::platform {
namespace {

// `text` in rows of at most `width` characters, broken at blanks (which are dropped), a
// word longer than a row cut where the row ends. An empty text is one empty row.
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

}  // namespace

Machine::Machine(Host& host) : host_(host), raster_(*this, host), text_(*this, host, raster_) {}

// ---- Screens

void Machine::ShowGraphicsScreen() {
  mode_ = ScreenMode::Graphics;
  pictureFinished_ = false;
  readingLine_ = false;
  keepKeysWhileDrawing_ = false;
  progress_ = 0.0;
  host_.GraphicsOpened(*this);
  raster_.Open();
  text_.ShowOnRaster(true);
  text_.Clear();
}

void Machine::ShowTextScreen() {
  mode_ = ScreenMode::Text;
  pictureFinished_ = false;
  raster_.ClearPixels();
  readingLine_ = false;
  keepKeysWhileDrawing_ = false;
  progress_.reset();
  text_.ShowOnRaster(false);
  text_.Clear();
}

// ---- Refresh point

void Machine::Refresh(double shareDone) {
  progress_ = shareDone >= 0 ? std::min(shareDone, 1.0) : 0.0;  // NaN too
  // A refresh point tells the host of a change: of the points drawn since, too.
  raster_.PointsTold();
  host_.RefreshPoint(*this);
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

void Machine::FatalAfter(std::string_view preface, std::string_view message) {
  EndWithMessage(message, std::string(preface) + std::string(message));
}

void Machine::EndWithMessage(std::string_view message, std::string_view report) {
  readingLine_ = false;
  keyWait_.reset();
  if (text_.LogicalColumn() > 1) text_.EndLine();
  // The message is UTF-8 (it may quote a file): each character as the code page has it,
  // '?' where it has none.
  std::string shown;
  ForEachCleanCodePoint(message, [&shown](char32_t c) {
    shown += static_cast<char>(UnicodeToCp437(c).value_or(static_cast<unsigned char>('?')));
  });
  for (const std::string_view row : WrapAtBlanks(shown, kTextColumns)) {
    text_.PutCharacters(row);
    text_.EndLine();
  }
  Changed();
  throw ProgramEnd{kExitFatal, std::string(report)};
}

}  // namespace orbigon::platform
