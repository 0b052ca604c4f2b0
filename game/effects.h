#pragma once
// Two small effects of the table scene, each with its own vertex buffer:
// soft shadows under the balls from three fixed lights above the table, and
// the fire in the fireplace. The session creates, updates, draws and frees
// both; all on the main thread.

#include <cstdint>

#include "platform/d3d8/d3dx8.h"

namespace game {

// ---- Ball shadows (one set for the program) ----

inline constexpr int kShadowBallRoom = 22;
// Loads the shadow picture and makes the buffer; 0 on failure (a missing
// picture is logged).
int CreateBallShadows(IDirect3DDevice8* device, float radius);
// Rebuilds the quads for `count` balls on the table (at most 22 are used).
HRESULT UpdateBallShadows(const D3DXVECTOR3* positions, int count);
void RenderBallShadows();
void FreeBallShadows();
// Balls in the current shadow set.
int BallShadowCount();
// The four corners of the shadow of a ball at p (radius r) cast by light l,
// in the order A, B, C, D; exposed for tests.
void ShadowCorners(const D3DXVECTOR3& p, float r, const D3DXVECTOR3& l, float lift, D3DXVECTOR3 out[4]);

// ---- Fire ----

inline constexpr int kFireRoom = 124;  // largest texture side the fire buffers hold

// One step of an n x n fire image f (grey values, low byte counts; n at
// least 16): the bar of row 2 is lit, sparks spread from lit pixels with the
// random state *random, and the blurred picture goes to out.
void FireStep(uint32_t* f, uint32_t* out, int n, uint32_t* random);

class KaminFire {
 public:
  KaminFire() = default;
  KaminFire(const KaminFire&) = delete;
  KaminFire& operator=(const KaminFire&) = delete;
  ~KaminFire() { Free(); }
  // Four upright quads of width x height (mm) and a size x size texture.
  // False without a device, for a size outside 8..124 (the buffers hold no
  // more), or when the device objects cannot be made.
  bool Create(IDirect3DDevice8* device, int size, float width, float height);
  void SetPosition(const D3DXVECTOR3& position);
  HRESULT SetColour(uint32_t argb);
  // One step of the fire image, copied into the texture.
  void Update();
  void Render();
  void Free();
  int Size() const { return size_; }
  // The last output image (size x size grey values); for tests.
  const uint32_t* Image() const;

 private:
  IDirect3DDevice8* device_ = nullptr;
  IDirect3DVertexBuffer8* buffer_ = nullptr;
  IDirect3DTexture8* texture_ = nullptr;
  int size_ = 52;
  D3DXVECTOR3 position_;
  uint32_t colour_ = 0xFFFFFFFFu;
  D3DXMATRIX world_ = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
};

}  // namespace game
