#include "orbit/files/tle_reader.hpp"

#include <optional>
#include <string>
#include <vector>

#include "common/clean_text.hpp"
#include "orbit/files/gp_fields.hpp"

namespace orbigon::orbit {
namespace {

constexpr std::size_t kShortestLine = 68;

// One line of the file with its 1-based number.
struct NumberedLine {
  std::string_view text;
  int number;
};

// A line kept while the next is read.
struct KeptLine {
  std::string text;
  int number;
  NumberedLine view() const { return {text, number}; }
};

// Columns `first` to `last` (1-based, inclusive) of a line at least `last` long.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
  return line.substr(first - 1, last - first + 1);
}

// The TLE's checksum of a line: its digits summed, each minus sign counting one, modulo 10.
int Checksum(std::string_view line) {
  int sum = 0;
  for (char c : line.substr(0, kShortestLine)) {
    if (c >= '0' && c <= '9') sum += c - '0';
    if (c == '-') ++sum;
  }
  return sum % 10;
}

// A field with an implied leading decimal point and a power of ten: " 38792-4" is
// 0.38792e-4, "-11606-4" is -0.11606e-4, "00000+0" and "00000-0" are zero.
std::optional<double> ImpliedDecimal(std::string_view field) {
  field = TrimBlanks(field);
  std::string number;
  if (!field.empty() && (field.front() == '-' || field.front() == '+')) {
    if (field.front() == '-') number += '-';
    field.remove_prefix(1);
  }
  const auto exponentSign = field.find_first_of("+-");
  const std::string_view mantissa = field.substr(0, exponentSign);
  if (mantissa.empty() || mantissa.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  number.append("0.").append(mantissa);
  if (exponentSign != std::string_view::npos) {
    const std::string_view exponent = field.substr(exponentSign + 1);
    if (exponent.empty() || exponent.find_first_not_of("0123456789") != std::string_view::npos) {
      return std::nullopt;
    }
    number.append("e").append(1, field[exponentSign]).append(exponent);
  }
  return ParseDecimal(number);
}

// Reads the fields of one set, or says which is wrong.
class SetParser {
 public:
  SetParser(NumberedLine line1, NumberedLine line2) : line1_(line1), line2_(line2) {}

  std::optional<MeanElements> Parse() {
    MeanElements set;
    const auto catalog1 = CatalogNumber(Columns(line1_.text, 3, 7));
    const auto catalog2 = CatalogNumber(Columns(line2_.text, 3, 7));
    if (!catalog1)
      return Fail(line1_, "catalogue number (columns 3-7)", Columns(line1_.text, 3, 7));
    if (!catalog2)
      return Fail(line2_, "catalogue number (columns 3-7)", Columns(line2_.text, 3, 7));
    if (*catalog1 != *catalog2) {
      error_ =
          Where(line2_) + "catalogue number " + *catalog2 + " differs from line 1's " + *catalog1;
      return std::nullopt;
    }
    set.catalogNumber = *catalog1;
    set.classification = line1_.text[7] == ' ' ? 'U' : line1_.text[7];
    set.designator = CleanText(TrimBlanks(Columns(line1_.text, 10, 17)));

    const auto year = ParseWhole(Columns(line1_.text, 19, 20));
    const auto epoch =
        year ? TleEpoch(static_cast<int>(*year), Columns(line1_.text, 21, 32)) : std::nullopt;
    if (!epoch) return Fail(line1_, "epoch (columns 19-32)", Columns(line1_.text, 19, 32));
    set.epochJd = epoch->day;
    set.epochJdFraction = epoch->fraction;

    if (!Decimal(line1_, 34, 43, "first derivative of the mean motion", set.meanMotionDot) ||
        !Implied(line1_, 45, 52, "second derivative of the mean motion", set.meanMotionDdot) ||
        !Implied(line1_, 54, 61, "drag term (B*)", set.bstar) ||
        !Decimal(line2_, 9, 16, "inclination", set.inclination_deg) ||
        !Decimal(line2_, 18, 25, "right ascension of the node", set.rightAscension_deg) ||
        !Eccentricity(set.eccentricity) ||
        !Decimal(line2_, 35, 42, "argument of perigee", set.argumentOfPerigee_deg) ||
        !Decimal(line2_, 44, 51, "mean anomaly", set.meanAnomaly_deg) ||
        !Decimal(line2_, 53, 63, "mean motion", set.meanMotion_revPerDay)) {
      return std::nullopt;
    }
    set.elementSetNumber = static_cast<int>(WholeOrZero(Columns(line1_.text, 65, 68)).value_or(-1));
    if (set.elementSetNumber < 0) {
      return Fail(line1_, "element set number (columns 65-68)", Columns(line1_.text, 65, 68));
    }
    set.revolutionNumber = WholeOrZero(Columns(line2_.text, 64, 68)).value_or(-1);
    if (set.revolutionNumber < 0) {
      return Fail(line2_, "revolution number (columns 64-68)", Columns(line2_.text, 64, 68));
    }
    return set;
  }

  const std::string& error() const { return error_; }

 private:
  static std::string Where(NumberedLine line) {
    return "line " + std::to_string(line.number) + ": ";
  }

  // A blank field is zero (old sets leave the counters empty).
  static std::optional<long> WholeOrZero(std::string_view field) {
    if (TrimBlanks(field).empty()) return 0;
    const auto value = ParseWhole(field);
    if (value && *value < 0) return std::nullopt;
    return value;
  }

  std::nullopt_t Fail(NumberedLine line, const std::string& field, std::string_view text) {
    error_ = Where(line) + field + " is not valid: " + QuotedForMessage(text);
    return std::nullopt;
  }

  bool Decimal(NumberedLine line, std::size_t first, std::size_t last, const char* name,
               double& out) {
    return Store(ParseDecimal(Columns(line.text, first, last)), line, first, last, name, out);
  }

  bool Implied(NumberedLine line, std::size_t first, std::size_t last, const char* name,
               double& out) {
    return Store(ImpliedDecimal(Columns(line.text, first, last)), line, first, last, name, out);
  }

  // Columns 27-33 of line 2: seven digits after an implied decimal point.
  bool Eccentricity(double& out) {
    const std::string_view field = TrimBlanks(Columns(line2_.text, 27, 33));
    const bool digits =
        !field.empty() && field.find_first_not_of("0123456789") == std::string_view::npos;
    const auto value = digits ? ParseDecimal(std::string("0.").append(field)) : std::nullopt;
    return Store(value, line2_, 27, 33, "eccentricity", out);
  }

  // Sets `out` to the value read from columns `first` to `last`, or notes the field as
  // not valid; whether it was read.
  bool Store(std::optional<double> value, NumberedLine line, std::size_t first, std::size_t last,
             const char* name, double& out) {
    if (!value) {
      Fail(line, Named(name, first, last), Columns(line.text, first, last));
      return false;
    }
    out = *value;
    return true;
  }

  static std::string Named(const char* name, std::size_t first, std::size_t last) {
    return std::string(name) + " (columns " + std::to_string(first) + "-" + std::to_string(last) +
           ")";
  }

  NumberedLine line1_;
  NumberedLine line2_;
  std::string error_;
};

std::string TleName(std::string_view line) {
  line = TrimBlanks(line);
  if (line.size() >= 2 && line[0] == '0' && line[1] == ' ') line = TrimBlanks(line.substr(2));
  return CleanText(line);
}

}  // namespace

bool IsTleLine(std::string_view line, char number) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line.size() >= kShortestLine && line[0] == number && line[1] == ' ';
}

GpElementsRead ReadTle(platform::ByteSource& source, const SetSink& sink) {
  GpElementsRead read;
  LineStream lines(source);
  std::optional<KeptLine> name;   // the name line before the next set, if any
  std::optional<KeptLine> first;  // a line 1 waiting for its line 2
  const auto refused = [&read](std::string message) {
    read.error = std::move(message);
    return read;
  };
  while (const std::optional<std::string_view> next = lines.Next()) {
    const NumberedLine line{*next, lines.number()};
    if (TrimBlanks(line.text).empty() || line.text.front() == '#') continue;
    const bool looksLikeLine =
        (line.text[0] == '1' || line.text[0] == '2') && line.text.size() > 1 && line.text[1] == ' ';
    if (looksLikeLine && line.text.size() < kShortestLine) {
      return refused("line " + std::to_string(line.number) + " has " +
                     std::to_string(line.text.size()) + " columns, a TLE line has 69");
    }
    const std::string where = "line " + std::to_string(line.number) + ": ";
    if (first) {
      if (!IsTleLine(line.text, '2')) {
        return refused("line " + std::to_string(first->number) +
                       ": line 1 of a set is not followed by its line 2");
      }
      SetParser parser(first->view(), line);
      auto set = parser.Parse();
      if (!set) return refused(parser.error());
      if (name) set->name = TleName(name->text);
      for (const NumberedLine checked : {first->view(), line}) {
        const char written =
            checked.text.size() > kShortestLine ? checked.text[kShortestLine] : ' ';
        const int computed = Checksum(checked.text);
        if (written != ' ' && written != '0' + computed) {
          read.Warn("line " + std::to_string(checked.number) + ": checksum " +
                    std::to_string(computed) + " does not match the line's " +
                    QuotedForMessage(std::string_view(&written, 1)) + "; the set is read anyway");
        }
      }
      ++read.count;
      sink(std::move(*set));
      first.reset();
      name.reset();
      continue;
    }
    if (IsTleLine(line.text, '2')) return refused(where + "line 2 of a set without its line 1");
    if (!IsTleLine(line.text, '1')) {
      if (name) {
        return refused(where + "expected line 1 of a set after the name on line " +
                       std::to_string(name->number));
      }
      name = KeptLine{std::string(line.text), line.number};
      continue;
    }
    first = KeptLine{std::string(line.text), line.number};
  }
  if (!lines.error().empty()) return refused(lines.error());
  if (first) {
    return refused("line " + std::to_string(first->number) +
                   ": line 1 of a set is not followed by its line 2");
  }
  if (name) {
    return refused("line " + std::to_string(name->number) + ": a name with no set after it");
  }
  if (read.count == 0) return refused("the file holds no element set");
  return read;
}

GpElementsRead ReadTle(std::string_view text) {
  return CollectSets(text, [](platform::ByteSource& source, const SetSink& sink) {
    return ReadTle(source, sink);
  });
}

}  // namespace orbigon::orbit
