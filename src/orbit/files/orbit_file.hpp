// Which kind of file the user named, told by its content, and its element sets.
#pragma once

#include <string_view>

#include "orbit/files/gp_elements_read.hpp"

namespace orbigon::orbit {

enum class OrbitFileLayout {
  Classical,  // the orbital elements file of labelled values (orbit/files/elements_file.hpp)
  Tle,
  OmmCsv,
  OmmXml,
  OmmJson,
  OmmKvn,
};

// The layout of a file from the evidence of its start (`text`, as much of the file as the
// caller reads for this): a UTF-8 byte-order mark, blanks and line ends (LF, CR LF or CR)
// are passed over, and then
//   an XML element `ndm` or `omm` (any namespace prefix) as the first element, after a
//   declaration, comments and processing instructions          -> OmmXml
//   "[" or "{" and then "{", "\"" or "]", naming a field of an OMM  -> OmmJson
//   a first line of comma-separated names holding EPOCH and MEAN_MOTION, quoted or not
//                                                               -> OmmCsv
//   a first line "CCSDS_OMM_VERS = ..." after COMMENT and blank lines  -> OmmKvn
//   a line "1 ..." as the first or second line (blank and "#" lines aside), followed by
//   a line "2 ...", however short                               -> Tle
// and anything else is a classical elements file.
OrbitFileLayout RecogniseLayout(std::string_view text);

// Whether a file of `layout` that its reader refuses may still be a classical elements file
// whose first label begins like that layout ("<", "[", "{", "CCSDS_OMM_VERS", "COMMENT"):
// the caller then reads it as one, and reports the layout's error only when that fails too.
bool MayBeClassicalAfterAll(OrbitFileLayout layout);

// The element sets of a file of layout `layout` (not Classical).
GpElementsRead ReadGpElements(std::string_view text, OrbitFileLayout layout);
// The same from a stream, each set handed to `sink` as it is read, nothing kept.
GpElementsRead ReadGpElements(platform::ByteSource& source, OrbitFileLayout layout,
                              const SetSink& sink);

// "TLE", "OMM CSV", ... for messages.
const char* LayoutName(OrbitFileLayout layout);

}  // namespace orbigon::orbit
