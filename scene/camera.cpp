/*
 * Builds view and projection matrices and sends them, along with light settings, to a Direct3D 8
 * device. Camera stores its vectors and matrices first and then uploads both matrices through
 * Apply. LightSet keeps a copy of each light, edits that copy and sends the whole light again.
 * Both need SetDevice before anything can reach the device.
 */
#include "scene/camera.h"

#include <cmath>
#include <cstring>

extern "C" D3DXMATRIX* D3DXMatrixProjectionFovHV(D3DXMATRIX* out, float horizontalFov,
                                                 float verticalFov, float nearPlane,
                                                 float farPlane) {
  if (out == nullptr) return nullptr;
  std::memset(out->m, 0, sizeof(out->m));
  // Far and near must differ. With near 10 and far 1010, q is 1.01 and the offset -10.1, so depth
  // before the divide is 0 at z = 10 and 1010 at z = 1010.
  float q = farPlane / (farPlane - nearPlane);
  out->m[0][0] = 1.0f / std::tan(horizontalFov * 0.5f);
  out->m[1][1] = 1.0f / std::tan(verticalFov * 0.5f);
  out->m[2][2] = q;
  out->m[3][2] = -nearPlane * q;
  out->m[2][3] = 1.0f;
  out->m[3][3] = 1.0f;
  return out;
}

extern "C" D3DXMATRIX* D3DXMatrixViewLH(D3DXMATRIX* out, const D3DXVECTOR3* eye,
                                        const D3DXVECTOR3* direction, const D3DXVECTOR3* up) {
  if (out == nullptr || eye == nullptr || direction == nullptr || up == nullptr) return nullptr;
  D3DXVECTOR3 side, upv;
  // Up must not be parallel to direction, or the cross product is zero and leaves no side axis.
  D3DXVec3Cross(&side, up, direction);
  D3DXVec3Normalize(&side, &side);
  // Not normalised: side is a unit vector at right angles to direction, so this comes out as long
  // as direction itself.
  D3DXVec3Cross(&upv, direction, &side);
  const D3DXVECTOR3& d = *direction;
  out->m[0][0] = side.x;
  out->m[1][0] = side.y;
  out->m[2][0] = side.z;
  out->m[0][1] = upv.x;
  out->m[1][1] = upv.y;
  out->m[2][1] = upv.z;
  out->m[0][2] = d.x;
  out->m[1][2] = d.y;
  out->m[2][2] = d.z;
  // These negative dot products bring the eye to the origin of view space.
  out->m[3][0] = -D3DXVec3Dot(&side, eye);
  out->m[3][1] = -D3DXVec3Dot(&upv, eye);
  out->m[3][2] = -D3DXVec3Dot(direction, eye);
  out->m[0][3] = 0;
  out->m[1][3] = 0;
  out->m[2][3] = 0;
  out->m[3][3] = 1;
  return out;
}

namespace game {

// The default vectors match the identity view: up x direction is (0,1,0) x (0,0,1) = (1,0,0).
// Apply therefore has usable matrices before SetView or SetProjection is called.
Camera::Camera() {
  D3DXMatrixIdentity(&view_);
  D3DXMatrixIdentity(&projection_);
  eye_ = D3DXVECTOR3(0, 0, 0);
  direction_ = D3DXVECTOR3(0, 0, 1);
  up_ = D3DXVECTOR3(0, 1, 0);
}

HRESULT Camera::SetDevice(IDirect3DDevice8* device) {
  // No reference is taken here, so the device must outlive its use by the camera.
  device_ = device;
  return 0;
}

HRESULT Camera::SetProjection(float horizontalFov, float verticalFov, float nearPlane,
                              float farPlane) {
  fovH_ = horizontalFov;
  fovV_ = verticalFov;
  near_ = nearPlane;
  far_ = farPlane;
  D3DXMatrixProjectionFovHV(&projection_, horizontalFov, verticalFov, nearPlane, farPlane);
  // A failure here does not undo the stored values; a later Apply sends them.
  return Apply();
}

HRESULT Camera::SetView(const D3DXVECTOR3& eye, const D3DXVECTOR3& direction,
                        const D3DXVECTOR3& up) {
  eye_ = eye;
  direction_ = direction;
  up_ = up;
  D3DXMatrixViewLH(&view_, &eye_, &direction_, &up_);
  return Apply();
}

HRESULT Camera::GetView(D3DXVECTOR3* eye, D3DXVECTOR3* direction, D3DXVECTOR3* up) const {
  if (eye) *eye = eye_;
  if (direction) *direction = direction_;
  if (up) *up = up_;
  return 0;
}

HRESULT Camera::Apply() {
  if (device_ == nullptr) return E_FAIL;
  HRESULT hr = device_->SetTransform(D3DTS_VIEW, &view_);
  if (FAILED(hr)) return hr;
  hr = device_->SetTransform(D3DTS_PROJECTION, &projection_);
  return FAILED(hr) ? hr : 0;
}

LightSet::LightSet() { std::memset(lights_, 0, sizeof(lights_)); }

// Calls the device if one is still set, so it must be alive at this point unless DisableAll ran
// earlier.
LightSet::~LightSet() { DisableAll(); }

HRESULT LightSet::AddLight(int type, int* index) {
  if (count_ >= kMaxLights || device_ == nullptr) return E_FAIL;
  // The slot is filled before it is counted. If the device refuses the light, count_ stays put and
  // the next call overwrites the slot.
  D3DLIGHT8& l = lights_[count_];
  std::memset(&l, 0, sizeof(l));
  l.Type = static_cast<D3DLIGHTTYPE>(type);
  l.Diffuse = {1, 1, 1, 1};
  l.Specular = {1, 1, 1, 1};
  l.Ambient = {0, 0, 0, 0};
  l.Range = 1000;
  l.Attenuation0 = 1;
  if (type == D3DLIGHT_POINT)
    l.Position = {0, 500, 0};
  else
    l.Direction = {0, -1, 0};
  if (FAILED(device_->SetLight(static_cast<DWORD>(count_), &l))) return E_FAIL;
  // The index is both the array slot and the device's light number. The light still has to be
  // switched on with EnableLight.
  if (index) *index = count_;
  ++count_;
  return 0;
}

// A position applies only to point lights and a direction only to directional ones. A mismatch
// leaves the copy unchanged, though the light is still sent again.
void LightSet::SetLightVector(int index, int what, const D3DXVECTOR3* v) {
  if (!Valid(index) || v == nullptr) return;
  D3DLIGHT8& l = lights_[index];
  if (what == kPosition && l.Type == D3DLIGHT_POINT) {
    l.Position = {v->x, v->y, v->z};
  } else if (what == kDirection && l.Type == D3DLIGHT_DIRECTIONAL) {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, v);
    l.Direction = {n.x, n.y, n.z};
  }
  device_->SetLight(static_cast<DWORD>(index), &l);
}

void LightSet::SetLightParam(int index, int what, float value) {
  if (!Valid(index)) return;
  D3DLIGHT8& l = lights_[index];
  switch (what) {
    case kRange:
      l.Range = value;
      break;
    case kAttenuation0:
      l.Attenuation0 = value;
      break;
    case kAttenuation1:
      l.Attenuation1 = value;
      break;
    case kAttenuation2:
      l.Attenuation2 = value;
      break;
    default:
      break;
  }
  // The device takes a whole light at a time, so changing one value resends the full copy.
  device_->SetLight(static_cast<DWORD>(index), &l);
}

void LightSet::SetLightColour(int index, int which, float r, float g, float b, float a) {
  if (!Valid(index)) return;
  D3DLIGHT8& l = lights_[index];
  D3DCOLORVALUE c{r, g, b, a};
  if (which == kDiffuse)
    l.Diffuse = c;
  else if (which == kSpecular)
    l.Specular = c;
  else if (which == kAmbient)
    l.Ambient = c;
  device_->SetLight(static_cast<DWORD>(index), &l);
}

void LightSet::EnableLight(int index, int on) {
  if (!Valid(index)) return;
  device_->LightEnable(static_cast<DWORD>(index), on);
}

// Lights are switched off before the device pointer is dropped, since the loop needs it.
// Afterwards Valid rejects every index, a second call does nothing, and AddLight needs a new
// SetDevice.
void LightSet::DisableAll() {
  if (device_ != nullptr)
    for (int i = 0; i < count_; ++i) device_->LightEnable(static_cast<DWORD>(i), FALSE);
  device_ = nullptr;
  count_ = 0;
}

}  // namespace game
