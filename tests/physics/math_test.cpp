// The vector and matrix helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scene/math.h"

namespace {

using game::Orthonormalize;

// Only the first three columns enter the product, so the fourth column never affects it; with a
// equal to b it gives a row's squared length.
float RowDot(const D3DXMATRIX& m, int a, int b) {
  return m.m[a][0] * m.m[b][0] + m.m[a][1] * m.m[b][1] + m.m[a][2] * m.m[b][2];
}

// Worked through: row 0 (2,0,0) becomes (1,0,0); row 1 (1,3,0) loses its x part and leaves
// (0,3,0); row 2 (1,1,5) loses x and y and leaves (0,0,5). After scaling, the result is the
// identity. The 7s and 9s are filler that must not survive into the output.
TEST(Orthonormalize, MakesSkewedRowsOrthonormalInOrder) {
  D3DXMATRIX in;
  const float rows[4][4] = {{2, 0, 0, 7}, {1, 3, 0, 7}, {1, 1, 5, 7}, {9, 9, 9, 9}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) in.m[r][c] = rows[r][c];
  D3DXMATRIX out;
  ASSERT_EQ(Orthonormalize(&out, &in), &out);
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(RowDot(out, a, a), 1.0f, 1e-6f);
    for (int b = a + 1; b < 3; ++b) EXPECT_NEAR(RowDot(out, a, b), 0.0f, 1e-6f);
    EXPECT_EQ(out.m[a][3], 0.0f);
  }
  // Row 0 keeps its direction; row 1 stays in the plane of rows 0 and 1.
  EXPECT_FLOAT_EQ(out.m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(out.m[1][1], 1.0f);
  EXPECT_FLOAT_EQ(out.m[2][2], 1.0f);
  EXPECT_EQ(out.m[3][0], 0.0f);
  EXPECT_EQ(out.m[3][1], 0.0f);
  EXPECT_EQ(out.m[3][2], 0.0f);
  EXPECT_EQ(out.m[3][3], 1.0f);
  // In place gives the same.
  ASSERT_EQ(Orthonormalize(&in, &in), &in);
  // The byte comparison also tells 0.0 from -0.0, so working in place must follow exactly the same
  // arithmetic as writing to a separate matrix.
  EXPECT_EQ(std::memcmp(&in, &out, sizeof(in)), 0);
}

TEST(Orthonormalize, DegenerateRowsStayFiniteAndNullsAreRefused) {
  D3DXMATRIX zero;
  D3DXMATRIX out;
  Orthonormalize(&out, &zero);
  // No particular matrix is expected here, only finite entries: dividing a row by a zero length
  // would give NaN or infinity.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(out.m[r][c]));
  EXPECT_EQ(Orthonormalize(nullptr, &zero), nullptr);
  EXPECT_EQ(Orthonormalize(&out, nullptr), nullptr);
}

TEST(VectorHelpers, TransformAndItsTranspose) {
  D3DXMATRIX m;
  game::MatrixIdentity(&m);
  // A quarter turn taking x to z.
  m.m[0][0] = 0, m.m[0][2] = 1, m.m[2][0] = -1, m.m[2][2] = 0;
  m.m[3][0] = 50;  // translation is ignored
  const D3DXVECTOR3 x(1, 0, 0);
  D3DXVECTOR3 out;
  // Vectors are rows, so (1,0,0) picks out row 0, which is (0,0,1). Had the translation been
  // added, x would come out as 50.
  game::TransformVec3(&out, &x, &m);
  EXPECT_EQ(out, D3DXVECTOR3(0, 0, 1));
  D3DXVECTOR3 back;
  // For a pure rotation the transpose is the inverse, so this brings the vector back. Entries of 0
  // and ±1 make the exact comparison possible. Note that the matrix comes before the vector here.
  game::TransformVec3T(&back, &m, &out);
  EXPECT_EQ(back, x);
}

TEST(VectorHelpers, ProjectionAlongAnAxisOfAnyLength) {
  const D3DXVECTOR3 axis(0, 0, 10);
  const D3DXVECTOR3 v(3, 4, 5);
  D3DXVECTOR3 out;
  ASSERT_EQ(game::ProjectVec3(&out, &axis, &v), &out);
  // The dot product 50 over the squared axis length 100 gives 0.5, and 0.5 times the axis is
  // (0,0,5).
  EXPECT_EQ(out, D3DXVECTOR3(0, 0, 5));
  EXPECT_EQ(game::ProjectVec3(&out, nullptr, &v), nullptr);
  EXPECT_EQ(game::ProjectVec3(&out, &axis, nullptr), nullptr);
  const D3DXVECTOR3 zero(0, 0, 0);
  // An axis without length has to give the zero vector rather than the NaN of 0 / 0.
  game::ProjectVec3(&out, &zero, &v);
  EXPECT_EQ(out, zero);
}

TEST(VectorHelpers, LookAtMatrixRows) {
  // The direction has length 2 on purpose: the side row then has length 2 and the next row 2 x 2 =
  // 4, so any normalising would show.
  const D3DXVECTOR3 position(1, 2, 3), direction(0, 0, 2), up(0, 1, 0);
  D3DXMATRIX m;
  game::LookAtMatrix(&m, &position, &direction, &up);
  // side = up x direction, then direction x side; nothing normalised.
  EXPECT_EQ(D3DXVECTOR3(m.m[0][0], m.m[0][1], m.m[0][2]), D3DXVECTOR3(2, 0, 0));
  EXPECT_EQ(D3DXVECTOR3(m.m[1][0], m.m[1][1], m.m[1][2]), D3DXVECTOR3(0, 4, 0));
  EXPECT_EQ(D3DXVECTOR3(m.m[2][0], m.m[2][1], m.m[2][2]), direction);
  EXPECT_EQ(D3DXVECTOR3(m.m[3][0], m.m[3][1], m.m[3][2]), position);
  EXPECT_EQ(m.m[0][3], 0.0f);
  EXPECT_EQ(m.m[3][3], 1.0f);
}

TEST(VectorHelpers, SetPoseCopiesAll) {
  game::BodyPose pose;
  const D3DXVECTOR3 p(1, 2, 3), half(4, 5, 6);
  D3DXMATRIX m;
  game::MatrixIdentity(&m);
  m.m[3][1] = 7;
  game::SetPose(&pose, &p, &half, &m);
  EXPECT_EQ(pose.Position, p);
  EXPECT_EQ(pose.HalfExtents, half);
  EXPECT_EQ(pose.Matrix.m[3][1], 7.0f);
}

}  // namespace
