#include "orbit/files/orbit_file.hpp"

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

OrbitFileLayout RecogniseLayout(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::string_view start = TrimBlanks(text.substr(0, 256));
  const std::string head = AsciiUpperCase(start.substr(0, 5));
  if (head.starts_with("<?XML") || head.starts_with("<NDM") || head.starts_with("<OMM")) {
    return OrbitFileLayout::OmmXml;
  }
  if (!start.empty() && (start.front() == '[' || start.front() == '{')) {
    const std::string_view after = TrimBlanks(start.substr(1));
    if (start.size() == 1 || (!after.empty() && (after.front() == '{' || after.front() == '"' ||
                                                 after.front() == ']'))) {
      return OrbitFileLayout::OmmJson;
    }
  }
  const auto lines = FirstLines(text, 3, false);
  if (!lines.empty() && IsCsvHeader(lines.front())) return OrbitFileLayout::OmmCsv;
  for (const std::string_view line : FirstLines(text, 16, true)) {
    if (line.starts_with("COMMENT")) continue;
    if (IsKvnVersionLine(line)) return OrbitFileLayout::OmmKvn;
    break;
  }
  const auto tle = FirstLines(text, 3, true);
  for (std::size_t i = 0; i + 1 < tle.size() && i < 2; ++i) {
    if (IsTleLine(tle[i], '1') && IsTleLine(tle[i + 1], '2')) return OrbitFileLayout::Tle;
  }
  return OrbitFileLayout::Classical;
}

GpElementsRead ReadGpElements(std::string_view text, OrbitFileLayout layout) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  switch (layout) {
    case OrbitFileLayout::Tle:
      return ReadTle(text);
    case OrbitFileLayout::OmmCsv:
      return ReadOmmCsv(text);
    case OrbitFileLayout::OmmXml:
      return ReadOmmXml(text);
    case OrbitFileLayout::OmmJson:
      return ReadOmmJson(text);
    case OrbitFileLayout::OmmKvn:
      return ReadOmmKvn(text);
    case OrbitFileLayout::Classical:
      break;
  }
  return RefusedRead("a classical elements file holds no element sets");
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
