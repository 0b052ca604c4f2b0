// The game camera: eases between views, follows the cue while aiming,
// orbits the table while the balls roll, and stays inside the room.
#include <cmath>

#include "core/input_state.h"
#include "game/session_state.h"
#include "game/vectors.h"

namespace game {

namespace {

// Turns e down by the pitch about the horizontal axis across it.
D3DXVECTOR3 Pitched(const D3DXVECTOR3& e, float pitch) {
  D3DXVECTOR3 axis;
  const D3DXVECTOR3 y(0, 1, 0);
  D3DXVec3Cross(&axis, &y, &e);
  return Rotated(e, Normalised(axis, D3DXVECTOR3(1, 0, 0)), pitch);
}

float SafeAsin(float v) { return std::asin(std::fmax(-1.0f, std::fmin(1.0f, v))); }

// How near the eye may come to the drawn cue's axis. The projection draws
// from 1 mm in front of the eye, so an eye inside the cue, or a hand's width
// from it, fills the picture with its wood; at this distance the aiming view
// still looks down the cue.
constexpr float kCueClearance = 150.0f;

// The phases in which the cue is drawn (as the scene draws it).
bool CueDrawn() {
  if (CueObject == nullptr) return false;
  if (CurrentPhase == PHASE_AIMING) return CueShown == 1;
  if (CurrentPhase == PHASE_ROLLING) return PhaseTime < 1.5f;
  return CurrentPhase == PHASE_STROKE;
}

// The eye moved straight away from the cue's axis until it is
// kCueClearance from the cue, tip to butt. The cue itself stays on the
// line of the shot; only the camera gives way, so an ease or an orbit
// slides round the cue instead of passing through it.
D3DXVECTOR3 ClearOfCue(const D3DXVECTOR3& eye) {
  if (!CueDrawn()) return eye;
  D3DXVECTOR3 tip, d;
  CueObject->GetPlacement(&tip, &d, nullptr);
  d = Normalised(d);
  // The model lies along -z from its tip.
  const float length = CueObject->boundsMin.z < 0.0f ? -CueObject->boundsMin.z : 0.0f;
  const D3DXVECTOR3 offset = eye - tip;
  const float along = std::fmax(-length, std::fmin(0.0f, D3DXVec3Dot(&offset, &d)));
  const D3DXVECTOR3 nearest = tip + along * d;
  D3DXVECTOR3 away = eye - nearest;
  const float distance = D3DXVec3Length(&away);
  if (!std::isfinite(distance) || distance >= kCueClearance) return eye;
  if (distance < 1e-3f) {
    // On the axis: step off to the cue's upper side.
    away = D3DXVECTOR3(0, 1, 0) - d.y * d;
  }
  return nearest + kCueClearance * Normalised(away, D3DXVECTOR3(0, 1, 0));
}

// The camera is never given a view it cannot turn into a matrix, nor an eye
// inside the cue. Returns the eye it set.
D3DXVECTOR3 SetView(const D3DXVECTOR3& wanted, const D3DXVECTOR3& dir) {
  if (TheCamera == nullptr) return wanted;
  if (!std::isfinite(wanted.x + wanted.y + wanted.z)) return wanted;
  const D3DXVECTOR3 eye = ClearOfCue(wanted);
  TheCamera->SetView(eye, Normalised(dir), D3DXVECTOR3(0, 1, 0));
  return eye;
}

}  // namespace

int UpdateCamera(float dt) {
  if (PhaseTime < 3.0f) {
    const float s = (std::sin(PhaseTime * 1.0466667f - 1.57f) + 1.0f) * 0.5f;
    const D3DXVECTOR3 dir = Normalised(s * CameraTargetDir + (1.0f - s) * CameraStartDir);
    const D3DXVECTOR3 eye = SetView(s * CameraTargetEye + (1.0f - s) * CameraStartEye, dir);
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

void KeepCameraOffCue() {
  if (TheCamera == nullptr || TopView == 1) return;
  D3DXVECTOR3 eye, dir, up;
  TheCamera->GetView(&eye, &dir, &up);
  const D3DXVECTOR3 clear = ClearOfCue(eye);
  if (clear != eye) TheCamera->SetView(clear, dir, up);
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
