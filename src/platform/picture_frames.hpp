// The picture as it grows, for an output that keeps it so (an animation).
#pragma once

#include <cstddef>

namespace orbigon::platform {

class Machine;

// Told of each selection's picture: when it begins, after every displayed step, and once
// it is finished (at the wait for its key, or when a single-stepped run ends).
class PictureFrames {
 public:
  virtual ~PictureFrames() = default;
  // A picture begins that will show `displayedSteps` steps (the epoch's markers count as
  // one when the display starts there).
  virtual void Begin(std::size_t displayedSteps) = 0;
  // The graphics screen after one displayed step.
  virtual void Step(const Machine& machine) = 0;
  // The finished picture.
  virtual void Finish(const Machine& machine) = 0;
};

}  // namespace orbigon::platform
