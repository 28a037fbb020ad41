// The integration loop written the plain way: full 13-stage sums over every coupling,
// zeros included, with 1-based indices, one statement per rule of the algorithm. The
// library's loop skips the zero couplings; it must give the same bits.
#pragma once

#include <cmath>

#include "orbit/orbit_derivative.hpp"
#include "orbit/rkf78.hpp"

namespace orbigon::orbit::testing {

inline void LiteralRkf78(double& t, double tf, double h0, double tol, StateVector& x,
                         long& attempts) {
  const Rkf78Tableau& tab = kRkf78Tableau;
  const auto alpha = [&](int k) { return tab.alpha[k - 1]; };
  const auto beta = [&](int k, int j) { return tab.beta[k - 1][j - 1]; };
  const auto c = [&](int k) { return tab.c[k - 1]; };
  double f[7][14];  // f[i][k], i = 1..6, k = 1..13
  StateVector dydt{};

  const double s = tf > t ? 1.0 : (tf < t ? -1.0 : 0.0);
  double h = std::abs(h0) * s;
  for (;;) {
    const double ti = t;
    const StateVector saved = x;
    if (std::abs(h) > std::abs(tf - t)) h = tf - t;
    if (std::abs(t - tf) < 1e-8) break;
    ++attempts;
    OrbitDerivative(t, x, dydt);
    for (int i = 1; i <= 6; ++i) f[i][1] = dydt[i - 1];
    for (int k = 2; k <= 13; ++k) {
      for (int i = 1; i <= 6; ++i) {
        double sum = 0.0;
        for (int j = 1; j <= k - 1; ++j) sum = sum + beta(k, j) * f[i][j];
        x[i - 1] = saved[i - 1] + h * sum;
      }
      t = ti + alpha(k) * h;
      OrbitDerivative(t, x, dydt);
      for (int i = 1; i <= 6; ++i) f[i][k] = dydt[i - 1];
    }
    for (int i = 1; i <= 6; ++i) {
      double sum = 0.0;
      for (int k = 1; k <= 13; ++k) sum = sum + c(k) * f[i][k];
      x[i - 1] = saved[i - 1] + h * sum;
    }
    double errmax = tol;
    for (int i = 1; i <= 6; ++i) {
      const double e = std::abs((f[i][11] - f[i][12] - f[i][13] + f[i][1]) * c(12) * h);
      const double scale = std::abs(x[i - 1]) * tol + tol;
      if (e / scale > errmax) errmax = e / scale;
    }
    h = std::pow(1.0 / errmax, 0.125) * 0.9 * h;
    if (errmax > 1.0) {
      t = ti;
      x = saved;
    }
  }
}

}  // namespace orbigon::orbit::testing
