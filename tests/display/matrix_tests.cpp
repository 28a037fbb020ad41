/*
 * Checks the small matrix routines that the view is built on: identity, plane rotation, matrix
 * product and matrix times vector. Elements are numbered from 1, and the dimensions passed in may
 * name less than the matrices hold. Most tests therefore fill the output with a sentinel first,
 * call the routine, and compare the named part with computed values and the rest with the
 * sentinel. The order of summation is pinned as well, because it decides how the results round.
 */
#include "display/matrix.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace orbigon::display {
namespace {

// Exactly representable, so an untouched element can be compared with EXPECT_EQ, and different
// from the 0 and 1 of an identity.
constexpr double kSentinel = 7.25;

template <int Rows, int Columns>
RealMatrix<Rows, Columns> Filled(double value) {
  RealMatrix<Rows, Columns> m;
  for (int i = 1; i <= Rows; ++i) {
    for (int j = 1; j <= Columns; ++j) m(i, j) = value;
  }
  return m;
}

// A matrix whose element (i, j) is i + j / 10, so every element is distinct.
template <int Rows, int Columns>
RealMatrix<Rows, Columns> Numbered() {
  RealMatrix<Rows, Columns> m;
  for (int i = 1; i <= Rows; ++i) {
    for (int j = 1; j <= Columns; ++j) m(i, j) = i + j / 10.0;
  }
  return m;
}

TEST(SetIdentity, WritesOnlyTheNamedSquare) {
  struct Case {
    std::int16_t n;
    int rows, columns;  // the part written; the rest keeps the sentinel
  };
  // n = 9 names more than the 4 x 5 matrix holds: all of it is written, nothing beyond.
  for (const Case c :
       {Case{3, 3, 3}, Case{1, 1, 1}, Case{0, 0, 0}, Case{-2, 0, 0}, Case{9, 4, 5}}) {
    SCOPED_TRACE("n = " + std::to_string(c.n));
    auto m = Filled<4, 5>(kSentinel);
    SetIdentity(c.n, m);
    for (int i = 1; i <= 4; ++i) {
      for (int j = 1; j <= 5; ++j) {
        // With n = 3, element (3, 3) must be 1, (2, 3) must be 0 and (3, 4) must still be 7.25.
        const bool named = i <= c.rows && j <= c.columns;
        const double expected = named ? (i == j ? 1.0 : 0.0) : kSentinel;
        EXPECT_EQ(m(i, j), expected) << "(" << i << ", " << j << ")";
      }
    }
  }
}

// The three axis pairs the view set-up turns by.
TEST(PlaneRotation, GivesTheRotationOfEachAxisPairTheViewUses) {
  // At this angle sine and cosine are nonzero and differ, so a swapped sign, element or axis would
  // show.
  const double t = 0.37;
  const double c = std::cos(t);
  const double s = std::sin(t);
  struct Case {
    std::int16_t i, j;
    std::array<std::array<double, 3>, 3> rows;
  };
  // In each case m(i, j) is -sin t and m(j, i) is +sin t, so exchanging the axes reverses the
  // turn, as the pairs 1, 2 and 2, 1 show.
  const Case cases[] = {
      {1, 2, {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}}},
      {3, 1, {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}}},
      {2, 1, {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("axes " + std::to_string(k.i) + ", " + std::to_string(k.j));
    // Two columns wider than the rotation, to catch writes beyond its 3 x 3 square.
    auto m = Filled<3, 5>(kSentinel);
    PlaneRotation(k.i, k.j, t, m);
    for (int row = 1; row <= 3; ++row) {
      for (int col = 1; col <= 3; ++col) {
        EXPECT_DOUBLE_EQ(m(row, col), k.rows[row - 1][col - 1]) << row << "," << col;
      }
      EXPECT_EQ(m(row, 4), kSentinel);
      EXPECT_EQ(m(row, 5), kSentinel);
    }
  }
}

TEST(PlaneRotation, QuarterTurnsCarryAxisIOntoAxisJ) {
  struct Case {
    std::int16_t i, j;
    std::array<double, 3> from, to;
  };
  const Case cases[] = {
      {1, 2, {1, 0, 0}, {0, 1, 0}},
      {3, 1, {0, 0, 1}, {1, 0, 0}},
      {2, 1, {0, 1, 0}, {1, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("axes " + std::to_string(k.i) + ", " + std::to_string(k.j));
    ViewMatrix m;
    PlaneRotation(k.i, k.j, std::numbers::pi / 2, m);
    RealVector y;
    MatrixTimesVector(m, RealVector(k.from), y, 3, 3);
    // A tolerance is needed because the cosine of the double nearest pi / 2 is about 6e-17, not 0.
    for (int e = 1; e <= 3; ++e) EXPECT_NEAR(y(e), k.to[e - 1], 1e-15) << e;
  }
}

// With i = j the sine and cosine elements fall on the same place, and the cosine must be what
// remains there: for axis 2 and angle 0.5 the diagonal is 1, 0.8776, 1.
TEST(PlaneRotation, EqualAxesLeaveTheIdentityWithCosineOnThatDiagonal) {
  for (std::int16_t axis = 1; axis <= 3; ++axis) {
    ViewMatrix m;
    PlaneRotation(axis, axis, 0.5, m);
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        const double expected = i != j ? 0.0 : (i == axis ? std::cos(0.5) : 1.0);
        EXPECT_EQ(m(i, j), expected) << "axis " << axis << " (" << i << ", " << j << ")";
      }
    }
  }
}

TEST(MatrixProduct, MultipliesRectangularMatrices) {
  RealMatrix<2, 3> a;
  const double av[2][3] = {{1, 2, 3}, {4, 5, 6}};
  RealMatrix<3, 2> b;
  const double bv[3][2] = {{7, 8}, {9, 10}, {11, 12}};
  for (int i = 1; i <= 2; ++i) {
    for (int k = 1; k <= 3; ++k) a(i, k) = av[i - 1][k - 1];
  }
  for (int k = 1; k <= 3; ++k) {
    for (int j = 1; j <= 2; ++j) b(k, j) = bv[k - 1][j - 1];
  }
  RealMatrix<2, 2> c;
  // The dimensions are the rows of a, the shared inner size and the columns of b. Element (1, 1)
  // is 1*7 + 2*9 + 3*11 = 58; whole numbers this small are exact, so no tolerance is needed.
  MatrixProduct(a, b, c, 2, 3, 2);
  EXPECT_EQ(c(1, 1), 58);
  EXPECT_EQ(c(1, 2), 64);
  EXPECT_EQ(c(2, 1), 139);
  EXPECT_EQ(c(2, 2), 154);
}

TEST(MatrixProduct, TouchesOnlyTheNamedOutputElements) {
  struct Case {
    std::string name;
    std::int16_t n, m, p;
  };
  // An inner size of 0 or less is an empty sum, so the named elements become 0, whereas n = 0 or p
  // = 0 names no element and nothing is stored.
  const Case cases[] = {
      {"partial", 2, 3, 4},
      {"n = 0 leaves the output untouched", 0, 3, 91},
      {"p = 0 leaves the output untouched", 3, 3, 0},
      {"m = 0 stores zeros", 3, 0, 5},
      {"negative m stores zeros", 2, -1, 2},
      {"full", 3, 3, 91},
  };
  const auto a = Numbered<3, 3>();
  const auto b = Numbered<3, 91>();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto c = Filled<3, 91>(kSentinel);
    MatrixProduct(a, b, c, k.n, k.m, k.p);
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 91; ++j) {
        if (i > k.n || j > k.p) {
          EXPECT_EQ(c(i, j), kSentinel) << i << "," << j;
          continue;
        }
        double expected = 0.0;
        for (int q = 1; q <= k.m; ++q) expected += a(i, q) * b(q, j);
        EXPECT_DOUBLE_EQ(c(i, j), expected) << i << "," << j;
      }
    }
  }
}

TEST(MatrixProduct, SumsInIncreasingInnerIndex) {
  // 1 + 1e16 rounds back to 1e16, so summing k = 1, 2, 3 in order gives 0, while any
  // other order that adds the two large terms first gives 1.
  RealMatrix<1, 3> a;
  a(1, 1) = 1.0;
  a(1, 2) = 1e16;
  a(1, 3) = -1e16;
  // Ones make each product equal to the element of a, leaving the order of the additions as the
  // sole influence on the result.
  RealMatrix<3, 1> b = Filled<3, 1>(1.0);
  RealMatrix<1, 1> c;
  MatrixProduct(a, b, c, 1, 3, 1);
  EXPECT_EQ(c(1, 1), 0.0);

  RealVector x(std::array<double, 3>{1.0, 1.0, 1.0});
  RealMatrix<3, 3> m;
  m(1, 1) = 1.0;
  m(1, 2) = 1e16;
  m(1, 3) = -1e16;
  RealVector y;
  // With n = 1 just the first row of m takes part, so the other two need no values here.
  MatrixTimesVector(m, x, y, 1, 3);
  EXPECT_EQ(y(1), 0.0);
}

TEST(MatrixTimesVector, MultipliesAndHonoursItsDimensions) {
  const auto a = Numbered<3, 3>();
  const RealVector x(std::array<double, 3>{2.0, -1.0, 0.5});
  struct Case {
    std::string name;
    std::int16_t n, m;
  };
  const Case cases[] = {{"full", 3, 3},
                        {"two rows", 2, 3},
                        {"n = 0 leaves y untouched", 0, 3},
                        {"m = 0 stores zeros", 3, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Starting from the sentinel separates a row that was skipped from one whose sum is 0.
    RealVector y(std::array<double, 3>{kSentinel, kSentinel, kSentinel});
    MatrixTimesVector(a, x, y, k.n, k.m);
    const int rows = k.n < 3 ? k.n : 3;
    const int inner = k.m < 3 ? k.m : 3;
    for (int i = 1; i <= 3; ++i) {
      double expected = kSentinel;
      if (i <= rows) {
        expected = 0.0;
        for (int q = 1; q <= inner; ++q) expected += a(i, q) * x(q);
      }
      EXPECT_DOUBLE_EQ(y(i), expected) << i;
    }
  }
  // Spot value by hand: row 1 is (1.1, 1.2, 1.3).
  RealVector y;
  MatrixTimesVector(a, x, y, 3, 3);
  // The terms are 1.1 * 2, 1.2 * -1 and 1.3 * 0.5, together 1.65.
  EXPECT_DOUBLE_EQ(y(1), 2.2 - 1.2 + 0.65);
}

}  // namespace
}  // namespace orbigon::display
