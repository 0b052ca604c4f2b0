#pragma once

// Vector helpers of the modules' geometry: arguments by value, the result
// through the caller's pointer, which is returned. 32-bit float throughout.

#include <cmath>

#include "rules/common/records.h"

namespace rules {

inline Vec3* MakeVec3(Vec3* out, float x, float y, float z) {
  *out = Vec3{x, y, z};
  return out;
}

// Scales v to unit length in place; a zero vector is left unchanged.
inline Vec3* NormalizeVec3(Vec3* v) {
  const float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
  if (length != 0.0f) {
    v->x /= length;
    v->y /= length;
    v->z /= length;
  }
  return v;
}

inline Vec3* SubVec3(Vec3* out, Vec3 a, Vec3 b) { return MakeVec3(out, a.x - b.x, a.y - b.y, a.z - b.z); }

inline Vec3* ScaleVec3(Vec3* out, float s, Vec3 a) { return MakeVec3(out, s * a.x, s * a.y, s * a.z); }

// a - b on the table plane (y 0).
inline Vec3* SubVec3Flat(Vec3* out, Vec3 a, Vec3 b) { return MakeVec3(out, a.x - b.x, 0.0f, a.z - b.z); }

// s * a on the table plane (y 0).
inline Vec3* ScaleVec3Flat(Vec3* out, float s, Vec3 a) { return MakeVec3(out, s * a.x, 0.0f, s * a.z); }

inline Vec3* CrossVec3(Vec3* out, Vec3 a, Vec3 b) {
  return MakeVec3(out, a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline float DotVec3(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace rules
