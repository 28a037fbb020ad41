// The visible text of the virtual PC's screen, as snapshots and the web page give it.
#pragma once

#include <string>

namespace orbigon::platform {
class Machine;
}

namespace orbigon::frontends {

// The visible text of the screen shown: 25 lines on the text screen, 30 on the graphics
// screen, each row's 80 columns in UTF-8 with trailing blanks removed (an empty cell
// counts as a blank), each line ending with "\n".
std::string ScreenText(const platform::Machine& machine);

}  // namespace orbigon::frontends
