#include <gtest/gtest.h>

#include <boost/numeric/odeint/stepper/runge_kutta_fehlberg78.hpp>
#include <cmath>
#include <utility>

#include "orbit/rkf78.hpp"

namespace orbigon::orbit {
namespace {

const Rkf78Tableau& T() {
  return kRkf78Tableau;
}
double Alpha(int k) {
  return T().alpha[k - 1];
}
double Beta(int k, int j) {
  return T().beta[k - 1][j - 1];
}
double C(int k) {
  return T().c[k - 1];
}

TEST(Rkf78Tableau, HasFiftyFiveNonZeroCouplingsBelowTheDiagonal) {
  int nonZero = 0;
  for (int k = 1; k <= 13; ++k) {
    for (int j = 1; j <= 13; ++j) {
      if (Beta(k, j) == 0.0) continue;
      EXPECT_LT(j, k) << "beta(" << k << ", " << j << ") is not below the diagonal";
      ++nonZero;
    }
  }
  EXPECT_EQ(nonZero, 55);
}

// Boost.Odeint carries the same published coefficients: the couplings of stage k as
// rk78_coefficients_a(k-1), the nodes as rk78_coefficients_c, the weights as _b.
template <int Row, class Coefficients>
void ExpectRowMatchesOdeint(const Coefficients& odeint) {
  for (int j = 1; j <= Row; ++j) {
    EXPECT_EQ(Beta(Row + 1, j), odeint[j - 1]) << "beta(" << Row + 1 << ", " << j << ")";
  }
}

TEST(Rkf78Tableau, EqualsBoostOdeintsFehlberg78Coefficients) {
  namespace ode = boost::numeric::odeint;
  ExpectRowMatchesOdeint<1>(ode::rk78_coefficients_a1<double>());
  ExpectRowMatchesOdeint<2>(ode::rk78_coefficients_a2<double>());
  ExpectRowMatchesOdeint<3>(ode::rk78_coefficients_a3<double>());
  ExpectRowMatchesOdeint<4>(ode::rk78_coefficients_a4<double>());
  ExpectRowMatchesOdeint<5>(ode::rk78_coefficients_a5<double>());
  ExpectRowMatchesOdeint<6>(ode::rk78_coefficients_a6<double>());
  ExpectRowMatchesOdeint<7>(ode::rk78_coefficients_a7<double>());
  ExpectRowMatchesOdeint<8>(ode::rk78_coefficients_a8<double>());
  ExpectRowMatchesOdeint<9>(ode::rk78_coefficients_a9<double>());
  ExpectRowMatchesOdeint<10>(ode::rk78_coefficients_a10<double>());
  ExpectRowMatchesOdeint<11>(ode::rk78_coefficients_a11<double>());
  ExpectRowMatchesOdeint<12>(ode::rk78_coefficients_a12<double>());
  const ode::rk78_coefficients_b<double> weights;
  const ode::rk78_coefficients_c<double> nodes;
  const ode::rk78_coefficients_db<double> errorWeights;
  for (int k = 1; k <= 13; ++k) {
    EXPECT_EQ(C(k), weights[k - 1]) << "c(" << k << ")";
    EXPECT_EQ(Alpha(k), nodes[k - 1]) << "alpha(" << k << ")";
  }
  // Our error estimate c(12) (f11 - f12 - f13 + f1) is minus Odeint's (b - b_low) sum.
  for (int k = 1; k <= 13; ++k) {
    const double ours = (k == 1 || k == 11) ? C(12) : (k == 12 || k == 13) ? -C(12) : 0.0;
    EXPECT_EQ(-ours, errorWeights[k - 1]) << "error weight " << k;
  }
}

// Conditions any consistent eighth-order tableau meets, independent of the source:
// each row of couplings sums to its node, and the weights integrate t^q exactly.
TEST(Rkf78Tableau, MeetsTheRowSumAndQuadratureOrderConditions) {
  for (int k = 2; k <= 13; ++k) {
    double sum = 0.0;
    for (int j = 1; j < k; ++j) sum += Beta(k, j);
    EXPECT_NEAR(sum, Alpha(k), 4e-15) << "row " << k;
  }
  for (int q = 0; q <= 7; ++q) {
    double sum = 0.0;
    for (int k = 1; k <= 13; ++k) sum += C(k) * std::pow(Alpha(k), q);
    EXPECT_NEAR(sum, 1.0 / (q + 1), 1e-15) << "q = " << q;
  }
  // sum_k c(k) sum_j beta(k, j) alpha(j) = 1/6: a coupling-weight order condition.
  double sum = 0.0;
  for (int k = 1; k <= 13; ++k) {
    for (int j = 1; j < k; ++j) sum += C(k) * Beta(k, j) * Alpha(j);
  }
  EXPECT_NEAR(sum, 1.0 / 6, 1e-15);
}

}  // namespace
}  // namespace orbigon::orbit
