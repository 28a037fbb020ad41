// Which kind of file the user named, told by its content, and its element sets.
#pragma once

#include <string_view>

#include "orbit/files/gp_elements_read.hpp"

namespace orbigon::orbit {

enum class OrbitFileLayout {
  Classical,  // the orbital elements file of labelled values (orbit/elements_file.hpp)
  Tle,
  OmmCsv,
  OmmXml,
  OmmJson,
  OmmKvn,
};

// The layout of a file from its first meaningful content (a UTF-8 byte-order mark, blank
// lines and, for a TLE, "#" comment lines are passed over):
//   "<?xml", "<ndm" or "<omm"                  -> OmmXml
//   "[" or "{" followed by "{", "\"" or "]"    -> OmmJson
//   a line "CCSDS_OMM_VERS = ..."              -> OmmKvn
//   a line of comma-separated names holding EPOCH and MEAN_MOTION  -> OmmCsv
//   a TLE line 1 as the first or second line, followed by a line 2  -> Tle
// and anything else is a classical elements file.
OrbitFileLayout RecogniseLayout(std::string_view text);

// The element sets of a file of layout `layout` (not Classical).
GpElementsRead ReadGpElements(std::string_view text, OrbitFileLayout layout);

// "TLE", "OMM CSV", ... for messages.
const char* LayoutName(OrbitFileLayout layout);

}  // namespace orbigon::orbit
