/*
 * Pins down the arithmetic behind packed colours, matrices, vectors and frustum culling, mostly
 * with numbers a float holds exactly, so that plain equality can judge the results. Matrix and
 * vector results come back through an output argument, so several tests pass an input as the
 * output too, and others preset the output to show what a call leaves alone. The matrix tests
 * build operands with Sequence, and the frustum tests share one box of planes.
 */
#include "math/BaseMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace halvane::test {
namespace {

// Fills in storage order, so element 4 * row + column holds start + 4 * row + column; as all
// sixteen differ, a mix-up of rows and columns shows.
TMatrix Sequence(float start) {
  TMatrix m;
  for (int i = 0; i < 16; ++i) m[i] = start + static_cast<float>(i);
  return m;
}

TEST(BaseMathTest, PackedColorPutsRedLowestAndAlphaHighest) {
  EXPECT_EQ(MakePackedColor(1, 2, 3, 4), 0x04030201u);
  EXPECT_EQ(MakePackedColor(127, 127, 127, 127), 0x7F7F7F7Fu);
  EXPECT_EQ(MakePackedColor(255, 0, 0, 255), 0xFF0000FFu);
}

TEST(BaseMathTest, IdentityIsNeutralOnEitherSide) {
  TMatrix identity;
  // Starting from sevens shows that the off-diagonal zeros are written too.
  identity.fill(7.0f);
  IdentityMatrix(identity);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(identity[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;

  const TMatrix b = Sequence(1.0f);
  TMatrix r;
  MultiplyMatrix(identity, b, r);
  EXPECT_EQ(r, b);
  MultiplyMatrix(b, identity, r);
  EXPECT_EQ(r, b);
}

TEST(BaseMathTest, MultiplyReadsRowsOfTheFirstTimesColumnsOfTheSecond) {
  const TMatrix a = Sequence(0.0f);
  const TMatrix b = Sequence(16.0f);
  TMatrix r;
  // The first element is 0*16 + 1*20 + 2*24 + 3*28 = 152; with the factors swapped it would be
  // 440. Whole numbers this small are exact in a float, so rounding cannot disturb the comparison.
  MultiplyMatrix(a, b, r);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float expected = 0.0f;
      for (int k = 0; k < 4; ++k) expected += a[4 * i + k] * b[4 * k + j];
      EXPECT_EQ(r[4 * i + j], expected) << i << "," << j;
    }
  }
}

TEST(BaseMathTest, MultiplyIntoEitherArgumentMatchesAFreshResult) {
  const TMatrix a = Sequence(0.5f);
  const TMatrix b = Sequence(-3.0f);
  TMatrix fresh;
  MultiplyMatrix(a, b, fresh);

  TMatrix intoA = a;
  // Storing each element at once would spoil this: the new element 0 would replace a value that
  // elements 1 to 3 still have to read.
  MultiplyMatrix(intoA, b, intoA);
  EXPECT_EQ(intoA, fresh);

  TMatrix intoB = b;
  MultiplyMatrix(a, intoB, intoB);
  EXPECT_EQ(intoB, fresh);
}

TEST(BaseMathTest, MultiplyRoundsOncePerElement) {
  // 1 + 2^-24 - 1 is lost when every product is rounded to single, and kept
  // when the sum is formed in extended precision.
  TMatrix a{};
  TMatrix b{};
  a[0] = 1.0f;
  a[1] = 1.0f;
  a[2] = 1.0f;
  b[0] = 1.0f;
  // 2^-24 is half the gap between 1 and the next float, so a single-precision sum rounds 1 + 2^-24
  // back to 1 and ends at 0.
  b[4] = std::ldexp(1.0f, -24);
  b[8] = -1.0f;
  TMatrix r;
  MultiplyMatrix(a, b, r);
  EXPECT_EQ(r[0], std::ldexp(1.0f, -24));
}

TEST(BaseMathTest, TransposeSwapsRowsAndColumnsAlsoInPlace) {
  const TMatrix src = Sequence(0.0f);
  TMatrix dst;
  TransposeMatrix(src, dst);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(dst[4 * i + j], src[4 * j + i]);

  TMatrix same = src;
  TransposeMatrix(same, same);
  EXPECT_EQ(same, dst);
}

TEST(BaseMathTest, VectorArithmeticKeepsTheResultsW) {
  TVector r = MakeVector4(0, 0, 0, 42.0f);
  AddVector(MakeVector(1, 2, 3), MakeVector(10, 20, 30), r);
  EXPECT_EQ(r.x, 11.0f);
  EXPECT_EQ(r.y, 22.0f);
  EXPECT_EQ(r.z, 33.0f);
  SubtractVector(MakeVector(1, 2, 3), MakeVector(10, 20, 30), r);
  EXPECT_EQ(r.x, -9.0f);
  EXPECT_EQ(r.y, -18.0f);
  EXPECT_EQ(r.z, -27.0f);
  ScaleVector(MakeVector(1, -2, 3), 0.5f, r);
  EXPECT_EQ(r.x, 0.5f);
  EXPECT_EQ(r.y, -1.0f);
  EXPECT_EQ(r.z, 1.5f);
  EXPECT_EQ(r.w, 42.0f);
  EXPECT_EQ(DistanceSquared(MakeVector(1, 2, 3), MakeVector(4, 6, 3)), 25.0f);
}

TEST(BaseMathTest, NormalizeDividesByTheLength) {
  struct Case {
    TVector in;
    TVector out;
  };
  const Case cases[] = {
      {MakeVector(3, 4, 0), MakeVector(0.6f, 0.8f, 0)},
      {MakeVector(0, 0, -2), MakeVector(0, 0, -1)},
      {MakeVector(1e-30f, 0, 0), MakeVector(1, 0, 0)},  // squares underflow a single, not an extended
  };
  for (const Case& c : cases) {
    TVector r = MakeVector4(0, 0, 0, 5.0f);
    Normalize(c.in, r);
    EXPECT_FLOAT_EQ(r.x, c.out.x);
    EXPECT_FLOAT_EQ(r.y, c.out.y);
    EXPECT_FLOAT_EQ(r.z, c.out.z);
    EXPECT_EQ(r.w, 5.0f);
  }

  TVector aliased = MakeVector(0, 3, 4);
  // The length, 5, has to be complete before the first component is overwritten.
  Normalize(aliased, aliased);
  EXPECT_FLOAT_EQ(aliased.y, 0.6f);
  EXPECT_FLOAT_EQ(aliased.z, 0.8f);
}

TEST(BaseMathTest, NormalizeRaisesOnZeroOrNaNLengthAndLeavesTheResult) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const TVector& v : {MakeVector(0, 0, 0), MakeVector(nan, 1, 0), MakeVector(-0.0f, 0, 0)}) {
    // The preset values show that a failing call stores nothing in x, y or z.
    TVector r = MakeVector4(7, 8, 9, 10);
    try {
      Normalize(v, r);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Zero length vector");
    }
    EXPECT_EQ(r.x, 7.0f);
    EXPECT_EQ(r.y, 8.0f);
    EXPECT_EQ(r.z, 9.0f);
  }

  // An infinite length gives zeros (or NaN) but does not raise.
  TVector r;
  EXPECT_NO_THROW(Normalize(MakeVector(std::numeric_limits<float>::infinity(), 1, 0), r));
  // x is infinity divided by infinity, a NaN, so only y = 1 / infinity is compared.
  EXPECT_EQ(r.y, 0.0f);
}

TEST(BaseMathTest, MinAndMaxReturnTheSecondOnEquality) {
  EXPECT_EQ(MinSingle(2, 1), 1.0f);
  EXPECT_EQ(MinSingle(1, 2), 1.0f);
  EXPECT_EQ(MaxSingle(1, 2), 2.0f);
  EXPECT_EQ(MaxSingle(2, 1), 2.0f);
  // Signed zeros compare equal, which shows which argument came back.
  EXPECT_TRUE(std::signbit(MinSingle(0.0f, -0.0f)));
  EXPECT_FALSE(std::signbit(MaxSingle(-0.0f, 0.0f)));
}

// Googletest builds a new fixture object for each test, so a test may alter the box without
// affecting another.
class SphereInFrustumTest : public ::testing::Test {
 protected:
  // An axis-aligned box -10..10 on every axis, normals pointing inwards.
  std::array<TPlane, 6> box{
      {{-1, 0, 0, 10}, {1, 0, 0, 10}, {0, 1, 0, 10}, {0, -1, 0, 10}, {0, 0, -1, 10}, {0, 0, 1, 10}}};
};

TEST_F(SphereInFrustumTest, OutsideMeansWhollyBehindOnePlane) {
  struct Case {
    TVector center;
    float radius;
    int expected;
  };
  // The distance to a plane is the normal times the centre plus d, and outside means distance <=
  // -radius. For y = -30 the third plane gives -30 + 10 = -20: radius 25 still reaches inside,
  // radius 20 does not.
  const Case cases[] = {
      {MakeVector(0, 0, 0), 1.0f, 2},
      {MakeVector(11.0f, 0, 0), 1.0f, 0},   // exactly one radius behind: outside
      {MakeVector(10.99f, 0, 0), 1.0f, 2},  // 0.99 behind: still touching
      {MakeVector(0, 0, -10.5f), 0.0f, 0},  // radius 0 is a point test
      {MakeVector(0, 0, -10.0f), 0.0f, 0},  // a point on a plane is outside
      {MakeVector(0, 0, -9.5f), 0.0f, 2},
      {MakeVector(0, -30.0f, 0), 25.0f, 2},
      {MakeVector(0, -30.0f, 0), 20.0f, 0},
  };
  for (const Case& c : cases) {
    TSphere s{c.center, c.radius};
    EXPECT_EQ(SphereInFrustum(s, box), c.expected)
        << c.center.x << "," << c.center.y << "," << c.center.z << " r " << c.radius;
  }
}

TEST_F(SphereInFrustumTest, ANaNDistancePassesItsPlane) {
  box[2].d = std::numeric_limits<float>::quiet_NaN();
  // Comparisons with NaN are false, so this plane cannot reject a sphere. The others still can: x
  // = 20 gives -20 + 10 = -10 at the first plane, below -1.
  EXPECT_EQ(SphereInFrustum(TSphere{MakeVector(0, 0, 0), 1.0f}, box), 2);
  EXPECT_EQ(SphereInFrustum(TSphere{MakeVector(20, 0, 0), 1.0f}, box), 0);
}

}  // namespace
}  // namespace halvane::test
