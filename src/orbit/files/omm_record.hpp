// An Orbit Mean-Elements Message (OMM, CCSDS 502.0) as its fields by name, whatever the
// layout it came in, and the element set those fields give.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "orbit/files/gp_elements_read.hpp"

namespace orbigon::orbit {

// Keyword (upper case, e.g. "MEAN_MOTION") to its value as written.
using OmmFields = std::map<std::string, std::string, std::less<>>;

// The messages of one file, or why the file's layout could not be read.
struct OmmRecords {
  std::vector<OmmFields> records;
  std::string error;  // empty when read
};

// Whether a field may appear more than once in one message (COMMENT, USER_DEFINED in XML);
// any other key given twice makes the message ambiguous and is refused.
bool MayRepeat(const std::string& key);

// "OMM record N (NAME): KEY is given twice", for the message `number` (from 1) whose fields
// read so far are `fields`.
std::string RepeatedKeyError(const OmmFields& fields, std::size_t number, const std::string& key);

// The element sets of `records`, in order. Each needs EPOCH, MEAN_MOTION, ECCENTRICITY,
// INCLINATION, RA_OF_ASC_NODE, ARG_OF_PERICENTER, MEAN_ANOMALY and BSTAR; OBJECT_NAME,
// OBJECT_ID, NORAD_CAT_ID, CLASSIFICATION_TYPE, ELEMENT_SET_NO, REV_AT_EPOCH,
// MEAN_MOTION_DOT and MEAN_MOTION_DDOT are read when present. A message whose
// MEAN_ELEMENT_THEORY is not SGP4 or whose EPHEMERIS_TYPE is not 0 is refused, as is a
// missing or malformed field. Values are not judged: a set that describes no orbit (an
// eccentricity of 1.2, a mean motion of 0) is SGP4's to refuse, with its error code.
// Messages name the record by number and object name.
GpElementsRead GpElementsFromOmm(const OmmRecords& records);

// The same a message at a time, for a reader that streams: each message's set goes to
// `sink` as soon as the message is complete.
class OmmSets {
 public:
  explicit OmmSets(const SetSink& sink) : sink_(sink) {}
  // The next message (number count() + 1); false, with the reason kept, when it is refused.
  bool Take(const OmmFields& fields);
  std::size_t count() const { return read_.count; }
  // What was read; `layoutError` (the layout's own, empty if none) comes first.
  GpElementsRead Finish(const std::string& layoutError);

 private:
  const SetSink& sink_;
  GpElementsRead read_;
};

}  // namespace orbigon::orbit
