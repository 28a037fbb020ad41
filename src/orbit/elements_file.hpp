// The orbital elements file: the display's aspect ratio and up to five satellites.
#pragma once

#include <string_view>

#include "orbit/satellite_table.hpp"
#include "platform/machine.hpp"

namespace orbigon::orbit {

// The file is a sequence of items, each value preceded by exactly one label item whose
// text is read and thrown away:
//
//   label, aspect ratio (real), label, number of satellites n (whole number),
//   then for each satellite: label, colour (whole number), and six times a label and a
//   real: semimajor axis (km), eccentricity, inclination, argument of perigee, right
//   ascension of the ascending node, true anomaly (all four in degrees).
//
// Items follow the platform's sequential input (platform::SequentialFile): an item ends
// at a comma or a line end, a number also at a blank, so a label with a comma in it is
// two items and shifts every later value. Whole numbers are reals rounded to the nearest
// integer, half to even. Nothing after the last item of satellite n is read.
//
// Fills `count` and entries 1 to n of `table` (colour and elements, the angles converted
// to radians); entries above n and every `state` are left alone. Returns the aspect
// ratio (display window width over height).
//
// Fatal errors (through Machine::Fatal): the platform's for a file that cannot be
// opened, a read past the end of the file and a number out of range; "Aspect ratio must
// be greater than zero" right after a ratio <= 0 is read; "Subscript out of range" right
// after a negative count is read, and "Too many satellites: at most 5" after a count
// above MaxSatellites.
double ReadElementsFile(platform::Machine& machine, std::string_view fileName,
                        SatelliteTable& table);

}  // namespace orbigon::orbit
