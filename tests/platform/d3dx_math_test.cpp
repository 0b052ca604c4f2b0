/*
 * Pins down the conventions of the D3DX math functions with small cases whose results can be
 * worked out by hand. Matrices act on row vectors, so in a product the left factor applies first,
 * and the view and projection cases are left-handed with depth running from 0 to 1. Most cases
 * build a matrix, push a point through Apply() and compare within a tolerance; the rest check
 * matrix entries, failure returns or packed colours directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/d3d8/d3dx8.h"

namespace {

constexpr float kTol = 1e-5f;

void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tol = kTol) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << "at " << r << "," << c;
}

void ExpectVecNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tol = kTol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Takes p as a row vector with w = 1 and divides the result by its w, so the same helper serves
// affine and perspective matrices.
D3DXVECTOR3 Apply(const D3DXMATRIX& m, const D3DXVECTOR3& p) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &p, &m);
  return out;
}

TEST(D3dxMath, MultiplyAppliesLeftMatrixFirst) {
  D3DXMATRIX t, s;
  D3DXMatrixTranslation(&t, 1, 2, 3);
  D3DXMatrixScaling(&s, 2, 2, 2);
  // Translate then scale: (1,1,1) -> (2,3,4) -> (4,6,8).
  ExpectVecNear(Apply(t * s, {1, 1, 1}), {4, 6, 8});
  // Scale then translate: (1,1,1) -> (2,2,2) -> (3,4,5).
  ExpectVecNear(Apply(s * t, {1, 1, 1}), {3, 4, 5});
  D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), product;
  D3DXMatrixMultiply(&product, &a, &a);
  // First entry: 1*1 + 2*5 + 3*9 + 4*13 = 90.
  const D3DXMATRIX expected(90, 100, 110, 120, 202, 228, 254, 280, 314, 356, 398, 440, 426, 484,
                            542, 600);
  ExpectMatrixNear(product, expected);
  // Output may alias an input.
  D3DXMatrixMultiply(&a, &a, &a);
  ExpectMatrixNear(a, expected);
}

TEST(D3dxMath, InverseUndoesTheMatrix) {
  D3DXMATRIX r, t, m, inv, id;
  D3DXMatrixRotationYawPitchRoll(&r, 0.3f, -0.7f, 1.1f);
  D3DXMatrixTranslation(&t, 10, -20, 5);
  m = r * t;
  float det = 0;
  ASSERT_NE(D3DXMatrixInverse(&inv, &det, &m), nullptr);
  // A rotation followed by a translation keeps volume, hence determinant 1.
  EXPECT_NEAR(det, 1.0f, 1e-5f);
  ExpectMatrixNear(m * inv, *D3DXMatrixIdentity(&id), 1e-5f);

  D3DXMATRIX s;
  D3DXMatrixScaling(&s, 2, 4, 8);
  // The determinant output is optional.
  ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &s), nullptr);
  ExpectVecNear(Apply(inv, {2, 4, 8}), {1, 1, 1});
  EXPECT_FLOAT_EQ(D3DXMatrixDeterminant(&s), 64.0f);
}

TEST(D3dxMath, InverseOfSingularMatrixFailsAndLeavesOutput) {
  D3DXMATRIX s, out;
  // A zero y scale makes the determinant 0. The identity in out and the 5 in det are markers: the
  // failed call must leave the first alone yet still write the second.
  D3DXMatrixScaling(&s, 1, 0, 1);
  D3DXMatrixIdentity(&out);
  float det = 5;
  EXPECT_EQ(D3DXMatrixInverse(&out, &det, &s), nullptr);
  EXPECT_EQ(det, 0.0f);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&out));
}

struct RotationCase {
  const char* name;
  D3DXMATRIX* (*rotate)(D3DXMATRIX*, float);
  D3DXVECTOR3 from, to;
};

TEST(D3dxMath, RotationsAreLeftHandedQuarterTurns) {
  const RotationCase cases[] = {
      {"x", D3DXMatrixRotationX, {0, 1, 0}, {0, 0, 1}},
      {"y", D3DXMatrixRotationY, {0, 0, 1}, {1, 0, 0}},
      {"z", D3DXMatrixRotationZ, {1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXMATRIX m;
    c.rotate(&m, D3DX_PI / 2);
    ExpectVecNear(Apply(m, c.from), c.to);
  }
}

TEST(D3dxMath, RotationAxisMatchesAxisRotations) {
  // None of these axes has unit length, so the match holds only if the function normalizes the
  // axis first.
  const D3DXVECTOR3 axes[] = {{3, 0, 0}, {0, 0.5f, 0}, {0, 0, 2}};
  D3DXMATRIX* (*rotations[])(D3DXMATRIX*, float) = {D3DXMatrixRotationX, D3DXMatrixRotationY,
                                                     D3DXMatrixRotationZ};
  for (int i = 0; i < 3; ++i) {
    D3DXMATRIX a, b;
    D3DXMatrixRotationAxis(&a, &axes[i], 0.8f);
    rotations[i](&b, 0.8f);
    ExpectMatrixNear(a, b);
  }
  D3DXMATRIX ypr, y;
  // Yaw is the first angle and turns about y.
  D3DXMatrixRotationYawPitchRoll(&ypr, 0.4f, 0, 0);
  ExpectMatrixNear(ypr, *D3DXMatrixRotationY(&y, 0.4f));
}

TEST(D3dxMath, LookAtLHPutsTheTargetOnThePositiveZAxis) {
  struct Case {
    D3DXVECTOR3 eye, at, up, point, expected;
  } cases[] = {
      {{0, 0, -5}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 5}},
      {{0, 0, -5}, {0, 0, 0}, {0, 1, 0}, {1, 2, 0}, {1, 2, 5}},
      // Looking along -x: world +z is the view's right.
      {{5, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 5}},
      {{0, 10, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 10}},
  };
  // The last case looks straight down, so its up vector is +z: an up vector parallel to the view
  // direction would leave the view's right undefined.
  for (const auto& c : cases) {
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &c.eye, &c.at, &c.up);
    ExpectVecNear(Apply(view, c.point), c.expected);
  }
}

TEST(D3dxMath, PerspectiveFovLHMapsNearAndFarToZeroAndOne) {
  D3DXMATRIX p;
  // A 90 degree vertical field gives _22 = cot(45) = 1, and aspect 2 halves that for _11. Depth
  // uses _33 = 101 / (101 - 1) = 1.01 and _43 = -1 * 1.01.
  D3DXMatrixPerspectiveFovLH(&p, D3DX_PI / 2, 2.0f, 1.0f, 101.0f);
  EXPECT_NEAR(p._11, 0.5f, kTol);
  EXPECT_NEAR(p._22, 1.0f, kTol);
  EXPECT_NEAR(p._33, 1.01f, kTol);
  EXPECT_NEAR(p._34, 1.0f, kTol);
  EXPECT_NEAR(p._43, -1.01f, kTol);
  // With _34 = 1 and _44 = 0, w becomes the view depth that the transform divides by.
  EXPECT_EQ(p._44, 0.0f);
  ExpectVecNear(Apply(p, {0, 0, 1}), {0, 0, 0});
  ExpectVecNear(Apply(p, {0, 0, 101}), {0, 0, 1});
  // Here w = 10: x = 20 * 0.5 / 10 = 1 and y = 10 * 1 / 10 = 1, the corner of the view.
  ExpectVecNear(Apply(p, {20, 10, 10}), {1, 1, (10 * 1.01f - 1.01f) / 10}, 1e-5f);
}

TEST(D3dxMath, OrthoLHScalesToTheUnitBox) {
  D3DXMATRIX p, q;
  // Width and height are full extents, so the edges lie at 400 and 300.
  D3DXMatrixOrthoLH(&p, 800, 600, 0, 1);
  ExpectVecNear(Apply(p, {400, 300, 0.5f}), {1, 1, 0.5f});
  ExpectVecNear(Apply(p, {-400, 0, 0}), {-1, 0, 0});
  D3DXMatrixOrthoLH(&p, 10, 10, 2, 6);
  ExpectVecNear(Apply(p, {0, 0, 2}), {0, 0, 0});
  ExpectVecNear(Apply(p, {0, 0, 6}), {0, 0, 1});
  // Bounds symmetric about the centre must give the same matrix as the width and height form.
  D3DXMatrixOrthoOffCenterLH(&q, -5, 5, -5, 5, 2, 6);
  ExpectMatrixNear(p, q);
}

TEST(D3dxMath, TransposeSwapsRowsAndColumns) {
  const D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  D3DXMATRIX t;
  D3DXMatrixTranspose(&t, &a);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t.m[r][c], a.m[c][r]);
}

TEST(D3dxMath, VectorHelpers) {
  D3DXVECTOR3 v(3, 4, 0), n, c;
  D3DXVec3Normalize(&n, &v);
  ExpectVecNear(n, {0.6f, 0.8f, 0});
  EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 5.0f);
  const D3DXVECTOR3 zero(0, 0, 0);
  D3DXVec3Normalize(&n, &zero);
  ExpectVecNear(n, zero);  // no NaN from a zero vector
  const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
  D3DXVec3Cross(&c, &x, &y);
  ExpectVecNear(c, {0, 0, 1});
  EXPECT_FLOAT_EQ(D3DXVec3Dot(&v, &x), 3.0f);

  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, 5, 5, 5);
  D3DXVec3TransformNormal(&n, &x, &t);
  ExpectVecNear(n, x);  // directions ignore translation
  D3DXMATRIX half;
  D3DXMatrixIdentity(&half);
  half._44 = 2;
  ExpectVecNear(Apply(half, {2, 4, 6}), {1, 2, 3});  // divided by w
}

TEST(D3dxMath, PlaneIntersection) {
  D3DXPLANE p;
  const D3DXVECTOR3 a(0, 2, 0), b(1, 2, 0), c(0, 2, 1);
  D3DXPlaneFromPoints(&p, &a, &b, &c);
  const D3DXVECTOR3 above(0, 5, 0);
  // The normal's sign depends on the order of the three points, so only the distance 5 - 2 = 3 is
  // compared.
  EXPECT_NEAR(std::fabs(D3DXPlaneDotCoord(&p, &above)), 3.0f, kTol);
  D3DXVECTOR3 hit;
  const D3DXVECTOR3 from(1, 10, 1), to(1, -10, 1);
  // The line drops from y = 10 to -10 and meets the plane at y = 2.
  ASSERT_NE(D3DXPlaneIntersectLine(&hit, &p, &from, &to), nullptr);
  ExpectVecNear(hit, {1, 2, 1});
  const D3DXVECTOR3 alongA(0, 3, 0), alongB(5, 3, 0);
  // A line parallel to the plane has no single hit point, so the result is null.
  EXPECT_EQ(D3DXPlaneIntersectLine(&hit, &p, &alongA, &alongB), nullptr);
}

TEST(D3dxMath, ColourConversions) {
  const D3DXCOLOR c(0xFF336699u);
  EXPECT_NEAR(c.r, 0x33 / 255.0f, 1e-6f);
  EXPECT_NEAR(c.a, 1.0f, 1e-6f);
  EXPECT_EQ(static_cast<D3DCOLOR>(c), 0xFF336699u);
  EXPECT_EQ(D3DCOLOR_ARGB(0x80, 1, 2, 3), 0x80010203u);
  // Channels are clamped to 0..1 before packing: 2.0 gives FF, -1.0 gives 00, and 0.5 * 255 =
  // 127.5 rounds up to 0x80.
  EXPECT_EQ(D3DCOLOR_COLORVALUE(2.0f, -1.0f, 0.5f, 1.0f), 0xFFFF0080u);
}

}  // namespace
