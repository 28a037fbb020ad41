#include "orbit/files/gp_fields.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "common/real_chars.hpp"
#include "orbit/files/gp_elements_read.hpp"

namespace orbigon::orbit {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// The value of a run of digits that is known to fit, e.g. "05" = 5.
int DigitsValue(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// "hh:mm:ss" or "hh:mm:ss.sss" as a fraction of a day.
std::optional<double> ClockFraction(std::string_view text) {
  if (text.size() < 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  const std::string_view hh = text.substr(0, 2);
  const std::string_view mm = text.substr(3, 2);
  const std::string_view ss = text.substr(6);
  if (!AllDigits(hh) || !AllDigits(mm) || !AllDigits(ss.substr(0, 2))) return std::nullopt;
  if (ss.size() > 2 && (ss[2] != '.' || !AllDigits(ss.substr(3)))) return std::nullopt;
  const int hours = DigitsValue(hh);
  const int minutes = DigitsValue(mm);
  const auto seconds = ParseDecimal(ss);
  if (hours > 23 || minutes > 59 || !seconds || *seconds >= 60) return std::nullopt;
  return (hours * 3600.0 + minutes * 60.0 + *seconds) / 86400.0;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

std::string_view NextLine(std::string_view& text) {
  const auto end = text.find_first_of("\r\n");
  const std::string_view line = text.substr(0, end);
  if (end == std::string_view::npos) {
    text = {};
  } else {
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
  }
  return line;
}

std::string AsciiUpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string QuotedForMessage(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size() && i < kLongest; ++i) {
    const char c = text[i];
    quoted += c >= ' ' && c <= '~' ? c : '?';
  }
  if (text.size() > kLongest) quoted += "...";
  return quoted + "\"";
}

bool AppendUtf8(std::string& text, char32_t c) {
  auto byte = [&text](char32_t b) { text += static_cast<char>(b); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c >= 0xD800 && c <= 0xDFFF) {
    return false;
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else if (c <= 0x10FFFF) {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    return false;
  }
  return true;
}

std::optional<double> ParseDecimal(std::string_view text) {
  text = TrimBlanks(text);
  std::string normal;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') normal += '-';
    ++i;
  }
  const std::size_t wholeStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::string_view whole = text.substr(wholeStart, i - wholeStart);
  std::string_view fraction;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fractionStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    fraction = text.substr(fractionStart, i - fractionStart);
  }
  if (whole.empty() && fraction.empty()) return std::nullopt;
  normal.append(whole.empty() ? "0" : whole);
  if (!fraction.empty()) normal.append(".").append(fraction);
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    normal += 'e';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) normal += text[i++];
    const std::size_t exponentStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == exponentStart) return std::nullopt;
    normal.append(text.substr(exponentStart, i - exponentStart));
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  const auto [end, error] = ReadReal(normal.data(), normal.data() + normal.size(), value);
  if (error != std::errc() || end != normal.data() + normal.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<long> ParseWhole(std::string_view text) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

double GregorianDayJd(int year, int month, int day) {
  // The Julian day number of the date (Fliegel and Van Flandern, 1968), noon to noon.
  const long a = (14 - month) / 12;
  const long y = year + 4800L - a;
  const long m = month + 12 * a - 3;
  const long dayNumber = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
  return static_cast<double>(dayNumber) - 0.5;
}

std::optional<SplitEpoch> TleEpoch(int twoDigitYear, std::string_view dayOfYear) {
  if (twoDigitYear < 0 || twoDigitYear > 99) return std::nullopt;
  const int year = twoDigitYear < 57 ? 2000 + twoDigitYear : 1900 + twoDigitYear;
  dayOfYear = TrimBlanks(dayOfYear);
  const auto point = dayOfYear.find('.');
  const std::string_view wholeDays = dayOfYear.substr(0, point);
  const std::string_view fractionDigits =
      point == std::string_view::npos ? std::string_view{} : dayOfYear.substr(point + 1);
  if (!AllDigits(wholeDays) || wholeDays.size() > 3) return std::nullopt;
  if (!fractionDigits.empty() && !AllDigits(fractionDigits)) return std::nullopt;
  const auto fraction = fractionDigits.empty()
                            ? std::optional<double>(0.0)
                            : ParseDecimal(std::string("0.").append(fractionDigits));
  if (!fraction) return std::nullopt;
  // Day 1 is 1 January; day 366 exists only in a leap year, day 0 never.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int day = DigitsValue(wholeDays);
  if (day < 1 || day > (leap ? 366 : 365)) return std::nullopt;
  return SplitEpoch{GregorianDayJd(year, 1, 1) + (day - 1), *fraction};
}

std::optional<SplitEpoch> IsoEpoch(std::string_view text) {
  text = TrimBlanks(text);
  if (!text.empty() && (text.back() == 'Z' || text.back() == 'z')) text.remove_suffix(1);
  const auto separator = text.find_first_of("Tt ");
  if (separator == std::string_view::npos) return std::nullopt;
  const std::string_view date = text.substr(0, separator);
  const auto clock = ClockFraction(text.substr(separator + 1));
  if (!clock || date.size() < 8 || date[4] != '-' || !AllDigits(date.substr(0, 4))) {
    return std::nullopt;
  }
  const int year = DigitsValue(date.substr(0, 4));
  if (year < 1) return std::nullopt;
  if (date.size() == 8) {  // YYYY-DDD
    const std::string_view dayDigits = date.substr(5);
    if (!AllDigits(dayDigits)) return std::nullopt;
    const int dayOfYear = DigitsValue(dayDigits);
    if (dayOfYear < 1 || dayOfYear > (IsLeapYear(year) ? 366 : 365)) return std::nullopt;
    return SplitEpoch{GregorianDayJd(year, 1, 1) + (dayOfYear - 1), *clock};
  }
  if (date.size() != 10 || date[7] != '-' || !AllDigits(date.substr(5, 2)) ||
      !AllDigits(date.substr(8, 2))) {
    return std::nullopt;
  }
  const int month = DigitsValue(date.substr(5, 2));
  const int day = DigitsValue(date.substr(8, 2));
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  return SplitEpoch{GregorianDayJd(year, month, day), *clock};
}

std::optional<std::string> CatalogNumber(std::string_view field) {
  field = TrimBlanks(field);
  if (field.empty()) return std::string();
  std::string digits;
  if (field.size() == 5 && field[0] >= 'A' && field[0] <= 'Z') {
    // Alpha-5: A to H are 10 to 17, J to N 18 to 22, P to Z 23 to 33.
    const char letter = field[0];
    if (letter == 'I' || letter == 'O' || !AllDigits(field.substr(1))) return std::nullopt;
    const int value = letter - 'A' + 10 - (letter > 'I' ? 1 : 0) - (letter > 'O' ? 1 : 0);
    digits = std::to_string(value) + std::string(field.substr(1));
  } else {
    if (!AllDigits(field) || field.size() > 9) return std::nullopt;
    digits = std::string(field);
  }
  const auto firstNonZero = digits.find_first_not_of('0');
  return firstNonZero == std::string::npos ? std::string("0") : digits.substr(firstNonZero);
}

}  // namespace orbigon::orbit

namespace orbigon::orbit {

namespace {
constexpr std::size_t kChunk = 64u << 10;

// Appends up to a chunk of what `source` holds next to `buffer`; whether it gave any.
bool ReadChunk(platform::ByteSource& source, std::string& buffer) {
  const std::size_t size = buffer.size();
  buffer.resize(size + kChunk);
  const std::size_t got = source.Read(buffer.data() + size, kChunk);
  buffer.resize(size + got);
  return got != 0;
}
}  // namespace

void GpElementsRead::Warn(std::string warning) {
  if (warnings.size() < kMostWarnings) {
    warnings.push_back(std::move(warning));
  } else {
    ++unkeptWarnings;
  }
}

bool LineStream::Fill() {
  if (ended_) return false;
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  if (buffer_.size() > kLongestRecord) {
    error_ = "line " + std::to_string(number_ + 1) + " is longer than " +
             std::to_string(kLongestRecord >> 20) + " MiB";
    return false;
  }
  const bool got = ReadChunk(source_, buffer_);
  if (!got) ended_ = true;
  return got;
}

std::optional<std::string_view> LineStream::Next() {
  if (!error_.empty()) return std::nullopt;
  std::size_t scanned = 0;  // bytes after start_ known to hold no line end
  for (;;) {
    std::size_t end = buffer_.find_first_of("\r\n", start_ + scanned);
    if (end != std::string::npos) {
      // A CR at the end of what is read may be the first half of a CR LF.
      if (buffer_[end] == '\r' && end + 1 == buffer_.size() && !ended_) {
        const std::size_t offset = end - start_;
        if (Fill()) {
          scanned = offset;
          continue;
        }
        if (!error_.empty()) return std::nullopt;
        end = start_ + offset;
      }
      const std::string_view line(buffer_.data() + start_, end - start_);
      const bool crlf =
          buffer_[end] == '\r' && end + 1 < buffer_.size() && buffer_[end + 1] == '\n';
      start_ = end + (crlf ? 2 : 1);
      ++number_;
      return line;
    }
    const std::size_t offset = buffer_.size() - start_;
    if (!Fill()) {
      if (!error_.empty() || start_ == buffer_.size()) return std::nullopt;
      const std::string_view line(buffer_.data() + start_, buffer_.size() - start_);
      start_ = buffer_.size();
      ++number_;
      return line;
    }
    scanned = offset;
  }
}

bool TextWindow::ReadTo(std::size_t pos) {
  while (base_ + buffer_.size() <= pos) {
    if (ended_ || overflowed_) return false;
    if (buffer_.size() > kLongestRecord) {
      overflowed_ = true;
      return false;
    }
    if (!ReadChunk(source_, buffer_)) ended_ = true;
  }
  return true;
}

std::string_view TextWindow::Substr(std::size_t pos, std::size_t count) {
  if (pos < base_ || count == 0) return {};
  if (count != std::string_view::npos) ReadTo(pos + count - 1);
  while (count == std::string_view::npos && ReadTo(base_ + buffer_.size())) {
  }
  if (pos - base_ >= buffer_.size()) return {};
  return std::string_view(buffer_).substr(pos - base_, count);
}

std::size_t TextWindow::Find(std::string_view what, std::size_t from) {
  if (from < base_) from = base_;
  for (;;) {
    const std::size_t at = buffer_.find(what, from - base_);
    if (at != std::string::npos) return base_ + at;
    // Look again from where a match could still start once more is read.
    const std::size_t searched =
        buffer_.size() >= what.size() ? buffer_.size() - what.size() + 1 : 0;
    if (!ReadTo(base_ + buffer_.size())) return std::string_view::npos;
    from = std::max(from, base_ + searched);
  }
}

void TextWindow::Release(std::size_t pos) {
  if (pos <= base_) return;
  const std::size_t count = std::min(pos - base_, buffer_.size());
  // Dropped only in large pieces, so that a reader releasing often costs little.
  if (count < kChunk && count < buffer_.size()) return;
  releasedLines_ += static_cast<int>(
      std::count(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count), '\n'));
  buffer_.erase(0, count);
  base_ += count;
}

int TextWindow::LineAt(std::size_t pos) {
  const std::size_t end = std::min(pos > base_ ? pos - base_ : 0, buffer_.size());
  return 1 + releasedLines_ +
         static_cast<int>(
             std::count(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

}  // namespace orbigon::orbit
