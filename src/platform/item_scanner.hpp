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

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

namespace detail {

// The readers below are made part of the loop that reads a file's numbers: called apart,
// each number would pass through memory, and its user would wait for the stores to land.
#if defined(__GNUC__)
#define ORBIGON_IN_LINE [[gnu::always_inline]] inline
#else
#define ORBIGON_IN_LINE inline
#endif

// Powers of ten that are exact doubles.
inline constexpr double kExactPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
inline constexpr int kMaxExactDigits = 15;  // below 2^53: every such mantissa is an exact double

// The nearest double to `mantissa` / 10^fractionDigits (at most kMaxExactDigits digits in
// all), negated when `negative`. Both operands are exact doubles and a division is
// correctly rounded: the nearest double to the decimal, as any correct reader gives.
inline double ExactDecimal(bool negative, std::uint64_t mantissa, int fractionDigits) {
  const double magnitude =
      static_cast<double>(static_cast<std::int64_t>(mantissa)) / kExactPowersOfTen[fractionDigits];
  return negative ? -magnitude : magnitude;
}

inline bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// Eight bytes from `p`, the first in the lowest byte.
inline std::uint64_t LoadEight(const char* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// A coordinate of one whole digit and six decimals ("0.960447"), the shape of every number
// of a world map of unit vectors, at `p` with its separator (a comma or a line feed) right
// after it: converted into `value` with `p` moved past the separator. All eight bytes are
// tested at once, so the next item's place is known without waiting for them.
ORBIGON_IN_LINE bool TakeSixDecimals(const char*& p, bool negative, double& value) {
  // Each digit becomes 0..9 and the point 0 when the shape is right; any other byte becomes
  // 10 or more, which a sum of 0x76 carries into the byte's high bit (a byte whose high bit
  // is set already makes the test fail whatever it carries).
  constexpr std::uint64_t kShape = 0x3030303030302E30ull;  // "0.000000", first byte lowest
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  const std::uint64_t t = LoadEight(p) ^ kShape;
  if ((((t + 0x7676767676767676ull) | t) & kHighBits) != 0 || (t & 0xFF00) != 0) return false;
  if (p[8] != ',' && p[8] != '\n') return false;
  // The six decimals as one number: each product adds to every lane ten (a hundred, ten
  // thousand) times the lane below it, which holds the digits of higher order, and no lane
  // overflows (99, 9999, 99999999); the shifts move the odd lanes down.
  std::uint64_t v = t & ~std::uint64_t{0xFFFF};
  v = ((v * (1 + (10ull << 8))) >> 8) & 0x00FF00FF00FF00FFull;
  v = ((v * (1 + (100ull << 16))) >> 16) & 0x0000FFFF0000FFFFull;
  const std::uint64_t decimals = (v * (1 + (10000ull << 32))) >> 32;
  value = ExactDecimal(negative, (t & 0xF) * 1000000 + decimals, 6);
  p += 9;
  return true;
}

// The usual item of a file of numbers: a plain decimal of at most kMaxExactDigits digits
// without an exponent that begins at `at` and ends at a comma or a line feed before
// `filled`. Converted into `value` with `at` moved past that separator; false, with
// nothing changed, for any other item.
ORBIGON_IN_LINE bool TakeShortNumberAt(const char*& at, const char* filled, double& value) {
  const char* p = at;
  if (p == filled) return false;
  // The sign without a branch: in a file of coordinates it is as likely as not.
  const bool negative = *p == '-';
  p += (*p == '-' || *p == '+') ? 1 : 0;
  if (filled - p >= 9 && TakeSixDecimals(p, negative, value)) {
    at = p;
    return true;
  }
  // The digits before and after the point, gathered into one whole number; a longer run
  // wraps around, harmlessly, as it is refused below. An item that begins with a blank or
  // a line end has no digits here, so the separators before an item need no skipping.
  std::uint64_t mantissa = 0;
  const char* const first = p;
  for (; p != filled && IsDecimalDigit(*p); ++p) {
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  int digits = static_cast<int>(p - first);
  int fractionDigits = 0;
  if (p != filled && *p == '.') {
    const char* const fraction = ++p;
    for (; p != filled && IsDecimalDigit(*p); ++p) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    fractionDigits = static_cast<int>(p - fraction);
    digits += fractionDigits;
  }
  if (digits == 0 || digits > kMaxExactDigits || p == filled) return false;
  if (*p != ',' && *p != '\n') return false;
  value = ExactDecimal(negative, mantissa, fractionDigits);
  at = p + 1;
  return true;
}

#undef ORBIGON_IN_LINE

}  // namespace detail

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
  NumberItem ScanNumber() {
    double value = 0;
    if (TakeShortNumber(value)) return {ScanStatus::Ok, value};
    return ScanAnyNumber();
  }
  // The next `count` number items into `values`, read as ScanNumber reads them one after
  // another: Ok, or the status of the first that is not (the rest are then not read).
  ScanStatus ScanNumbers(double* values, int count);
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
  // The usual item of a file of numbers, read in line: a plain decimal as TakePlainDecimal
  // takes it that begins at the read position and ends at a comma or a line feed inside
  // the buffer, converted and consumed with that separator. False, with nothing consumed,
  // for any other item (ScanAnyNumber reads it).
  bool TakeShortNumber(double& value) {
    const char* p = buffer_.data() + position_;
    if (!detail::TakeShortNumberAt(p, buffer_.data() + filled_, value)) return false;
    position_ = static_cast<std::size_t>(p - buffer_.data());
    return true;
  }
  NumberItem ScanAnyNumber();

  ByteSource& source_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  std::string numberText_;  // a number item that crosses the end of the buffer
};

inline ScanStatus ItemScanner::ScanNumbers(double* values, int count) {
  // The read position kept in a register while the items are short ones.
  const char* p = buffer_.data() + position_;
  const char* const filled = buffer_.data() + filled_;
  int k = 0;
  while (k < count && detail::TakeShortNumberAt(p, filled, values[k])) ++k;
  position_ = static_cast<std::size_t>(p - buffer_.data());
  for (; k < count; ++k) {
    const NumberItem item = ScanNumber();
    if (item.status != ScanStatus::Ok) return item.status;
    values[k] = item.value;
  }
  return ScanStatus::Ok;
}

}  // namespace orbigon::platform
