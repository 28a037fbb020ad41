#include <string>

#include "orbit/files/gp_fields.hpp"
#include "orbit/files/omm_reader.hpp"
#include "orbit/files/omm_record.hpp"

namespace orbigon::orbit {
namespace {

// "META_START", "DATA_STOP" and the like: structure, not a field.
bool IsBlockMarker(std::string_view line) {
  if (!line.ends_with("_START") && !line.ends_with("_STOP")) return false;
  return line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") == std::string_view::npos;
}

}  // namespace

GpElementsRead ReadOmmKvn(std::string_view text) {
  OmmRecords records;
  int number = 0;
  while (!text.empty() && records.error.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = TrimBlanks(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    const std::string where = "KVN line " + std::to_string(number) + ": ";
    if (line.empty() || line.starts_with("COMMENT") || IsBlockMarker(line)) continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      records.error = where + "expected KEYWORD = value, not " + QuotedForMessage(line);
      break;
    }
    const std::string key = AsciiUpperCase(TrimBlanks(line.substr(0, equals)));
    std::string_view value = TrimBlanks(line.substr(equals + 1));
    if (value.ends_with(']')) {
      if (const auto unit = value.rfind('['); unit != std::string_view::npos) {
        value = TrimBlanks(value.substr(0, unit));
      }
    }
    if (key == "CCSDS_OMM_VERS") {
      records.records.emplace_back();
    } else if (records.records.empty()) {
      records.error = where + key.substr(0, 40) + " comes before CCSDS_OMM_VERS";
      break;
    }
    OmmFields& fields = records.records.back();
    if (fields.contains(key) && !MayRepeat(key)) {
      records.error = where + RepeatedKeyError(fields, records.records.size(), key);
      break;
    }
    if (!value.empty()) fields[key] = std::string(value);
  }
  return GpElementsFromOmm(records);
}

}  // namespace orbigon::orbit
