#include <optional>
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

GpElementsRead ReadOmmKvn(platform::ByteSource& source, const SetSink& sink) {
  OmmSets sets(sink);
  LineStream lines(source);
  std::optional<OmmFields> message;  // the one being read
  std::string error;
  while (const std::optional<std::string_view> next = lines.Next()) {
    const std::string_view line = TrimBlanks(*next);
    const std::string where = "KVN line " + std::to_string(lines.number()) + ": ";
    if (line.empty() || line.starts_with("COMMENT") || IsBlockMarker(line)) continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      error = where + "expected KEYWORD = value, not " + QuotedForMessage(line);
      break;
    }
    const std::string key = AsciiUpperCase(TrimBlanks(line.substr(0, equals)));
    std::string_view value = TrimBlanks(line.substr(equals + 1));
    // A unit in brackets follows numbers only ("15.5 [rev/day]"); a text such as a name
    // ("IRIDIUM 7 [+]") keeps its brackets.
    if (value.ends_with(']')) {
      if (const auto unit = value.rfind('['); unit != std::string_view::npos) {
        const std::string_view quantity = TrimBlanks(value.substr(0, unit));
        if (ParseDecimal(quantity)) value = quantity;
      }
    }
    if (key == "CCSDS_OMM_VERS") {
      if (message && !sets.Take(*message)) {
        message.reset();
        break;
      }
      message.emplace();
    } else if (!message) {
      error = where + key.substr(0, 40) + " comes before CCSDS_OMM_VERS";
      break;
    }
    if (message->contains(key) && !MayRepeat(key)) {
      error = where + RepeatedKeyError(*message, sets.count() + 1, key);
      break;
    }
    if (!value.empty()) (*message)[key] = std::string(value);
  }
  if (error.empty()) error = lines.error();
  if (error.empty() && message) sets.Take(*message);
  return sets.Finish(error);
}

GpElementsRead ReadOmmKvn(std::string_view text) {
  return CollectSets(text, [](platform::ByteSource& source, const SetSink& sink) {
    return ReadOmmKvn(source, sink);
  });
}

}  // namespace orbigon::orbit
