// The display of one selection, from its answers to the finished picture.
#pragma once

#include "app/program.hpp"
#include "app/typed_selection.hpp"

namespace orbigon::app {

// Derives the epoch values, loads the satellites, asks the viewpoint, draws the globe,
// marks the epoch positions when the plotted span starts there, runs the display loop,
// waits for a key (without single step) and returns on the text screen. With `typed`, the
// viewpoint's answers are typed for the user: the options', else the point under the
// first satellite at the epoch.
void RunSelectionDisplay(Program& program, const TypedSelection* typed = nullptr);

// Prints the epoch caption (the date and clock as typed) over the top-left corner.
void PrintEpochCaption(Program& program);

// Seconds after the epoch of the first displayed step: the epoch itself when the display
// starts there, else the first of the loop's step ends inside the window.
double FirstDisplayedTime(const SelectionSettings& s);

// How many steps the picture shows: the epoch's markers when the display starts there,
// and every step of the loop that ends inside the display window.
std::size_t DisplayedSteps(const SelectionSettings& s);

// The text shown when the epoch date falls in the ten days the 1582 calendar reform
// dropped; the program stops after showing it.
[[noreturn]] void StopForMissingDate(platform::Machine& machine);

}  // namespace orbigon::app
