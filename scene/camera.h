#pragma once
// The scene camera (view and projection of the device), the device lights,
// and the two matrix builders the program exports by name.

#include "platform/d3d8/d3dx8.h"

// Projection from a horizontal and a vertical field of view (radians). Every
// entry 0 except m00 = 1/tan(h/2), m11 = 1/tan(v/2), m22 = far/(far - near),
// m32 = -near m22, m23 = 1 and m33 = 1 (the clip w is view z plus 1).
// Returns out, or null when out is null.
extern "C" __attribute__((visibility("default"))) D3DXMATRIX* D3DXMatrixProjectionFovHV(
    D3DXMATRIX* out, float horizontalFov, float verticalFov, float nearPlane, float farPlane);

// View matrix with columns side = normalise(up x direction), up' = direction x
// side and the direction as given (not normalised); translation row
// -(side . eye), -(up' . eye), -(direction . eye). Returns out, or null when a
// pointer is null.
extern "C" __attribute__((visibility("default"))) D3DXMATRIX* D3DXMatrixViewLH(
    D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* direction, const D3DXVECTOR3* up);

namespace game {

class Camera {
 public:
  Camera();
  virtual ~Camera() = default;

  // Stores the device the matrices go to; returns 0.
  HRESULT SetDevice(IDirect3DDevice8* device);
  // Fields of view in radians, planes in mm; builds the projection and applies both matrices.
  HRESULT SetProjection(float horizontalFov, float verticalFov, float nearPlane, float farPlane);
  // Builds the view from eye, direction and up and applies both matrices.
  HRESULT SetView(const D3DXVECTOR3& eye, const D3DXVECTOR3& direction, const D3DXVECTOR3& up);
  // Copies the last view vectors out (null pointers are skipped); returns 0.
  HRESULT GetView(D3DXVECTOR3* eye, D3DXVECTOR3* direction, D3DXVECTOR3* up) const;
  // View then projection to the device; the first failure is returned. No device: E_FAIL.
  HRESULT Apply();

  const D3DXMATRIX& ViewMatrix() const { return view_; }
  const D3DXMATRIX& ProjectionMatrix() const { return projection_; }

 private:
  D3DXMATRIX view_;
  D3DXMATRIX projection_;
  D3DXVECTOR3 eye_;
  D3DXVECTOR3 direction_;
  D3DXVECTOR3 up_;
  float near_ = 0;
  float far_ = 0;
  float fovV_ = 0;
  float fovH_ = 0;
  IDirect3DDevice8* device_ = nullptr;
};

// Up to eight device lights.
class LightSet {
 public:
  static constexpr int kMaxLights = 8;
  // What SetLightVector, SetLightParam and SetLightColour change.
  enum Vector { kPosition = 0, kDirection = 1 };
  enum Param { kRange = 2, kAttenuation0 = 3, kAttenuation1 = 4, kAttenuation2 = 5 };
  enum ColourKind { kDiffuse = 0, kSpecular = 1, kAmbient = 2 };

  LightSet();
  virtual ~LightSet();

  void SetDevice(IDirect3DDevice8* device) { device_ = device; }
  // type: 1 point, 3 directional. Defaults: white diffuse and specular, no
  // ambient, range 1000, attenuation (1, 0, 0), a point light at (0, 500, 0),
  // others pointing down. E_FAIL when full, without a device, or when the
  // device refuses it (then it is not counted).
  HRESULT AddLight(int type, int* index);
  void SetLightVector(int index, int what, const D3DXVECTOR3* v);
  void SetLightParam(int index, int what, float value);
  void SetLightColour(int index, int which, float r, float g, float b, float a);
  void EnableLight(int index, int on);
  // Switches every added light off, forgets the device; the set becomes empty.
  void DisableAll();

  int Count() const { return count_; }
  const D3DLIGHT8& Light(int index) const { return lights_[index]; }

 private:
  bool Valid(int index) const { return device_ != nullptr && index >= 0 && index < count_; }

  IDirect3DDevice8* device_ = nullptr;
  D3DLIGHT8 lights_[kMaxLights];
  int count_ = 0;
};

}  // namespace game
