// The game camera: eases between views, follows the cue while aiming,
// orbits the table while the balls roll, and stays inside the room.
#include <cmath>

#include "core/input_state.h"
#include "game/session_state.h"

namespace game {

namespace {

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v, const D3DXVECTOR3& fallback = D3DXVECTOR3(0, 0, 1)) {
  const float length = D3DXVec3Length(&v);
  if (!(length > 1e-6f) || !std::isfinite(length)) return fallback;
  return v / length;
}

D3DXVECTOR3 Rotated(const D3DXVECTOR3& v, const D3DXVECTOR3& axis, float angle) {
  D3DXMATRIX m;
  D3DXMatrixRotationAxis(&m, &axis, angle);
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &v, &m);
  return out;
}

// Turns e down by the pitch about the horizontal axis across it.
D3DXVECTOR3 Pitched(const D3DXVECTOR3& e, float pitch) {
  D3DXVECTOR3 axis;
  const D3DXVECTOR3 y(0, 1, 0);
  D3DXVec3Cross(&axis, &y, &e);
  return Rotated(e, Normalised(axis, D3DXVECTOR3(1, 0, 0)), pitch);
}

float SafeAsin(float v) { return std::asin(std::fmax(-1.0f, std::fmin(1.0f, v))); }

// The camera is never given a view it cannot turn into a matrix.
void SetView(const D3DXVECTOR3& eye, const D3DXVECTOR3& dir) {
  if (TheCamera == nullptr) return;
  if (!std::isfinite(eye.x + eye.y + eye.z)) return;
  TheCamera->SetView(eye, Normalised(dir), D3DXVECTOR3(0, 1, 0));
}

}  // namespace

int UpdateCamera(float dt) {
  if (PhaseTime < 3.0f) {
    const float s = (std::sin(PhaseTime * 1.0466667f - 1.57f) + 1.0f) * 0.5f;
    const D3DXVECTOR3 eye = s * CameraTargetEye + (1.0f - s) * CameraStartEye;
    const D3DXVECTOR3 dir = Normalised(s * CameraTargetDir + (1.0f - s) * CameraStartDir);
    SetView(eye, dir);
    D3DXVECTOR3 centre;
    if (CurrentPhase != PHASE_ROLLING) {
      const rules::Vec3& c = LiveBalls[CueBallIndex].Position;
      centre = D3DXVECTOR3(c.x, c.y, c.z);
      if (BallObjects != nullptr && BallObjects[CueBallIndex] != nullptr) {
        BallObjects[CueBallIndex]->GetPlacement(&centre, nullptr, nullptr);
      }
    }
    const D3DXVECTOR3 offset = eye - centre;
    const float distance = D3DXVec3Length(&offset);
    // An eye on the centre has no distance to divide by: keep the last pair.
    if (distance > 1e-3f && std::isfinite(distance)) {
      CameraDistance = distance;
      CameraPitch = SafeAsin(eye.y / CameraDistance);
    }
    return 0;
  }
  const float remembered = CameraDistance;
  const float yaw = static_cast<float>(core::MouseDelta[0]) * 0.001f;
  const float pitchStep = -static_cast<float>(core::MouseDelta[1]) * 0.001f;
  KeepCameraInRoom();
  const bool zoomIn = core::IsKeyInList(core::DIK_ADD, core::KeysHeld, core::kKeyListSize) != 0;
  const bool zoomOut = core::IsKeyInList(core::DIK_SUBTRACT, core::KeysHeld, core::kKeyListSize) != 0;
  if (zoomIn && ChatTyping == 0) CameraDistance = std::fmax(CameraDistance - 1800.0f * dt, CameraDistanceMin);
  if (zoomOut && ChatTyping == 0) CameraDistance = std::fmin(CameraDistance + 1800.0f * dt, CameraDistanceMax);
  const float z = CameraDistance + static_cast<float>(core::MouseDelta[2]);
  if (CameraDistanceMin < z && z < CameraDistanceMax) CameraDistance = z;
  if (TheMatch.IdB == 0 && TheMatch.Shooter == 0 && CurrentPhase != PHASE_ROLLING) CameraDistance = remembered;
  if (CurrentPhase == PHASE_ROLLING) {
    D3DXVECTOR3 e(0, 0, 1);
    if (TheCamera != nullptr) TheCamera->GetView(nullptr, &e, nullptr);
    e = Rotated(e, D3DXVECTOR3(0, 1, 0), yaw);
    CameraPitch = std::fmax(kCueElevationMin, std::fmin(kCueElevationMax, CameraPitch + pitchStep));
    e = Pitched(Normalised(D3DXVECTOR3(e.x, 0, e.z)), CameraPitch);
    SetView(-CameraDistance * e, e);
  }
  return 0;
}

void PlaceAimingCamera(const D3DXVECTOR3& centre) {
  if (TopView == 1) {
    if (TheCamera != nullptr) {
      TheCamera->SetView(D3DXVECTOR3(0, kTopViewHeight, 0), D3DXVECTOR3(0, -1, 0), D3DXVECTOR3(-1, 0, 0));
    }
    return;
  }
  D3DXVECTOR3 d(0, 0, 1);
  if (CueObject != nullptr) CueObject->GetPlacement(nullptr, &d, nullptr);
  d = Normalised(d);
  const float p = SafeAsin(-d.y);
  D3DXVECTOR3 e = Pitched(Normalised(D3DXVECTOR3(d.x, 0, d.z)), CameraPitch);
  SetView(centre - CameraDistance * e, e);
  if (std::fabs(p - CameraPitch) < kCameraNudgeAngle && CuePull + 2000.0f > CameraDistance) {
    e = Rotated(e, D3DXVECTOR3(0, 1, 0), std::cos((p - CameraPitch) / kCameraNudgeAngle * 1.57f) * kCameraNudgeAngle);
    SetView(centre - CameraDistance * e, e);
  }
}

void KeepCameraInRoom() {
  if (TheCamera == nullptr) return;
  D3DXVECTOR3 e, d, u;
  TheCamera->GetView(&e, &d, &u);
  const float a = D3DXVec3Dot(&d, &d);
  const float b = 2.0f * D3DXVec3Dot(&e, &d);
  const float k = D3DXVec3Dot(&e, &e) - kTopViewHeight * kTopViewHeight;
  const float disc = b * b - 4.0f * a * k;
  // No direction, or a view line that misses the room: nothing to clamp
  // against, and the zoom limit stays as it was.
  if (!(a > 1e-12f) || !(disc >= 0.0f) || !std::isfinite(disc)) return;
  const float t = (-b - std::sqrt(disc)) / (2.0f * a);
  if (t > 0.0f) {
    e = e + t * d;
    CameraDistance -= t;
    if (CameraDistance < 1.0f) CameraDistance = 1.0f;
    TheCamera->SetView(e, d, u);
  }
  const float limit = CameraDistance - t;
  if (std::isfinite(limit) && limit > CameraDistanceMin) CameraDistanceMax = limit;
}

}  // namespace game
