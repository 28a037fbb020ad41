#include "platform/item_scanner.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/rounding.hpp"
#include "platform/number_syntax.hpp"

namespace orbigon::platform {
namespace {

constexpr int kControlZ = 0x1A;

bool IsLineEnd(int c) {
  return c == '\r' || c == '\n';
}

}  // namespace

std::size_t StringSource::Read(char* buffer, std::size_t capacity) {
  const std::size_t count = std::min(capacity, bytes_.size());
  std::memcpy(buffer, bytes_.data(), count);
  bytes_.remove_prefix(count);
  return count;
}

std::size_t FileSource::Read(char* buffer, std::size_t capacity) {
  const std::size_t count = std::fread(buffer, 1, capacity, file_);
  if (count == 0 && std::ferror(file_)) failed_ = true;
  return count;
}

void FileSource::SkipZeros() {
#ifdef SEEK_DATA  // not every system can tell where a hole ends
  const int descriptor = ::fileno(file_);
  const off_t here = ::ftello(file_);
  if (descriptor < 0 || here < 0) return;
  off_t data = ::lseek(descriptor, here, SEEK_DATA);
  if (data < 0) {
    struct stat status {};
    if (errno != ENXIO || ::fstat(descriptor, &status) != 0) return;
    data = status.st_size;  // nothing but the hole up to the end
  }
  // Also puts the stream back where it was when the hole ends here.
  ::fseeko(file_, std::max(data, here), SEEK_SET);
#endif
}

ItemScanner::ItemScanner(ByteSource& source, std::size_t bufferSize)
    : source_(source), buffer_(std::max<std::size_t>(bufferSize, 1)) {}

int ItemScanner::Peek() {
  if (position_ == filled_) {
    if (ended_) return kEnd;
    filled_ = source_.Read(buffer_.data(), buffer_.size());
    position_ = 0;
    if (filled_ == 0) {
      ended_ = true;
      return kEnd;
    }
  }
  const int c = static_cast<unsigned char>(buffer_[position_]);
  if (c == kControlZ) {
    ended_ = true;
    position_ = filled_ = 0;
    return kEnd;
  }
  return c;
}

template <typename Stop>
bool ItemScanner::DropUntil(Stop stop) {
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020ull;
  // Words of eight NULs or eight blanks are passed over whole where `stop` takes neither.
  const bool passNul = !stop(0);
  const bool passBlank = !stop(' ');
  bool nonBlank = false;
  while (Peek() != kEnd) {
    const char* const start = buffer_.data();
    const char* p = start + position_;
    const char* const end = start + filled_;
    bool allZero = true;
    while (p < end) {
      if (end - p >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, sizeof word);
        if ((word == 0 && passNul) || (word == kEightBlanks && passBlank)) {
          nonBlank = nonBlank || word == 0;
          allZero = allZero && word == 0;
          p += 8;
          continue;
        }
      }
      const int c = static_cast<unsigned char>(*p);
      if (c == kControlZ || stop(c)) {
        position_ = static_cast<std::size_t>(p - start);
        return nonBlank;
      }
      allZero = allZero && c == 0;
      nonBlank = nonBlank || !IsBlank(c);
      ++p;
    }
    position_ = filled_;
    if (allZero) source_.SkipZeros();
  }
  return nonBlank;
}

void ItemScanner::SkipBlanks() {
  while (IsBlank(Peek())) Advance();
}

void ItemScanner::SkipSeparators() {
  const auto stop = [](int c) { return !IsBlank(c) && !IsLineEnd(c); };
  // Mostly an item follows its separator at once: DropUntil would stop where it begins.
  if (position_ != filled_) {
    const int c = static_cast<unsigned char>(buffer_[position_]);
    if (c != kControlZ && stop(c)) return;
  }
  DropUntil(stop);
}

bool ItemScanner::TakeLineEnd() {
  const int c = Peek();
  if (c == '\n') {
    Advance();
    return true;
  }
  if (c != '\r') return false;
  Advance();
  if (Peek() == '\n') Advance();
  return true;
}

void ItemScanner::SkipToSeparator() {
  DropUntil([](int c) { return c == ',' || IsLineEnd(c); });
  for (int c = Peek(); c != kEnd; c = Peek()) {
    if (c == ',') {
      Advance();
      return;
    }
    if (TakeLineEnd()) return;
    Advance();
  }
}

bool ItemScanner::AtEnd() {
  SkipSeparators();
  return Peek() == kEnd;
}

std::string ItemScanner::TakeQuotedText() {
  Advance();  // the opening quote
  std::string text;
  for (int c = Peek(); c != kEnd && c != '"' && !IsLineEnd(c); c = Peek()) {
    if (text.size() < kMaxTextLength) text += static_cast<char>(c);
    Advance();
  }
  if (Peek() == '"') {
    Advance();
    SkipToSeparator();
  } else {
    TakeLineEnd();  // an unclosed quote ends with its line
  }
  return text;
}

std::optional<std::string> ItemScanner::ScanText() {
  SkipSeparators();
  int c = Peek();
  if (c == kEnd) return std::nullopt;
  if (c == '"') return TakeQuotedText();

  std::string text;
  bool droppedNonBlank = false;  // beyond the kept length
  for (; c != kEnd && c != ',' && !IsLineEnd(c); c = Peek()) {
    if (text.size() == kMaxTextLength) {
      droppedNonBlank = DropUntil([](int b) { return b == ',' || IsLineEnd(b); });
      c = Peek();
      break;
    }
    text += static_cast<char>(c);
    Advance();
  }
  if (c == ',') {
    Advance();
  } else {
    TakeLineEnd();
  }
  if (!droppedNonBlank) {
    while (!text.empty() && IsBlank(static_cast<unsigned char>(text.back()))) text.pop_back();
  }
  return text;
}

std::string_view ItemScanner::TakeNumberText() {
  // Mostly the item lies whole in the buffer and is read where it stands.
  const char* const start = buffer_.data() + position_;
  const char* const filled = buffer_.data() + filled_;
  const char* const end = std::find_if(start, filled, [](char c) {
    return c == ',' || IsBlank(c) || IsLineEnd(c) || c == kControlZ;
  });
  if (end != filled) {
    position_ += static_cast<std::size_t>(end - start);
    const std::size_t length = std::min<std::size_t>(end - start, kMaxNumberLength);
    return std::string_view(start, length);
  }
  // It runs on past the buffer: gather it across refills.
  numberText_.clear();
  for (int c = Peek(); c != kEnd && c != ',' && !IsBlank(c) && !IsLineEnd(c); c = Peek()) {
    if (numberText_.size() == kMaxNumberLength) {
      DropUntil([](int b) { return b == ',' || IsBlank(b) || IsLineEnd(b); });
      break;
    }
    numberText_ += static_cast<char>(c);
    Advance();
  }
  return numberText_;
}

bool ItemScanner::TakePlainDecimal(double& value) {
  const char* p = buffer_.data() + position_;
  const char* const filled = buffer_.data() + filled_;
  bool negative = false;
  if (p != filled && (*p == '-' || *p == '+')) negative = *p++ == '-';
  // The digits before the point and after it, gathered into one whole number; a longer
  // run wraps around, harmlessly, as it is refused below.
  std::uint64_t mantissa = 0;
  const auto gather = [&mantissa, &p, filled] {
    const char* const first = p;
    for (; p != filled && detail::IsDecimalDigit(*p); ++p) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    return static_cast<int>(p - first);
  };
  int digits = gather();
  int fractionDigits = 0;
  if (p != filled && *p == '.') {
    ++p;
    fractionDigits = gather();
    digits += fractionDigits;
  }
  if (digits > detail::kMaxExactDigits) return false;
  // The item must end here, inside the buffer, at its separator.
  if (digits == 0 || p == filled) return false;
  const char end = *p;
  if (!(end == ',' || IsBlank(end) || IsLineEnd(end) || end == kControlZ)) return false;
  value = detail::ExactDecimal(negative, mantissa, fractionDigits);
  position_ = static_cast<std::size_t>(p - buffer_.data());
  return true;
}

NumberItem ItemScanner::ScanAnyNumber() {
  SkipSeparators();
  if (Peek() == kEnd) return {ScanStatus::PastEnd, 0.0};

  // Most numbers in files are short plain decimals, read in one pass where they stand.
  double plain = 0;
  if (TakePlainDecimal(plain)) {
    // It ended inside the buffer at its separator: a comma or a line feed is taken as
    // SkipBlanks and the test below take it.
    const char end = buffer_[position_];
    if (end == ',' || end == '\n') {
      Advance();
      return {ScanStatus::Ok, plain};
    }
    SkipBlanks();
    if (Peek() == ',') {
      Advance();
    } else {
      TakeLineEnd();
    }
    return {ScanStatus::Ok, plain};
  }

  const std::string_view item = TakeNumberText();
  const std::size_t length = NumberPrefixLength(item);
  // The number is converted before the separator is read, which may refill the buffer
  // under `item`.
  std::optional<double> value;
  if (length != 0) value = ConvertNumber(item.substr(0, length));
  SkipBlanks();
  if (Peek() == ',') {
    Advance();
  } else {
    TakeLineEnd();
  }

  if (length == 0) return {ScanStatus::Ok, 0.0};
  if (!value) return {ScanStatus::Overflow, 0.0};
  return {ScanStatus::Ok, *value};
}

WholeNumberItem ItemScanner::ScanWholeNumber() {
  const NumberItem item = ScanNumber();
  if (item.status != ScanStatus::Ok) return {item.status, 0};
  const double rounded = RoundHalfToEven(item.value);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return {ScanStatus::Overflow, 0};
  return {ScanStatus::Ok, static_cast<std::int16_t>(rounded)};
}

}  // namespace orbigon::platform
