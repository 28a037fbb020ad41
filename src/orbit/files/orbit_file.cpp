#include "orbit/files/orbit_file.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "orbit/files/gp_fields.hpp"
#include "orbit/files/omm_reader.hpp"
#include "orbit/files/tle_reader.hpp"

namespace orbigon::orbit {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The first `count` lines that are neither blank nor, when `skipComments`, "#" comments.
std::vector<std::string_view> FirstLines(std::string_view text, std::size_t count,
                                         bool skipComments) {
  std::vector<std::string_view> lines;
  while (!text.empty() && lines.size() < count) {
    const std::string_view line = NextLine(text);
    if (TrimBlanks(line).empty() || (skipComments && line.front() == '#')) continue;
    lines.push_back(line);
  }
  return lines;
}

// A field name as a CSV header writes it, with or without quotes.
std::string CsvName(std::string_view field) {
  field = TrimBlanks(field);
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    field = field.substr(1, field.size() - 2);
  }
  return AsciiUpperCase(TrimBlanks(field));
}

bool IsCsvHeader(std::string_view line) {
  bool epoch = false;
  bool meanMotion = false;
  while (true) {
    const auto comma = line.find(',');
    const std::string name = CsvName(line.substr(0, comma));
    epoch = epoch || name == "EPOCH";
    meanMotion = meanMotion || name == "MEAN_MOTION";
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  return epoch && meanMotion;
}

bool IsKvnVersionLine(std::string_view line) {
  line = TrimBlanks(line);
  if (!line.starts_with("CCSDS_OMM_VERS")) return false;
  return TrimBlanks(line.substr(14)).starts_with("=");
}

// A line that looks like line `number` of a TLE, however short: "1 " then the catalogue
// number's columns. A cut line is the TLE reader's to refuse, with its length.
bool LooksLikeTleLine(std::string_view line, char number) {
  return line.size() >= 8 && line[0] == number && line[1] == ' ';
}

// The start of an XML document is an `ndm` or `omm` element (with or without a namespace
// prefix), after any declaration, comments, processing instructions and document type.
bool IsOmmXml(std::string_view text) {
  for (;;) {
    text = TrimBlanks(text);
    if (text.starts_with("<?") || text.starts_with("<!--") || text.starts_with("<!")) {
      const std::string_view end = text.starts_with("<?")     ? "?>"
                                   : text.starts_with("<!--") ? "-->"
                                                              : ">";
      const auto at = text.find(end, 2);
      if (at == std::string_view::npos) return false;
      text.remove_prefix(at + end.size());
      continue;
    }
    if (!text.starts_with("<")) return false;
    std::size_t length = 1;
    while (length < text.size() &&
           std::string_view(" \t\r\n/>").find(text[length]) == std::string_view::npos) {
      ++length;
    }
    std::string_view name = text.substr(1, length - 1);
    if (const auto colon = name.rfind(':'); colon != std::string_view::npos)
      name.remove_prefix(colon + 1);
    const std::string upper = AsciiUpperCase(name);
    return upper == "NDM" || upper == "OMM";
  }
}

// A JSON array (or object) whose text names a field of an OMM; an empty array too.
bool IsOmmJson(std::string_view start) {
  if (start.empty() || (start.front() != '[' && start.front() != '{')) return false;
  const std::string_view after = TrimBlanks(start.substr(1));
  if (start.front() == '[' && (after.empty() || after.front() == ']')) return true;
  if (after.empty() || (after.front() != '{' && after.front() != '"')) return false;
  const std::string upper = AsciiUpperCase(start);
  for (const char* key : {"\"EPOCH\"", "\"MEAN_MOTION\"", "\"NORAD_CAT_ID\"", "\"OBJECT_NAME\""}) {
    if (upper.find(key) != std::string::npos) return true;
  }
  return false;
}

// The first line that is not blank or a COMMENT is "CCSDS_OMM_VERS = ..."; a start of
// nothing but comments (as far as it goes) counts too.
bool IsOmmKvn(std::string_view text) {
  // The start of a longer file may end inside a line, which then tells nothing.
  const bool cut = !text.empty() && text.back() != '\n' && text.back() != '\r';
  bool comments = false;
  while (!text.empty()) {
    const std::string_view line = TrimBlanks(NextLine(text));
    if (text.empty() && cut) return comments || line.starts_with("CCSDS_OMM_VERS");
    if (line.empty()) continue;
    if (line.starts_with("COMMENT")) {
      comments = true;
      continue;
    }
    return IsKvnVersionLine(line);
  }
  return comments;
}

}  // namespace

OrbitFileLayout RecogniseLayout(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::string_view start = TrimBlanks(text);
  if (IsOmmXml(start)) return OrbitFileLayout::OmmXml;
  if (IsOmmJson(start)) return OrbitFileLayout::OmmJson;
  const auto lines = FirstLines(text, 1, false);
  if (!lines.empty() && IsCsvHeader(lines.front())) return OrbitFileLayout::OmmCsv;
  if (IsOmmKvn(text)) return OrbitFileLayout::OmmKvn;
  const auto tle = FirstLines(text, 3, true);
  for (std::size_t i = 0; i + 1 < tle.size() && i < 2; ++i) {
    if (LooksLikeTleLine(tle[i], '1') && LooksLikeTleLine(tle[i + 1], '2')) {
      return OrbitFileLayout::Tle;
    }
  }
  return OrbitFileLayout::Classical;
}

bool MayBeClassicalAfterAll(OrbitFileLayout layout) {
  return layout == OrbitFileLayout::OmmXml || layout == OrbitFileLayout::OmmJson ||
         layout == OrbitFileLayout::OmmKvn;
}

namespace {

// A stream without the UTF-8 byte-order mark it may begin with.
class WithoutByteOrderMark final : public platform::ByteSource {
 public:
  explicit WithoutByteOrderMark(platform::ByteSource& source) : source_(source) {}
  std::size_t Read(char* buffer, std::size_t capacity) override {
    if (!started_) {
      started_ = true;
      while (head_.size() < kByteOrderMark.size()) {
        char byte[3];
        const std::size_t got = source_.Read(byte, kByteOrderMark.size() - head_.size());
        if (got == 0) break;
        head_.append(byte, got);
      }
      if (head_ == kByteOrderMark) head_.clear();
    }
    if (!head_.empty()) {
      const std::size_t count = std::min(capacity, head_.size());
      head_.copy(buffer, count);
      head_.erase(0, count);
      return count;
    }
    return source_.Read(buffer, capacity);
  }
  void SkipZeros() override { source_.SkipZeros(); }

 private:
  platform::ByteSource& source_;
  std::string head_;
  bool started_ = false;
};

}  // namespace

GpElementsRead ReadGpElements(platform::ByteSource& source, OrbitFileLayout layout,
                              const SetSink& sink) {
  WithoutByteOrderMark text(source);
  switch (layout) {
    case OrbitFileLayout::Tle:
      return ReadTle(text, sink);
    case OrbitFileLayout::OmmCsv:
      return ReadOmmCsv(text, sink);
    case OrbitFileLayout::OmmXml:
      return ReadOmmXml(text, sink);
    case OrbitFileLayout::OmmJson:
      return ReadOmmJson(text, sink);
    case OrbitFileLayout::OmmKvn:
      return ReadOmmKvn(text, sink);
    case OrbitFileLayout::Classical:
      break;
  }
  return RefusedRead("a classical elements file holds no element sets");
}

GpElementsRead ReadGpElements(std::string_view text, OrbitFileLayout layout) {
  return CollectSets(text, [layout](platform::ByteSource& source, const SetSink& sink) {
    return ReadGpElements(source, layout, sink);
  });
}

const char* LayoutName(OrbitFileLayout layout) {
  switch (layout) {
    case OrbitFileLayout::Classical:
      return "classical elements";
    case OrbitFileLayout::Tle:
      return "TLE";
    case OrbitFileLayout::OmmCsv:
      return "OMM CSV";
    case OrbitFileLayout::OmmXml:
      return "OMM XML";
    case OrbitFileLayout::OmmJson:
      return "OMM JSON";
    case OrbitFileLayout::OmmKvn:
      return "OMM KVN";
  }
  return "unknown";
}

}  // namespace orbigon::orbit
