// The four layouts of an Orbit Mean-Elements Message file. Each splits the file into its
// messages and leaves their fields to OmmSets (orbit/files/omm_record.hpp), so the same element
// set reads the same from any layout. Each reads either a whole text or a stream, a
// message at a time into a sink, holding no more than one message (kLongestRecord). Input is
// untrusted: every reader is bounded in depth and refuses what it does not understand, with the
// line or record.
#pragma once

#include <string_view>

#include "orbit/files/gp_elements_read.hpp"

namespace orbigon::orbit {

// A header line of keywords, then one message per line, values found by column name;
// fields may be quoted ("..." with "" for a quote). Blank lines are skipped, an empty
// value counts as absent, a line with another number of fields than the header is refused.
GpElementsRead ReadOmmCsv(std::string_view text);
GpElementsRead ReadOmmCsv(platform::ByteSource& source, const SetSink& sink);

// An XML document of `omm` elements (usually under `ndm`): every element without children
// inside an `omm` is a field, its name without a namespace prefix. Comments, processing
// instructions, CDATA and the five predefined and numeric character references are read;
// a document type declaration is refused.
GpElementsRead ReadOmmXml(std::string_view text);
GpElementsRead ReadOmmXml(platform::ByteSource& source, const SetSink& sink);

// A JSON array of flat objects (or one object); values are numbers, texts (numbers may be
// quoted), true, false or null (absent). A nested array or object is refused.
GpElementsRead ReadOmmJson(std::string_view text);
GpElementsRead ReadOmmJson(platform::ByteSource& source, const SetSink& sink);

// Keyword = value notation: each "CCSDS_OMM_VERS = ..." line starts a message; COMMENT,
// blank and block marker lines (META_START, ...) are skipped, a unit in brackets after a
// value is dropped.
GpElementsRead ReadOmmKvn(std::string_view text);
GpElementsRead ReadOmmKvn(platform::ByteSource& source, const SetSink& sink);

}  // namespace orbigon::orbit
