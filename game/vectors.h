#pragma once
// Vector helpers of the session's aiming, camera and effects code, on the
// utility library's types. The physics keeps to scene/math.h instead.

#include <cmath>

#include "platform/d3d8/d3dx8.h"
#include "rules/common/records.h"

namespace game {

inline D3DXVECTOR3 ToD3(const rules::Vec3& v) { return D3DXVECTOR3(v.x, v.y, v.z); }

// v divided by its length; `fallback` for a vector too short (or not
// finite) to give a direction, so nothing downstream divides by zero.
inline D3DXVECTOR3 Normalised(const D3DXVECTOR3& v, const D3DXVECTOR3& fallback = D3DXVECTOR3(0, 0, 1)) {
  const float length = D3DXVec3Length(&v);
  if (!(length > 1e-6f) || !std::isfinite(length)) return fallback;
  return v / length;
}

// v turned by angle (radians) about axis.
inline D3DXVECTOR3 Rotated(const D3DXVECTOR3& v, const D3DXVECTOR3& axis, float angle) {
  D3DXMATRIX m;
  D3DXMatrixRotationAxis(&m, &axis, angle);
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &v, &m);
  return out;
}

}  // namespace game
