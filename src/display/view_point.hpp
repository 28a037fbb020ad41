// A point as the viewer sees it, and the rule that keeps the far side of the globe hidden.
#pragma once

#include "display/matrix.hpp"

namespace orbigon::display {

// One point in view coordinates: east and north in the window (view axes 2 and 3), depth
// toward the viewer (axis 1), and the square of its distance from the picture's centre.
struct ViewPoint {
  double east = 0, north = 0, depth = 0, radiusSquared = 0;
};

// The view point of the Earth-fixed `position` (Earth radii).
// Each coordinate is the sum MatrixTimesVector forms, from 0 and in the same order, so the
// bits are its own; kept in registers, without the round trip through a vector in memory.
inline ViewPoint ToViewPoint(const ViewMatrix& view, const RealVector& position) {
  const double x = position(1), y = position(2), z = position(3);
  const auto row = [&](int i) {
    double sum = 0.0;
    sum += view(i, 1) * x;
    sum += view(i, 2) * y;
    sum += view(i, 3) * z;
    return sum;
  };
  const double depth = row(1), east = row(2), north = row(3);
  return {east, north, depth, east * east + north * north};
}

// Whether a point is shown after `previous` (a marker set, a map segment drawn): both in
// front (depth >= 0), or both clear of the globe's disc (radius >= 1). A point behind the
// globe but outside its disc is visible; so is a track that crosses the disc in front.
// The squared distance is compared with 1: a double's square root is 1 or more exactly
// when the double is, so no root is needed.
inline bool BothInFrontOrClearOfDisc(const ViewPoint& previous, const ViewPoint& current) {
  const bool bothInFront = current.depth >= 0.0 && previous.depth >= 0.0;
  const bool bothClearOfDisc = current.radiusSquared >= 1.0 && previous.radiusSquared >= 1.0;
  return bothInFront || bothClearOfDisc;
}

}  // namespace orbigon::display
