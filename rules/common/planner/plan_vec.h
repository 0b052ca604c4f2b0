#pragma once
// Small float vector arithmetic of the shot planners. Everything is 32-bit
// float on purpose: the planners' costs and ties are defined in single
// precision.

#include <cmath>

namespace rules {

struct PlanVec {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

inline PlanVec Sub(PlanVec a, PlanVec b) { return PlanVec{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline PlanVec Add(PlanVec a, PlanVec b) { return PlanVec{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline PlanVec Scale(float s, PlanVec a) { return PlanVec{s * a.x, s * a.y, s * a.z}; }

// Unit length; a zero (or non-finite length) vector is returned unchanged.
inline PlanVec Unit(PlanVec a) {
  const float len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  if (!(len > 0.0f) || !std::isfinite(len)) {
    return a;
  }
  return PlanVec{a.x / len, a.y / len, a.z / len};
}

// Dot product of the x and z components only.
inline float DotXZ(PlanVec a, PlanVec b) { return a.x * b.x + a.z * b.z; }

inline float Dot3(PlanVec a, PlanVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Distance in the table plane.
inline float DistXZ(PlanVec a, PlanVec b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

inline bool IsFinite(PlanVec a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

}  // namespace rules
