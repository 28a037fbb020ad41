// The picture's markers, inline: the display loop marks every satellite at every step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "app/picture.hpp"
#include "app/program.hpp"
#include "display/marker.hpp"
#include "display/track.hpp"

namespace orbigon::app {

// Draws without storing, so Draw can replay kept markers through it while it walks points_ and
// marks_, and those lists do not grow under the loop.
[[gnu::always_inline]] inline bool SelectionPicture::MarkWith(Program& program, int k,
                                                              const std::array<double, 3>& position,
                                                              bool eclipsed) {
  const auto i = static_cast<std::size_t>(k - 1);
  const std::int16_t own = program.selection.satellites.record(k).colour;
  const std::int16_t colour = eclipsed ? display::EclipsedColour(own) : own;
  // The epoch markers are each drawn from a zero state.
  display::MarkerState fresh{};
  // An epoch marker changes only the throwaway state, so the loop's first step still starts from
  // the state that Begin or Draw zeroed.
  display::MarkerState& state = painter_.epoch ? fresh : painter_.markers[i];
  const bool drawn =
      display::PlotMarker(program.machine, program.selection.viewMatrix, state, position, colour);
  if (program.options.lines) {
    display::JoinTrack(program.machine, painter_.lines[i], state.last, drawn, own, colour);
  }
  painter_.drawnThisStep[i] = drawn;
  // Written even when no marker was set; DrawRings reads it only where drawnThisStep is true.
  painter_.drawnAt[i] = {state.last.east, state.last.north};
  return drawn;
}

[[gnu::always_inline]] inline bool SelectionPicture::Mark(Program& program, int k,
                                                          const std::array<double, 3>& position,
                                                          bool eclipsed) {
  // Once BeginStep has given up keeping, markers are still drawn but no longer stored.
  if (kept_ && !steps_.empty()) {
    points_.push_back({position});
    marks_.push_back({.satellite = static_cast<std::int8_t>(k), .eclipsed = eclipsed});
    // Exclusive end: with two satellites, the first step ends at 2 and the next covers points 2
    // and 3, ending at 4.
    steps_.back().end = static_cast<std::uint32_t>(points_.size());
  }
  return MarkWith(program, k, position, eclipsed);
}

}  // namespace orbigon::app
