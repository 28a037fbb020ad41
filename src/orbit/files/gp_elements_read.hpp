// What reading a file of element sets (TLE or OMM) gives: the sets in file order, the
// warnings worth telling the user, or the one reason the file was refused.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orbit/sgp4/mean_elements.hpp"
#include "platform/item_scanner.hpp"

namespace orbigon::orbit {

// Where a reader hands each set as soon as it has read it, in file order; the reader
// keeps none, so its memory does not grow with the file.
using SetSink = std::function<void(MeanElements&&)>;

// The most warnings a read keeps; the rest are counted in one last warning.
inline constexpr std::size_t kMostWarnings = 20;

// The most bytes a reader holds at once: the longest line, message or object it takes.
inline constexpr std::size_t kLongestRecord = 16u << 20;

// The lines of a stream of bytes, one at a time, each without its end (LF, CR LF or a CR
// alone). A line longer than kLongestRecord is refused rather than held.
class LineStream {
 public:
  explicit LineStream(platform::ByteSource& source) : source_(source) {}
  // The next line, valid until the next call; std::nullopt at the end or after an error.
  std::optional<std::string_view> Next();
  int number() const { return number_; }  // of the line last returned, from 1
  const std::string& error() const { return error_; }

 private:
  bool Fill();  // reads more; false at the end of the stream or beyond the bound

  platform::ByteSource& source_;
  std::string buffer_;
  std::size_t start_ = 0;  // of the next line in buffer_
  int number_ = 0;
  bool ended_ = false;
  std::string error_;
};

// The bytes of a stream by their position from its start, read as they are looked at and
// dropped once released, so that a reader that scans position by position holds only what
// lies between its last release and where it looks (at most kLongestRecord).
class TextWindow {
 public:
  explicit TextWindow(platform::ByteSource& source) : source_(source) {}
  // Whether the stream has a byte at `pos` (reading on to it).
  bool Has(std::size_t pos) {
    return (pos >= base_ && pos - base_ < buffer_.size()) || (pos >= base_ && ReadTo(pos));
  }
  char At(std::size_t pos) const { return buffer_[pos - base_]; }  // Has(pos) must be true
  // The bytes from `pos` that are read already (Has(pos) must be true); valid until the
  // next call.
  std::string_view Read(std::size_t pos) const {
    return std::string_view(buffer_).substr(pos - base_);
  }
  // Up to `count` bytes from `pos` (fewer at the end); valid until the next call.
  std::string_view Substr(std::size_t pos, std::size_t count);
  // The position of the first `what` at or after `from`, or npos.
  std::size_t Find(std::string_view what, std::size_t from);
  // Nothing before `pos` is looked at again.
  void Release(std::size_t pos);
  int LineAt(std::size_t pos);  // 1 + the line feeds before `pos`
  // Whether a look went further than kLongestRecord past the last release.
  bool overflowed() const { return overflowed_; }

 private:
  bool ReadTo(std::size_t pos);

  platform::ByteSource& source_;
  std::string buffer_;
  std::size_t base_ = 0;  // the position of buffer_[0]
  int releasedLines_ = 0;
  bool ended_ = false;
  bool overflowed_ = false;
};

struct GpElementsRead {
  std::vector<MeanElements> sets;     // when read whole; empty when each went to a sink
  std::vector<std::string> warnings;  // e.g. a TLE checksum that does not match
  std::string error;                  // empty when the file was read
  std::size_t count = 0;              // sets read, whether kept here or handed on
  std::size_t unkeptWarnings = 0;     // warnings beyond kMostWarnings

  bool ok() const { return error.empty(); }
  // Notes a warning: kept among the first kMostWarnings, else counted.
  void Warn(std::string warning);
};

// A reader of a stream with a sink, run over `text` with every set kept in `sets`.
template <typename Reader>
GpElementsRead CollectSets(std::string_view text, Reader reader) {
  platform::StringSource source(text);
  std::vector<MeanElements> sets;
  GpElementsRead read =
      reader(source, SetSink([&sets](MeanElements&& set) { sets.push_back(std::move(set)); }));
  if (read.ok()) read.sets = std::move(sets);
  return read;
}

inline GpElementsRead RefusedRead(std::string message) {
  GpElementsRead read;
  read.error = std::move(message);
  return read;
}

}  // namespace orbigon::orbit
