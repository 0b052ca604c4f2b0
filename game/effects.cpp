/*
 * Draws two effects with Direct3D 8: ball shadows projected from three lights, and a fire whose
 * picture is computed pixel by pixel. The shadows keep their state in one file-wide set, used in
 * the order CreateBallShadows, UpdateBallShadows after the balls move, RenderBallShadows,
 * FreeBallShadows. Each KaminFire holds its own vertex buffer and texture, but the fire images and
 * the random state are shared, so an Update on any object advances the same fire. Update computes
 * and uploads the picture; Render draws the last upload.
 */
#include "game/effects.h"

#include <cmath>
#include <cstring>

#include "scene/model_file.h"
#include "game/vectors.h"

namespace game {

namespace {

constexpr DWORD kShadowFormat = D3DFVF_XYZ | D3DFVF_TEX1;
constexpr int kShadowLights = 3;
constexpr int kShadowVertices = kShadowLights * kShadowBallRoom * 6;

struct ShadowVertex {
  float x, y, z, u, v;
};
static_assert(sizeof(ShadowVertex) == 20);

struct FireVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(FireVertex) == 24);

struct ShadowSet {
  IDirect3DDevice8* device = nullptr;
  IDirect3DTexture8* texture = nullptr;
  IDirect3DVertexBuffer8* buffer = nullptr;
  float radius = 29.0f;
  int count = 0;
  D3DXVECTOR3 lights[kShadowLights] = {{0, 1800, 1000}, {0, 1800, -1000}, {0, 1800, 0}};
};
ShadowSet shadows;

// The fire images live for the whole run; a new session goes on burning.
uint32_t fireImage[kFireRoom * kFireRoom];
uint32_t fireOutput[kFireRoom * kFireRoom];
uint32_t fireRandom = 0;

// The shadows' vectors have no direction of their own to fall back on.
const D3DXVECTOR3 kNoDirection(0, 0, 0);

// Copies a byte into all four channels: 0x2A becomes 0x2A2A2A2A. Alpha thereby equals brightness,
// which the alpha test in KaminFire::Render depends on. v must not exceed 255.
uint32_t Grey(uint32_t v) { return v * 0x01010101u; }

}  // namespace

// Returns 1 only when texture, buffer and first fill succeed. The device is stored without AddRef,
// so it must outlive the shadows. What a failure leaves behind is released by the next
// FreeBallShadows.
int CreateBallShadows(IDirect3DDevice8* device, float radius) {
  FreeBallShadows();
  if (device == nullptr) return 0;
  shadows.device = device;
  if (FAILED(D3DXCreateTextureFromFileA(device, "data\\textures\\game\\ballshadow.tga", &shadows.texture))) {
    shadows.texture = nullptr;
    SceneLog("Error create texture shadow ball");
    return 0;
  }
  if (FAILED(device->CreateVertexBuffer(kShadowVertices * sizeof(ShadowVertex), D3DUSAGE_WRITEONLY, kShadowFormat,
                                        D3DPOOL_MANAGED, &shadows.buffer))) {
    shadows.buffer = nullptr;
    return 0;
  }
  shadows.radius = radius;
  BYTE* data = nullptr;
  if (FAILED(shadows.buffer->Lock(0, 0, &data, 0)) || data == nullptr) return 0;
  auto* v = reinterpret_cast<ShadowVertex*>(data);
  static const float kUv[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
  // Texture coordinates are written once here, and UpdateBallShadows changes positions only. Its
  // corner order 0, 1, 2, 1, 3, 2 must therefore stay in step with kUv.
  for (int i = 0; i < kShadowVertices; ++i) v[i] = ShadowVertex{0, 0, 0, kUv[i % 6][0], kUv[i % 6][1]};
  shadows.buffer->Unlock();
  return 1;
}

// Takes a square of side 2r that faces the light and touches the ball at its point nearest the
// light, and projects its corners along the light's rays.
void ShadowCorners(const D3DXVECTOR3& p, float r, const D3DXVECTOR3& l, float lift, D3DXVECTOR3 out[4]) {
  const D3DXVECTOR3 d = Normalised(p - l, kNoDirection);
  const D3DXVECTOR3 q = p - r * d;
  D3DXVECTOR3 e1(1, 0, 0), e2(0, 0, 1);
  // Straight below the light the first axis would be the zero vector and
  // the shadow a point: that case takes the fixed axes too.
  if (std::fabs(d.y) >= 0.00001f && std::hypot(d.x, d.z) >= 0.00001f) {
    e1 = Normalised(D3DXVECTOR3(d.z, 0, -d.x), kNoDirection);
    D3DXVECTOR3 c;
    D3DXVec3Cross(&c, &d, &e1);
    e2 = Normalised(c, kNoDirection);
  }
  const D3DXVECTOR3 corners[4] = {q + r * e1 + r * e2, q - r * e1 + r * e2, q + r * e1 - r * e2,
                                  q - r * e1 - r * e2};
  for (int k = 0; k < 4; ++k) {
    const D3DXVECTOR3& x = corners[k];
    // A corner at or above the light's height casts no finite shadow: keep it.
    const float drop = l.y - x.y;
    D3DXVECTOR3 s = x;
    if (drop > 1e-3f) {
      const D3DXVECTOR3 toCorner = x - l;
      // Stretches the ray until it reaches y = 0. With the light 1800 straight above a ball of
      // radius 29 at p.y = 29, the corner lies at y 58, drop is 1742, and a sideways offset of 29
      // grows to 29 * 1800 / 1742, about 29.97.
      const float t = D3DXVec3Length(&toCorner) * l.y / drop;
      s = l + t * Normalised(toCorner, kNoDirection);
    }
    s.y = p.y - r + lift;
    out[k] = s;
  }
}

HRESULT UpdateBallShadows(const D3DXVECTOR3* positions, int count) {
  if (count < 0 || positions == nullptr) count = 0;
  if (count > kShadowBallRoom) count = kShadowBallRoom;
  shadows.count = count;
  if (shadows.buffer == nullptr) return D3D_OK;
  BYTE* data = nullptr;
  const HRESULT locked = shadows.buffer->Lock(0, 0, &data, 0);
  if (FAILED(locked) || data == nullptr) return FAILED(locked) ? locked : E_FAIL;
  auto* v = reinterpret_cast<ShadowVertex*>(data);
  for (int k = 0; k < kShadowLights; ++k) {
    for (int j = 0; j < count; ++j) {
      D3DXVECTOR3 c[4];
      // lift is 1, 2 or 3 by light, so the three shadows of a ball do not share one plane.
      ShadowCorners(positions[j], shadows.radius, shadows.lights[k], static_cast<float>(k + 1), c);
      // Blocks are packed by the current count, so drawing can start at vertex 0 and meet no gaps:
      // with 5 balls, light 2 and ball 1 use block 11, from vertex 66.
      ShadowVertex* six = v + 6 * (k * count + j);
      const int order[6] = {0, 1, 2, 1, 3, 2};
      for (int i = 0; i < 6; ++i) {
        six[i].x = c[order[i]].x;
        six[i].y = c[order[i]].y;
        six[i].z = c[order[i]].z;
      }
    }
  }
  return shadows.buffer->Unlock();
}

void RenderBallShadows() {
  IDirect3DDevice8* d = shadows.device;
  if (shadows.count == 0 || d == nullptr || shadows.buffer == nullptr) return;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  d->SetVertexShader(kShadowFormat);
  d->SetStreamSource(0, shadows.buffer, sizeof(ShadowVertex));
  d->SetTransform(D3DTS_WORLD, &identity);
  d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  d->SetTexture(0, shadows.texture);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  d->SetRenderState(D3DRS_ALPHAREF, 15);
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // The colour is texture minus diffuse, while alpha comes from the texture alone and so decides
  // the shape of the shadow.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SUBTRACT);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  // Three lights times two triangles make 6 primitives a ball.
  d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, shadows.count * 6);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTexture(0, nullptr);
}

void FreeBallShadows() {
  if (shadows.texture != nullptr) shadows.texture->Release();
  if (shadows.buffer != nullptr) shadows.buffer->Release();
  shadows.texture = nullptr;
  shadows.buffer = nullptr;
  shadows.count = 0;
  shadows.device = nullptr;
}

int BallShadowCount() { return shadows.count; }

bool KaminFire::Create(IDirect3DDevice8* device, int size, float width, float height) {
  if (device == nullptr) return false;
  // Free also resets position and world matrix, so SetPosition belongs after Create. A null device
  // returns before this and leaves the old fire as it was.
  Free();
  if (size < 8 || size > kFireRoom) return false;
  device_ = device;
  size_ = size;
  if (FAILED(device->CreateVertexBuffer(24 * sizeof(FireVertex), D3DUSAGE_WRITEONLY,
                                        D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPOOL_MANAGED, &buffer_))) {
    buffer_ = nullptr;
    return false;
  }
  BYTE* data = nullptr;
  if (FAILED(buffer_->Lock(0, 0, &data, 0)) || data == nullptr) return false;
  auto* v = reinterpret_cast<FireVertex*>(data);
  const float w = width / 2.0f;
  for (int q = 0; q < 4; ++q) {
    const float c = std::cos(static_cast<float>(q));
    const float s = std::sin(static_cast<float>(q));
    auto corner = [&](float x, float y, float u, float vv) {
      // About y by q radians: +z turns toward +x.
      return FireVertex{x * c, y, -x * s, 0xFFFFFFFFu, u, vv};
    };
    // v is 0 at the foot and 1 at the top, so row 0 of the image is the bottom of the fire.
    const FireVertex tl = corner(-w, height, 0, 1), tr = corner(w, height, 1, 1), bl = corner(-w, 0, 0, 0),
                     br = corner(w, 0, 1, 0);
    FireVertex* six = v + 6 * q;
    six[0] = tl;
    six[1] = tr;
    six[2] = bl;
    six[3] = tr;
    six[4] = br;
    six[5] = bl;
  }
  buffer_->Unlock();
  if (FAILED(device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_))) {
    texture_ = nullptr;
    return false;
  }
  return true;
}

void KaminFire::SetPosition(const D3DXVECTOR3& position) {
  position_ = position;
  D3DXMatrixTranslation(&world_, position.x, position.y, position.z);
}

// argb tints the colour only, since Render takes alpha from the texture. Create fills in white, so
// call this after it.
HRESULT KaminFire::SetColour(uint32_t argb) {
  colour_ = argb;
  if (buffer_ == nullptr) return E_FAIL;
  BYTE* data = nullptr;
  const HRESULT locked = buffer_->Lock(0, 0, &data, 0);
  if (FAILED(locked) || data == nullptr) return FAILED(locked) ? locked : E_FAIL;
  auto* v = reinterpret_cast<FireVertex*>(data);
  for (int i = 0; i < 24; ++i) v[i].colour = argb;
  return buffer_->Unlock();
}

// Advances the fire in f by one pass and writes a smoothed copy to out. f changes in place, so a
// value spread forward can spread again in the same pass.
void FireStep(uint32_t* f, uint32_t* out, int n, uint32_t* random) {
  const int total = n * n;
  // Relights 16 pixels near the foot as the source; for n = 64 they are columns 24 to 39 of row 2.
  for (int i = n / 2 - 8; i <= n / 2 + 7; ++i) f[i + 2 * n] = 0xFFFFFFFFu;
  uint32_t x = *random;
  for (int i = 2 * n + 2; i <= total - 2 * n - 1; ++i) {
    x = x * 0x41C64E6Fu + 12345u;
    x = (x << 1) | (x >> 31);
    const uint32_t value = f[i] & 0xFF;
    // Three bits must be zero, which picks about one pixel in eight. From random state 0 the first
    // x is 24690 (0x6072); its AND with 0x111 is 0x010, so that pixel is left alone. Values of 10
    // or less do not spread.
    if ((x & 0x111u) == 0 && value > 10) {
      // Each spread is one step darker: 200 writes 199 to itself and its neighbours, even over
      // brighter ones. It reaches two rows up and one down, so the fire climbs.
      const uint32_t g = Grey(value - 1);
      f[i] = g;
      f[i - n] = g;
      if (i + n < total) f[i + n] = g;
      if (i + 2 * n < total) f[i + 2 * n] = g;
      f[i - 1] = g;
      if (i + 1 < total) f[i + 1] = g;
    }
  }
  *random = x;
  auto at = [&](int i) -> uint32_t { return i >= 0 && i < total ? (f[i] & 0xFF) : 0u; };
  for (int i = 0; i < total; ++i) {
    // Three sixteenths of the sum of five pixels, a little under their mean. Five times 255 give
    // 1275, 79 after the shift and 237 at the end, so the result fits a byte.
    const uint32_t sum = at(i) + at(i + 1) + at(i - 1) + at(i + n) + at(i - n);
    out[i] = Grey(((sum >> 4) * 3) & 0xFF);
  }
}

void KaminFire::Update() {
  if (size_ < 8 || size_ > kFireRoom) return;
  const int n = size_;
  FireStep(fireImage, fireOutput, n, &fireRandom);
  if (texture_ == nullptr) return;
  D3DLOCKED_RECT locked{};
  if (FAILED(texture_->LockRect(0, &locked, nullptr, 0)) || locked.pBits == nullptr) return;
  auto* rows = static_cast<uint8_t*>(locked.pBits);
  const int pitch = locked.Pitch > 0 ? locked.Pitch : n * 4;
  // Copied row by row because the texture's pitch may be larger than the n * 4 bytes of an image
  // row.
  for (int r = 0; r < n; ++r) std::memcpy(rows + r * pitch, fireOutput + r * n, n * 4);
  texture_->UnlockRect(0);
}

const uint32_t* KaminFire::Image() const { return fireOutput; }

void KaminFire::Render() {
  IDirect3DDevice8* d = device_;
  if (d == nullptr || buffer_ == nullptr) return;
  // The flames are seen from both sides; the scene's own culling comes back
  // afterwards, or every later model would show its inside.
  DWORD culling = D3DCULL_CW;
  d->GetRenderState(D3DRS_CULLMODE, &culling);
  d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  d->SetTexture(0, texture_);
  d->SetTexture(1, nullptr);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  // Hides the darker pixels: FireStep yields multiples of 3, and the lowest one that passes is
  // 177, which takes a sum of at least 944 over its five pixels.
  d->SetRenderState(D3DRS_ALPHAREF, 175);
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTransform(D3DTS_WORLD, &world_);
  d->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  d->SetStreamSource(0, buffer_, sizeof(FireVertex));
  d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 6);
  d->SetRenderState(D3DRS_CULLMODE, culling);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  d->SetTexture(0, nullptr);
}

// size_ stays as it was, so Update still advances the shared image after this.
void KaminFire::Free() {
  if (buffer_ != nullptr) buffer_->Release();
  if (texture_ != nullptr) texture_->Release();
  buffer_ = nullptr;
  texture_ = nullptr;
  position_ = D3DXVECTOR3();
  D3DXMatrixIdentity(&world_);
  device_ = nullptr;
}

}  // namespace game
