// Formatting of a real through a picture such as "Latitude  ###.##".
#pragma once

#include <string>
#include <string_view>

namespace orbigon::platform {

// Characters other than the run of '#' (with at most one '.') stand as they are; the run
// holds the value right-aligned, rounded to as many decimals as there are '#' after the
// point. A value below 1 shows a 0 before the point when there is room ("   0.50"); a
// value too wide for the field is shown whole behind a '%' ("%1234.50").
std::string FormatPicture(std::string_view picture, double value);

}  // namespace orbigon::platform
