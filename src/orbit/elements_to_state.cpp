#include "orbit/elements_to_state.hpp"

#include <cmath>

#include "common/constants.hpp"

namespace orbigon::orbit {

std::optional<StateVector> ElementsToState(const ElementSet& elements) {
  const double a = elements.semimajorAxis;
  const double e = elements.eccentricity;

  // The evaluation order below is part of the model: the epoch state must be the same
  // to the last bit wherever it is computed.
  const double p = (1.0 - e * e) * a;
  if (!(p > 0.0)) return std::nullopt;  // also refuses a NaN p
  const double denominator = 1.0 + e * std::cos(elements.trueAnomaly);
  // At or beyond a hyperbola's asymptote the radius would be infinite or negative: the
  // point of the other branch, not of this orbit. (Also refuses a NaN.)
  if (!(denominator > 0.0)) return std::nullopt;
  const double r = p / denominator;

  const double u = elements.argumentOfPerigee + elements.trueAnomaly;
  const double su = std::sin(u);
  const double cu = std::cos(u);
  const double si = std::sin(elements.inclination);
  const double ci = std::cos(elements.inclination);
  const double sO = std::sin(elements.rightAscension);
  const double cO = std::cos(elements.rightAscension);

  const double k = std::sqrt(EarthGravParameter / p);
  const double c5 = e * std::cos(elements.argumentOfPerigee) + cu;
  const double c6 = e * std::sin(elements.argumentOfPerigee) + su;

  const StateVector state{
      (cO * cu - sO * ci * su) * r,   //
      (sO * cu + ci * su * cO) * r,   //
      r * si * su,                    //
      -k * (cO * c6 + sO * ci * c5),  //
      -k * (sO * c6 - cO * ci * c5),  //
      k * c5 * si,
  };
  for (const double component : state) {
    if (!std::isfinite(component)) return std::nullopt;
  }
  return state;
}

}  // namespace orbigon::orbit
