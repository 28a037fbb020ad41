#include "orbit/element_set_file.hpp"

#include <string>
#include <vector>

#include "orbit/element_set_fields.hpp"
#include "orbit/omm_reader.hpp"
#include "orbit/tle_reader.hpp"

namespace orbigon::orbit {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The first `count` lines that are neither blank nor, when `skipComments`, "#" comments.
std::vector<std::string_view> FirstLines(std::string_view text, std::size_t count,
                                         bool skipComments) {
  std::vector<std::string_view> lines;
  while (!text.empty() && lines.size() < count) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (TrimBlanks(line).empty() || (skipComments && line.front() == '#')) continue;
    lines.push_back(line);
  }
  return lines;
}

bool IsCsvHeader(std::string_view line) {
  bool epoch = false;
  bool meanMotion = false;
  while (true) {
    const auto comma = line.find(',');
    const std::string name = AsciiUpperCase(TrimBlanks(line.substr(0, comma)));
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

}  // namespace

ElementSetLayout RecogniseLayout(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::string_view start = TrimBlanks(text.substr(0, 256));
  const std::string head = AsciiUpperCase(start.substr(0, 5));
  if (head.starts_with("<?XML") || head.starts_with("<NDM") || head.starts_with("<OMM")) {
    return ElementSetLayout::OmmXml;
  }
  if (!start.empty() && (start.front() == '[' || start.front() == '{')) {
    const std::string_view after = TrimBlanks(start.substr(1));
    if (start.size() == 1 || (!after.empty() && (after.front() == '{' || after.front() == '"' ||
                                                 after.front() == ']'))) {
      return ElementSetLayout::OmmJson;
    }
  }
  const auto lines = FirstLines(text, 3, false);
  if (!lines.empty() && IsCsvHeader(lines.front())) return ElementSetLayout::OmmCsv;
  for (const std::string_view line : FirstLines(text, 16, true)) {
    if (line.starts_with("COMMENT")) continue;
    if (IsKvnVersionLine(line)) return ElementSetLayout::OmmKvn;
    break;
  }
  const auto tle = FirstLines(text, 3, true);
  for (std::size_t i = 0; i + 1 < tle.size() && i < 2; ++i) {
    if (IsTleLine(tle[i], '1') && IsTleLine(tle[i + 1], '2')) return ElementSetLayout::Tle;
  }
  return ElementSetLayout::Classical;
}

ElementSetRead ReadElementSets(std::string_view text, ElementSetLayout layout) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  switch (layout) {
    case ElementSetLayout::Tle:
      return ReadTle(text);
    case ElementSetLayout::OmmCsv:
      return ReadOmmCsv(text);
    case ElementSetLayout::OmmXml:
      return ReadOmmXml(text);
    case ElementSetLayout::OmmJson:
      return ReadOmmJson(text);
    case ElementSetLayout::OmmKvn:
      return ReadOmmKvn(text);
    case ElementSetLayout::Classical:
      break;
  }
  return RefusedRead("a classical elements file holds no element sets");
}

const char* LayoutName(ElementSetLayout layout) {
  switch (layout) {
    case ElementSetLayout::Classical:
      return "classical elements";
    case ElementSetLayout::Tle:
      return "TLE";
    case ElementSetLayout::OmmCsv:
      return "OMM CSV";
    case ElementSetLayout::OmmXml:
      return "OMM XML";
    case ElementSetLayout::OmmJson:
      return "OMM JSON";
    case ElementSetLayout::OmmKvn:
      return "OMM KVN";
  }
  return "unknown";
}

}  // namespace orbigon::orbit
