#include "orbit/rkf78.hpp"

#include "orbit/orbit_derivative.hpp"
#include "orbit/rkf78_integrate.hpp"

namespace orbigon::orbit {

namespace {

struct OrbitModel {
  void operator()(double t_s, const StateVector& y, StateVector& dydt) const {
    OrbitDerivative(t_s, y, dydt);
  }
};

}  // namespace

IntegrationOutcome IntegrateRkf78(double& t_s, double tf_s, double h0_s, double tol, StateVector& x,
                                  Rkf78Counts& counts) {
  return IntegrateRkf78With(OrbitModel{}, t_s, tf_s, h0_s, tol, x, counts);
}

IntegrationOutcome IntegrateRkf78(double& t_s, double tf_s, double h0_s, double tol,
                                  StateVector& x) {
  Rkf78Counts ignored;
  return IntegrateRkf78With(OrbitModel{}, t_s, tf_s, h0_s, tol, x, ignored);
}

}  // namespace orbigon::orbit
