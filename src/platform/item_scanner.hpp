// The item rules of sequential text input, over any stream of bytes.
//
// Before an item, blanks, tabs and line ends (CR, LF or CR LF) are skipped. A text item
// ends at a comma or a line end and loses its trailing blanks; a text in double quotes
// may hold commas and ends at its closing quote (or at the line end when the quote is not
// closed), and whatever follows it up to the separator is dropped. A number item ends at
// a comma, a blank or a line end and yields the longest number at its start (0 if there
// is none); after it, blanks up to and including one comma or line end are consumed.
// A ^Z byte ends the text, as on the systems such files come from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbigon::platform {

// Where the scanner's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `capacity` bytes into `buffer`; 0 at the end.
  virtual std::size_t Read(char* buffer, std::size_t capacity) = 0;
  // The bytes just read were all NUL: a source that can tell where its next bytes other
  // than NUL begin (the end of a sparse file's hole) may move there without reading.
  virtual void SkipZeros() {}
};

class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buffer, std::size_t capacity) override;

 private:
  std::string_view bytes_;
};

class FileSource final : public ByteSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  std::size_t Read(char* buffer, std::size_t capacity) override;
  void SkipZeros() override;
  bool failed() const { return failed_; }

 private:
  std::FILE* file_;
  bool failed_ = false;
};

enum class ScanStatus { Ok, PastEnd, Overflow };

struct NumberItem {
  ScanStatus status = ScanStatus::Ok;
  double value = 0.0;
};

struct WholeNumberItem {
  ScanStatus status = ScanStatus::Ok;
  std::int16_t value = 0;
};

class ItemScanner {
 public:
  // Text items keep at most this many characters; the rest of a longer one is dropped.
  static constexpr std::size_t kMaxTextLength = 255;
  // Characters of a number item looked at for its number; the rest is dropped.
  static constexpr std::size_t kMaxNumberLength = 1024;

  explicit ItemScanner(ByteSource& source, std::size_t bufferSize = 64 * 1024);

  // The next text item; std::nullopt when only blanks and line ends are left.
  std::optional<std::string> ScanText();
  // The next number item; PastEnd when only blanks and line ends are left, Overflow when
  // its number does not fit a double.
  NumberItem ScanNumber();
  // The next number item rounded to the nearest whole number, a half to the even one;
  // Overflow also when that lies outside -32768 to 32767.
  WholeNumberItem ScanWholeNumber();
  // Nothing but blanks, tabs and line ends is left (skipping them, as any next item would).
  bool AtEnd();

 private:
  static constexpr int kEnd = -1;

  int Peek();  // the next byte (0..255), or kEnd
  void Advance() { ++position_; }
  void SkipBlanks();
  void SkipSeparators();   // blanks, tabs and line ends
  bool TakeLineEnd();      // consumes CR, LF or CR LF if one is next
  void SkipToSeparator();  // drops the rest of an item and its comma or line end
  // Drops the bytes before the next one that `stop` accepts (or the end), in bulk: runs
  // of NUL or blanks a word at a time, a hole of a sparse file without reading it.
  // Whether a dropped byte was not a blank.
  template <typename Stop>
  bool DropUntil(Stop stop);
  std::string TakeQuotedText();
  // The characters of a number item, up to kMaxNumberLength of them; valid until the
  // next read of the source.
  std::string_view TakeNumberText();
  // A number item of at most 15 digits without an exponent that lies whole in the buffer,
  // converted and consumed up to its separator; false (nothing consumed) for any other.
  bool TakePlainDecimal(double& value);

  ByteSource& source_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  std::string numberText_;  // a number item that crosses the end of the buffer
};

}  // namespace orbigon::platform
