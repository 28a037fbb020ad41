#include "orbit/files/omm_record.hpp"

#include <optional>

#include "common/clean_text.hpp"
#include "orbit/files/gp_fields.hpp"

namespace orbigon::orbit {
namespace {

// "1998-067A" as the TLE writes it, "98067A"; any other form as it is.
std::string TleDesignator(std::string_view objectId) {
  if (objectId.size() >= 9 && objectId[4] == '-' &&
      objectId.substr(0, 4).find_first_not_of("0123456789") == std::string_view::npos &&
      objectId.substr(5, 3).find_first_not_of("0123456789") == std::string_view::npos) {
    return std::string(objectId.substr(2, 2)).append(objectId.substr(5));
  }
  return std::string(objectId);
}

// "OMM record N (NAME): ", the start of every message about one record.
std::string RecordPlace(const OmmFields& fields, std::size_t number) {
  std::string where = "OMM record " + std::to_string(number);
  if (const auto found = fields.find("OBJECT_NAME"); found != fields.end()) {
    const std::string_view name = TrimBlanks(found->second);
    if (!name.empty()) where += " (" + CleanText(name) + ")";
  }
  return where + ": ";
}

class RecordReader {
 public:
  RecordReader(const OmmFields& fields, std::size_t number)
      : fields_(fields), where_(RecordPlace(fields, number)) {}

  std::optional<MeanElements> Read() {
    const std::string theory = AsciiUpperCase(Text("MEAN_ELEMENT_THEORY"));
    if (Has("MEAN_ELEMENT_THEORY") && theory != "SGP4") {
      return Fail("its mean elements are of the theory " + QuotedForMessage(theory) + ", not SGP4");
    }
    if (Has("EPHEMERIS_TYPE")) {
      const auto type = ParseWhole(Text("EPHEMERIS_TYPE"));
      if (!type || *type != 0) {
        return Fail("EPHEMERIS_TYPE " + QuotedForMessage(Text("EPHEMERIS_TYPE")) +
                    " is not 0 (SGP4)");
      }
    }
    MeanElements set;
    set.name = CleanText(Text("OBJECT_NAME"));
    set.designator = CleanText(TleDesignator(Text("OBJECT_ID")));
    const auto catalog = CatalogNumber(Text("NORAD_CAT_ID"));
    if (!catalog) return Malformed("NORAD_CAT_ID");
    set.catalogNumber = *catalog;
    const std::string_view classification = Text("CLASSIFICATION_TYPE");
    if (classification.size() > 1) return Malformed("CLASSIFICATION_TYPE");
    if (classification.size() == 1) set.classification = classification[0];

    if (!Has("EPOCH")) return Missing("EPOCH");
    const auto epoch = IsoEpoch(Text("EPOCH"));
    if (!epoch) return Malformed("EPOCH");
    set.epochJd = epoch->day;
    set.epochJdFraction = epoch->fraction;

    if (!Required("MEAN_MOTION", set.meanMotion_revPerDay) ||
        !Required("ECCENTRICITY", set.eccentricity) ||
        !Required("INCLINATION", set.inclination_deg) ||
        !Required("RA_OF_ASC_NODE", set.rightAscension_deg) ||
        !Required("ARG_OF_PERICENTER", set.argumentOfPerigee_deg) ||
        !Required("MEAN_ANOMALY", set.meanAnomaly_deg) || !Required("BSTAR", set.bstar) ||
        !Optional("MEAN_MOTION_DOT", set.meanMotionDot) ||
        !Optional("MEAN_MOTION_DDOT", set.meanMotionDdot)) {
      return std::nullopt;
    }
    double counter = 0;
    if (!OptionalWhole("ELEMENT_SET_NO", counter)) return std::nullopt;
    set.elementSetNumber = static_cast<int>(counter);
    if (!OptionalWhole("REV_AT_EPOCH", counter)) return std::nullopt;
    set.revolutionNumber = static_cast<long>(counter);
    return set;
  }

  const std::string& error() const { return error_; }

 private:
  bool Has(std::string_view key) const { return fields_.find(key) != fields_.end(); }

  std::string_view Text(std::string_view key) const {
    const auto found = fields_.find(key);
    return found == fields_.end() ? std::string_view() : TrimBlanks(found->second);
  }

  std::nullopt_t Fail(const std::string& message) {
    error_ = where_ + message;
    return std::nullopt;
  }
  std::nullopt_t Missing(std::string_view key) { return Fail(std::string(key) + " is missing"); }
  std::nullopt_t Malformed(std::string_view key) {
    return Fail(std::string(key) + " is not valid: " + QuotedForMessage(Text(key)));
  }

  bool Required(std::string_view key, double& out) {
    if (!Has(key)) {
      Missing(key);
      return false;
    }
    return Optional(key, out);
  }

  bool Optional(std::string_view key, double& out) {
    if (!Has(key)) return true;
    const auto value = ParseDecimal(Text(key));
    if (!value) {
      Malformed(key);
      return false;
    }
    out = *value;
    return true;
  }

  // A counter: a whole number from 0 to 999999999, 0 when absent or empty.
  bool OptionalWhole(std::string_view key, double& out) {
    out = 0;
    if (Text(key).empty()) return true;
    const auto value = ParseWhole(Text(key));
    if (!value || *value < 0 || *value > 999999999) {
      Malformed(key);
      return false;
    }
    out = static_cast<double>(*value);
    return true;
  }

  const OmmFields& fields_;
  std::string where_;
  std::string error_;
};

}  // namespace

bool MayRepeat(const std::string& key) {
  return key == "COMMENT" || key == "USER_DEFINED";
}

std::string RepeatedKeyError(const OmmFields& fields, std::size_t number, const std::string& key) {
  return RecordPlace(fields, number) + key.substr(0, 40) + " is given twice";
}

bool OmmSets::Take(const OmmFields& fields) {
  if (!read_.error.empty()) return false;
  RecordReader reader(fields, read_.count + 1);
  auto set = reader.Read();
  if (!set) {
    read_.error = reader.error();
    return false;
  }
  ++read_.count;
  sink_(std::move(*set));
  return true;
}

GpElementsRead OmmSets::Finish(const std::string& layoutError) {
  if (!layoutError.empty()) return RefusedRead(layoutError);
  if (!read_.error.empty()) return RefusedRead(read_.error);
  if (read_.count == 0) return RefusedRead("the file holds no element set");
  return std::move(read_);
}

GpElementsRead GpElementsFromOmm(const OmmRecords& records) {
  std::vector<MeanElements> sets;
  const SetSink keep = [&sets](MeanElements&& set) { sets.push_back(std::move(set)); };
  OmmSets maker(keep);
  for (const OmmFields& fields : records.records) {
    if (!records.error.empty() || !maker.Take(fields)) break;
  }
  GpElementsRead read = maker.Finish(records.error);
  if (read.ok()) read.sets = std::move(sets);
  return read;
}

}  // namespace orbigon::orbit
