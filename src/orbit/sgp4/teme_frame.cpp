#include "orbit/sgp4/teme_frame.hpp"

#include <cmath>

namespace orbigon::orbit {

StateVector TemeToTrueEquinox(const TemeState& teme, double equationOfEquinoxes_rad) {
  const double c = std::cos(equationOfEquinoxes_rad);
  const double s = std::sin(equationOfEquinoxes_rad);
  const auto& r = teme.position_km;
  const auto& v = teme.velocity_km_s;
  return {r[0] * c - r[1] * s, r[0] * s + r[1] * c, r[2],
          v[0] * c - v[1] * s, v[0] * s + v[1] * c, v[2]};
}

}  // namespace orbigon::orbit
