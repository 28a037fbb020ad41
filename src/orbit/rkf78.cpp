#include "orbit/rkf78.hpp"

#include "orbit/orbit_derivative.hpp"
#include "orbit/rkf78_integrate.hpp"

namespace orbigon::orbit {

namespace {

using detail::AllFinite;
using detail::CouplingSequence;
using detail::StageCombination;

// The stepper for the orbit model. The derivative of a state is its own velocity and
// the acceleration at its position, so the stage derivatives are kept as two halves:
// velocities_[k], which is the velocity of stage k's state, and accelerations_[k]. The
// arithmetic is that of the first-order stepper, value for value; only its order is
// changed to shorten the chain of dependent operations. Stage k's position needs the
// velocities of stages before k, which in turn need accelerations up to stage k - 2 only,
// so the position of stage k + 1 is formed before the acceleration of stage k is
// evaluated, and two stages' work overlap.
//
// Only the first stage's acceleration, the new state and the error terms are checked for
// non-finite values. That is enough: OrbitAcceleration is not finite at a non-finite
// position; every operation of the sums keeps a non-finite term non-finite (the
// coefficients and h are finite and not zero); and every stage's velocity and
// acceleration enter, through a non-zero coefficient, the position or velocity of a later
// stage, the new state or the error terms. So a non-finite value anywhere in a step
// shows in what is checked.
class OrbitRkf78Stepper {
 public:
  bool Begin(double /*t*/, const StateVector& x) {
    positions_[0] = {x[0], x[1], x[2]};
    velocities_[0] = {x[3], x[4], x[5]};
    OrbitAcceleration(positions_[0], accelerations_[0]);
    ++derivativeCalls;
    return AllFinite(accelerations_[0]);
  }

  bool Attempt(double /*ti*/, double h, const StateVector& saved, StateVector& next,
               StateVector& errorTerms) {
    const Vector3 savedPosition{saved[0], saved[1], saved[2]};
    const Vector3 savedVelocity{saved[3], saved[4], saved[5]};
    StageCombination<1>(velocities_, savedPosition, h, positions_[1], CouplingSequence<1>{});
    Stages(savedPosition, savedVelocity, h, std::make_index_sequence<kRkf78Stages - 1>{});
    Vector3 position, velocity, positionError, velocityError;
    detail::WeightedCombination(velocities_, savedPosition, h, position, detail::WeightSequence{});
    detail::WeightedCombination(accelerations_, savedVelocity, h, velocity,
                                detail::WeightSequence{});
    detail::ErrorCombination(velocities_, positionError);
    detail::ErrorCombination(accelerations_, velocityError);
    next = {position[0], position[1], position[2], velocity[0], velocity[1], velocity[2]};
    errorTerms = {positionError[0], positionError[1], positionError[2],
                  velocityError[0], velocityError[1], velocityError[2]};
    return AllFinite(next) && AllFinite(errorTerms);
  }

  std::int64_t derivativeCalls = 0;

 private:
  // Stage K (0-based, 1 to 12): the velocity of stage K, the position of stage K + 1,
  // then the acceleration of stage K, whose position was formed one stage earlier.
  template <std::size_t K>
  void Stage(const Vector3& savedPosition, const Vector3& savedVelocity, double h) {
    StageCombination<K>(accelerations_, savedVelocity, h, velocities_[K], CouplingSequence<K>{});
    if constexpr (K + 1 < kRkf78Stages) {
      StageCombination<K + 1>(velocities_, savedPosition, h, positions_[K + 1],
                              CouplingSequence<K + 1>{});
    }
    OrbitAcceleration(positions_[K], accelerations_[K]);
    ++derivativeCalls;
  }

  template <std::size_t... K>
  void Stages(const Vector3& savedPosition, const Vector3& savedVelocity, double h,
              std::index_sequence<K...>) {
    (Stage<K + 1>(savedPosition, savedVelocity, h), ...);
  }

  std::array<Vector3, kRkf78Stages> positions_;
  std::array<Vector3, kRkf78Stages> velocities_;
  std::array<Vector3, kRkf78Stages> accelerations_;
};

}  // namespace

IntegrationOutcome IntegrateRkf78(double& t_s, double tf_s, double h0_s, double tol, StateVector& x,
                                  Rkf78Counts& counts) {
  OrbitRkf78Stepper stepper;
  return detail::RunRkf78(stepper, t_s, tf_s, h0_s, tol, x, counts);
}

IntegrationOutcome IntegrateRkf78(double& t_s, double tf_s, double h0_s, double tol,
                                  StateVector& x) {
  Rkf78Counts ignored;
  return IntegrateRkf78(t_s, tf_s, h0_s, tol, x, ignored);
}

}  // namespace orbigon::orbit
