// Vector and matrix helpers. Written without the utility library's own
// functions so that the physics needs nothing but these few lines.

#include "scene/math.h"

#include <cmath>

namespace game {

namespace {

// Three plain floats for the file's internal arithmetic, passed by value or const reference so
// results never overwrite inputs midway.
struct Row {
  float x, y, z;
};

float Dot(const Row& a, const Row& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Row Normalized(const Row& v) {
  const float length = std::sqrt(Dot(v, v));
  // Written as a negated test so that a NaN length also gives the zero row. For (3, 0, 4) the
  // length is 5 and the result (0.6, 0, 0.8).
  if (!(length > 0.0f)) return Row{0.0f, 0.0f, 0.0f};
  const float inverse = 1.0f / length;
  return Row{v.x * inverse, v.y * inverse, v.z * inverse};
}

// With a unit axis and amount = Dot(v, axis), what remains is at right angles to the axis.
Row MinusAlong(const Row& v, const Row& axis, float amount) {
  return Row{v.x - amount * axis.x, v.y - amount * axis.y, v.z - amount * axis.z};
}

}  // namespace

D3DXMATRIX* MatrixIdentity(D3DXMATRIX* m) {
  if (m == nullptr) return nullptr;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) m->m[r][c] = r == c ? 1.0f : 0.0f;
  }
  return m;
}

D3DXMATRIX* LookAtMatrix(D3DXMATRIX* out, const D3DXVECTOR3* position,
                         const D3DXVECTOR3* direction, const D3DXVECTOR3* up) {
  if (out == nullptr || position == nullptr || direction == nullptr || up == nullptr) return nullptr;
  // Direction and position are copied before out is written, so they may point into its memory.
  const D3DXVECTOR3 d = *direction;
  const D3DXVECTOR3 p = *position;
  D3DXVECTOR3 side;
  // Input lengths carry through: direction (0,0,2) with up (0,1,0) gives side (2,0,0) and upright
  // (0,4,0). Pass perpendicular unit vectors to get a pure rotation.
  CrossVec3(&side, up, &d);
  D3DXVECTOR3 upright;
  CrossVec3(&upright, &d, &side);
  const D3DXVECTOR3 rows[4] = {side, upright, d, p};
  for (int r = 0; r < 4; ++r) {
    out->m[r][0] = rows[r].x;
    out->m[r][1] = rows[r].y;
    out->m[r][2] = rows[r].z;
    out->m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
  return out;
}

D3DXVECTOR3* TransformVec3(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  if (out == nullptr || v == nullptr || m == nullptr) return nullptr;
  // The copy lets out be v; otherwise the new x would feed into y and z.
  const D3DXVECTOR3 a = *v;
  out->x = a.x * m->m[0][0] + a.y * m->m[1][0] + a.z * m->m[2][0];
  out->y = a.x * m->m[0][1] + a.y * m->m[1][1] + a.z * m->m[2][1];
  out->z = a.x * m->m[0][2] + a.y * m->m[1][2] + a.z * m->m[2][2];
  return out;
}

// Uses rows where TransformVec3 uses columns, so for an orthonormal matrix each undoes the other.
D3DXVECTOR3* TransformVec3T(D3DXVECTOR3* out, const D3DXMATRIX* m, const D3DXVECTOR3* v) {
  if (out == nullptr || v == nullptr || m == nullptr) return nullptr;
  const D3DXVECTOR3 a = *v;
  out->x = m->m[0][0] * a.x + m->m[0][1] * a.y + m->m[0][2] * a.z;
  out->y = m->m[1][0] * a.x + m->m[1][1] * a.y + m->m[1][2] * a.z;
  out->z = m->m[2][0] * a.x + m->m[2][1] * a.y + m->m[2][2] * a.z;
  return out;
}

D3DXVECTOR3* ProjectVec3(D3DXVECTOR3* out, const D3DXVECTOR3* axis, const D3DXVECTOR3* v) {
  if (out == nullptr || axis == nullptr || v == nullptr) return nullptr;
  D3DXVECTOR3 a;
  // Makes the axis length irrelevant: axis (0,2,0) and v (3,4,5) give (0,4,0). A zero axis gives
  // zero.
  NormalizeVec3(&a, axis);
  const float along = DotVec3(&a, v);
  *out = D3DXVECTOR3(along * a.x, along * a.y, along * a.z);
  return out;
}

// Row 0 keeps its direction and later rows give way to it, so row order matters. All nine inputs
// are read before the first write.
void Orthonormalize3x3(float out[9], const float in[9]) {
  const Row r0{in[0], in[1], in[2]};
  const Row r1{in[3], in[4], in[5]};
  const Row r2{in[6], in[7], in[8]};
  const Row e0 = Normalized(r0);
  // For rows (2,0,0) and (3,4,0), e0 is (1,0,0), the dot product is 3, and the remaining (0,4,0)
  // becomes (0,1,0).
  const Row e1 = Normalized(MinusAlong(r1, e0, Dot(r1, e0)));
  // Built from r2 rather than a cross product, so a mirrored matrix stays mirrored.
  const Row e2 = Normalized(MinusAlong(MinusAlong(r2, e0, Dot(r2, e0)), e1, Dot(r2, e1)));
  const Row rows[3] = {e0, e1, e2};
  for (int r = 0; r < 3; ++r) {
    out[3 * r] = rows[r].x;
    out[3 * r + 1] = rows[r].y;
    out[3 * r + 2] = rows[r].z;
  }
}

D3DXMATRIX* Orthonormalize(D3DXMATRIX* out, const D3DXMATRIX* in) {
  if (out == nullptr || in == nullptr) return nullptr;
  float upper[9];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) upper[3 * r + c] = in->m[r][c];
  }
  Orthonormalize3x3(upper, upper);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out->m[r][c] = upper[3 * r + c];
    out->m[r][3] = 0.0f;
  }
  // The translation is lost, so a caller that needs the position must keep it separately.
  out->m[3][0] = 0.0f;
  out->m[3][1] = 0.0f;
  out->m[3][2] = 0.0f;
  out->m[3][3] = 1.0f;
  return out;
}

// A null input leaves that field as it was, which allows partial updates.
void SetPose(BodyPose* pose, const D3DXVECTOR3* position, const D3DXVECTOR3* halfExtents,
             const D3DXMATRIX* matrix) {
  if (pose == nullptr) return;
  if (position != nullptr) pose->Position = *position;
  if (halfExtents != nullptr) pose->HalfExtents = *halfExtents;
  if (matrix != nullptr) pose->Matrix = *matrix;
}

D3DXVECTOR3* NormalizeVec3(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  if (out == nullptr || v == nullptr) return nullptr;
  const Row n = Normalized(Row{v->x, v->y, v->z});
  *out = D3DXVECTOR3(n.x, n.y, n.z);
  return out;
}

D3DXVECTOR3* CrossVec3(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  if (out == nullptr || a == nullptr || b == nullptr) return nullptr;
  // Both inputs are copied because out may be either of them.
  const D3DXVECTOR3 u = *a;
  const D3DXVECTOR3 v = *b;
  *out = D3DXVECTOR3(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
  return out;
}

float DotVec3(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  // A null pointer gives the same 0 as perpendicular vectors, so callers cannot tell the two
  // apart.
  if (a == nullptr || b == nullptr) return 0.0f;
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

}  // namespace game
