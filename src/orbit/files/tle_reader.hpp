// Two-line element sets (TLE), with or without a name line before each pair.
#pragma once

#include <string_view>

#include "orbit/files/gp_elements_read.hpp"

namespace orbigon::orbit {

// Every set of a TLE file, in file order. Lines end in LF, CR LF or CR; blank lines and lines
// whose first character is "#" are skipped. A set is line 1 and line 2 (columns as
// published by the catalogues; anything after column 69 is ignored), optionally preceded
// by a name line (a leading "0 " dropped, as in three-line files). A checksum in column 69
// that does not match the line is a warning, not a refusal.
//
// Refused, with the line number and the field: a line 1 without its line 2, a line 2
// without a line 1, two name lines in a row, a line 1 or 2 shorter than 68 columns, a field that
// is not a number, catalogue numbers that differ between the two lines. An empty file (no
// set) is refused too. Values are not judged: a set that describes no orbit is SGP4's to
// refuse, with its error code.
GpElementsRead ReadTle(std::string_view text);
// The same, a set at a time from `source` into `sink`, holding only the lines of one set.
GpElementsRead ReadTle(platform::ByteSource& source, const SetSink& sink);

// Whether `line` looks like line `number` (1 or 2) of a TLE: that digit, a blank, and at
// least 68 columns. Used to recognise a TLE file by its content.
bool IsTleLine(std::string_view line, char number);

}  // namespace orbigon::orbit
