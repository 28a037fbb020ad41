// Small fixed-capacity real matrices and the four operations that carry the globe's
// geometry: identity, plane rotation, matrix product and matrix times vector.
//
// Elements are addressed M(row, column), both counting from 1. Every operation takes the
// dimensions it is to use and touches only the elements they name, leaving the rest of
// the matrix as it was. A dimension of 0 or less makes its loop run no times; a dimension
// beyond the matrix's capacity is cut to the capacity, so no operation ever writes or
// reads outside its storage. Nothing allocates.
#pragma once

#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>

namespace orbigon::display {

template <int Rows, int Columns>
class RealMatrix {
  static_assert(Rows > 0 && Columns > 0);

 public:
  static constexpr int kRows = Rows;
  static constexpr int kColumns = Columns;

  double& operator()(int row, int column) {
    assert(row >= 1 && row <= Rows && column >= 1 && column <= Columns);
    return elements_[static_cast<std::size_t>((row - 1) * Columns + (column - 1))];
  }
  double operator()(int row, int column) const {
    assert(row >= 1 && row <= Rows && column >= 1 && column <= Columns);
    return elements_[static_cast<std::size_t>((row - 1) * Columns + (column - 1))];
  }

 private:
  std::array<double, static_cast<std::size_t>(Rows) * Columns> elements_{};
};

// A vector of three reals, x(k) for k = 1 .. 3.
class RealVector {
 public:
  static constexpr int kSize = 3;

  RealVector() = default;
  explicit RealVector(const std::array<double, 3>& values) : elements_(values) {}

  double& operator()(int k) {
    assert(k >= 1 && k <= kSize);
    return elements_[static_cast<std::size_t>(k - 1)];
  }
  double operator()(int k) const {
    assert(k >= 1 && k <= kSize);
    return elements_[static_cast<std::size_t>(k - 1)];
  }
  const std::array<double, 3>& values() const { return elements_; }

 private:
  std::array<double, 3> elements_{};
};

// Columns are points, rows 1..3 their coordinates.
template <int Points>
using PointSet = RealMatrix<3, Points>;

// The rotation from Earth-fixed to view coordinates.
using ViewMatrix = RealMatrix<3, 3>;

namespace detail {
constexpr int LoopLimit(std::int16_t requested, int capacity) {
  return requested < capacity ? requested : capacity;
}
template <typename A, typename B>
constexpr bool SameObject(const A& a, const B& b) {
  return static_cast<const void*>(&a) == static_cast<const void*>(&b);
}
}  // namespace detail

// M(i, j) = 1 for i = j, 0 otherwise, for i, j = 1 .. n.
template <int Rows, int Columns>
void SetIdentity(std::int16_t n, RealMatrix<Rows, Columns>& m) {
  const int rows = detail::LoopLimit(n, Rows);
  const int columns = detail::LoopLimit(n, Columns);
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= columns; ++j) m(i, j) = (j == i) ? 1.0 : 0.0;
  }
}

// The 3 x 3 rotation that turns axis i toward axis j by theta (radians): axis i goes to
// cos theta along i plus sin theta along j; the third axis stays fixed. Axis numbers
// outside 1..3 leave the identity (with cos theta on the diagonal where it can be put).
template <int Rows, int Columns>
void PlaneRotation(std::int16_t i, std::int16_t j, double theta, RealMatrix<Rows, Columns>& m) {
  static_assert(Rows >= 3 && Columns >= 3, "a plane rotation needs at least 3 x 3");
  SetIdentity(3, m);
  const bool iValid = i >= 1 && i <= 3;
  const bool jValid = j >= 1 && j <= 3;
  if (iValid && jValid) {
    m(i, j) = -std::sin(theta);
    m(j, i) = -m(i, j);
  }
  if (iValid) m(i, i) = std::cos(theta);
  if (iValid && jValid) m(j, j) = m(i, i);
}

// C = A B with A of n x m, B of m x p and C of n x p. C must be a different object from A
// and from B: each C(i, j) is stored as soon as its sum is complete.
template <int RowsA, int ColumnsA, int RowsB, int ColumnsB, int RowsC, int ColumnsC>
void MatrixProduct(const RealMatrix<RowsA, ColumnsA>& a, const RealMatrix<RowsB, ColumnsB>& b,
                   RealMatrix<RowsC, ColumnsC>& c, std::int16_t n, std::int16_t m, std::int16_t p) {
  assert(!detail::SameObject(c, a) && !detail::SameObject(c, b));
  const int rows = detail::LoopLimit(n, RowsA < RowsC ? RowsA : RowsC);
  const int inner = detail::LoopLimit(m, ColumnsA < RowsB ? ColumnsA : RowsB);
  const int columns = detail::LoopLimit(p, ColumnsB < ColumnsC ? ColumnsB : ColumnsC);
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= columns; ++j) {
      double sum = 0.0;
      for (int k = 1; k <= inner; ++k) sum += a(i, k) * b(k, j);
      c(i, j) = sum;
    }
  }
}

// y = A x with A of n x m, x of m and y of n. y must be a different object from x.
template <int Rows, int Columns>
void MatrixTimesVector(const RealMatrix<Rows, Columns>& a, const RealVector& x, RealVector& y,
                       std::int16_t n, std::int16_t m) {
  assert(&x != &y);
  const int rows = detail::LoopLimit(n, Rows < RealVector::kSize ? Rows : RealVector::kSize);
  const int inner = detail::LoopLimit(m, Columns < RealVector::kSize ? Columns : RealVector::kSize);
  for (int i = 1; i <= rows; ++i) {
    double sum = 0.0;
    for (int k = 1; k <= inner; ++k) sum += a(i, k) * x(k);
    y(i) = sum;
  }
}

}  // namespace orbigon::display
