// The orbital elements file: the display's aspect ratio and up to five satellites.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "orbit/satellite_table.hpp"
#include "platform/item_scanner.hpp"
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
// Items follow the platform's sequential input (platform::ItemScanner): an item ends at a
// comma or a line end, a number also at a blank, so a label with a comma in it is two items
// and shifts every later value. Whole numbers are reals rounded to the nearest integer,
// half to even. Nothing after the last item of satellite n is read.

// Why the items do not make an elements file, in the order the reading meets them.
enum class ElementsFault {
  InputPastEnd,            // the items end before the last value
  Overflow,                // a number out of range (a whole number outside 16 bits)
  AspectRatioNotPositive,  // right after a ratio <= 0 is read
  NegativeCount,           // right after a negative count is read
  TooManySatellites,       // right after a count above MaxSatellites is read
};

// The message that ends the program for `fault`: "Input past end of file", "Overflow",
// "Aspect ratio must be greater than zero", "Subscript out of range", "Too many
// satellites: at most 5".
std::string ElementsFaultMessage(ElementsFault fault);

struct ElementsFileContents {
  double aspectRatio = 0.0;  // display window width over height, > 0
  SatelliteTable table{};
};

// The contents that `items` hold: `table` with its count and entries 1 to n replaced
// (colour and elements, the angles converted to radians), entries above n and every
// `state` as they were; or the first fault met.
std::variant<ElementsFileContents, ElementsFault> ReadElementsItems(platform::ItemScanner& items,
                                                                    const SatelliteTable& table);

// Reads the file `fileName` into `table` as ReadElementsItems does and returns the aspect
// ratio. Fatal errors (through Machine::Fatal): the platform's for a file that cannot be
// opened or read, and the message of any ElementsFault; `table` is then unchanged.
// With a `preface`, standard error hears the fault as PREFACE + MESSAGE (the screen the
// message alone).
double ReadElementsFile(platform::Machine& machine, std::string_view fileName,
                        SatelliteTable& table, std::string_view preface = {});

// The aspect ratio of `fileName` read as an elements file into `table`, or std::nullopt
// (with `table` unchanged) when its items do not make one; a file that cannot be opened
// or read is fatal as above.
std::optional<double> TryReadElementsFile(platform::Machine& machine, std::string_view fileName,
                                          SatelliteTable& table);

// Whether the start of a file (`start`) could be an elements file: it is empty, or its
// second item, the first value, begins with a number. A web page, a message such as "No GP
// data found" or a JSON text is not.
bool PlausiblyClassical(std::string_view start);

}  // namespace orbigon::orbit
