/*
 * Draws a textured rectangle as a strip of four vertices that hold plain screen pixels; the world
 * and projection matrices built in Create turn those pixels into clip space. Moves and resizes
 * change the rect and rewrite the vertices, while the matrices stay as they are. Render sets the
 * device states it needs, picks one of four blending set-ups from the texture's alpha flag and the
 * blend mode, and then sets fixed states for the next drawer. SpriteTexture holds the picture and
 * tracks whether it is owned or borrowed, which decides whether dropping it releases it.
 */
#include "ui/sprite.h"

#include <cstring>

#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/device.h"

namespace ui {
namespace {

// Untransformed positions and one texture coordinate pair, with no vertex colour: any opacity
// beyond the picture's own has to come from the material.
constexpr DWORD kSpriteFvf = D3DFVF_XYZ | D3DFVF_TEX1;
constexpr UINT kVertexSize = 20;
constexpr UINT kVertexCount = 4;

struct SpriteVertex {
  float x, y, z;
  float u, v;
};
// The stride given to the device must match the struct: five floats of 4 bytes make 20. The field
// order must also follow the vertex format, position before texture coordinates.
static_assert(sizeof(SpriteVertex) == kVertexSize);

D3DMATRIX Identity() {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof m);
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Copies a file name, cut to fit; the buffer ends zero-filled.
void CopyName(char (&dst)[260], const char* src) {
  std::memset(dst, 0, sizeof dst);
  if (src == nullptr) return;
  // At most 259 bytes are copied, which leaves the last zero as the terminator.
  const size_t n = strnlen(src, sizeof dst - 1);
  std::memcpy(dst, src, n);
}

}  // namespace

SpriteDesc::SpriteDesc() { std::memset(&material, 0, sizeof material); }
SpriteDesc::~SpriteDesc() = default;

// ---- SpriteTexture ---------------------------------------------------------

void SpriteTexture::DropTexture() {
  // A shared texture was taken without a reference, so releasing it here would take one away from
  // its owner.
  if (texture != nullptr && !shared) texture->Release();
  texture = nullptr;
}

// A missing device is refused before anything is dropped, so the earlier picture then stays.
int SpriteTexture::Create(const SpriteTextureDesc& desc) {
  if (desc.device == nullptr) return 0;
  DropTexture();
  device = desc.device;
  CopyName(fileName, desc.fileName);
  // Cleared after DropTexture, which still needs the old flag to tell an owned texture from a
  // borrowed one.
  shared = 0;
  if (FAILED(platform::CreateTextureFromFileWhenDrawn(device, fileName, &texture))) texture = nullptr;
  alphaTexture = desc.alphaTexture;
  return 1;
}

void SpriteTexture::Release() {
  DropTexture();
  device = nullptr;
  std::memset(fileName, 0, sizeof fileName);
  alphaTexture = 0;
}

// The old picture goes and the new name is stored before the device check, so even E_FAIL leaves
// no texture. The alpha flag is kept from Create.
HRESULT SpriteTexture::Load(const char* name) {
  DropTexture();
  CopyName(fileName, name);
  shared = 0;
  if (device == nullptr) return E_FAIL;
  const HRESULT hr = platform::CreateTextureFromFileWhenDrawn(device, fileName, &texture);
  if (FAILED(hr)) texture = nullptr;
  return hr;
}

// The owner must keep the texture alive until it is replaced here or Release is called.
void SpriteTexture::Share(IDirect3DTexture8* other) {
  DropTexture();
  texture = other;
  shared = 1;
}

IDirect3DTexture8* SpriteTexture::Get() const { return texture; }

SpriteTexture::~SpriteTexture() { Release(); }

// ---- Sprite ----------------------------------------------------------------

Sprite::Sprite() : world(Identity()), projection(Identity()), view(Identity()) {
  std::memset(&material, 0, sizeof material);
}

Sprite::~Sprite() { Release(); }

int Sprite::Create(const ControlDesc& base) {
  const auto* desc = dynamic_cast<const SpriteDesc*>(&base);
  if (desc == nullptr || desc->device == nullptr) return 0;
  device = desc->device;
  rect = desc->rect;

  // A second Create on the same sprite would otherwise leak the first buffer.
  if (vertexBuffer != nullptr) {
    vertexBuffer->Release();
    vertexBuffer = nullptr;
  }
  // In the managed pool Direct3D keeps a system memory copy, so the vertices survive a device
  // reset.
  if (FAILED(device->CreateVertexBuffer(kVertexSize * kVertexCount, 0, kSpriteFvf, D3DPOOL_MANAGED,
                                        &vertexBuffer)) ||
      vertexBuffer == nullptr) {
    vertexBuffer = nullptr;
    return 0;
  }
  // Must come before WriteVertices, which does nothing while this is 0. The rect is already set
  // above.
  created = 1;
  WriteVertices();

  world = Identity();
  projection = Identity();
  view = Identity();
  IDirect3DSurface8* depth = nullptr;
  // The depth surface is asked for the screen size. The getter adds a reference, hence the Release
  // below. A failure here returns 0 with the vertex buffer still held until Release or another
  // Create.
  if (FAILED(device->GetDepthStencilSurface(&depth)) || depth == nullptr) return 0;
  D3DSURFACE_DESC surface;
  std::memset(&surface, 0, sizeof surface);
  depth->GetDesc(&surface);
  depth->Release();
  const int w = static_cast<int>(surface.Width);
  const int h = static_cast<int>(surface.Height);
  D3DXMATRIX ortho;
  D3DXMatrixOrthoLH(&ortho, static_cast<float>(w), static_cast<float>(h), 0.0f, 1.0f);
  std::memcpy(&projection, &ortho, sizeof projection);
  // Pixels, y down, to the centred orthographic space.
  world._22 = -1.0f;
  // Together with the flipped y this moves the origin from the top-left corner to the centre. On a
  // 1024 x 768 surface pixel (0, 0) becomes (-512, 384), which the projection maps to (-1, 1);
  // pixel (1024, 768) ends at (1, -1).
  world._41 = -static_cast<float>(w / 2);
  world._42 = static_cast<float>(h / 2);

  visible = desc->visible;
  enabled = desc->enabled;

  texture.Release();
  SpriteTextureDesc td;
  td.device = device;
  td.alphaTexture = desc->alphaTexture;
  CopyName(td.fileName, desc->textureFile.CStr());
  // Fails for a null device alone, which was ruled out at the top; a picture that does not load
  // still passes.
  if (!texture.Create(td)) return 0;

  material = desc->material;
  blendMode = desc->blendMode;
  FinishCreate(*desc);
  return 1;
}

// Writes the corners in strip order, top left, top right, bottom left, bottom right, so vertices
// 0-1-2 and 1-2-3 form the two triangles. The depth of 0.5 lies inside the projection's 0 to 1. If
// the lock fails, the old corners stay.
void Sprite::WriteVertices() {
  if (!created || vertexBuffer == nullptr) return;
  BYTE* data = nullptr;
  if (FAILED(vertexBuffer->Lock(0, 0, &data, 0)) || data == nullptr) return;
  const SpriteVertex v[kVertexCount] = {
      {rect.left, rect.top, 0.5f, 0.0f, 0.0f},
      {rect.right, rect.top, 0.5f, 1.0f, 0.0f},
      {rect.left, rect.bottom, 0.5f, 0.0f, 1.0f},
      {rect.right, rect.bottom, 0.5f, 1.0f, 1.0f},
  };
  std::memcpy(data, v, sizeof v);
  vertexBuffer->Unlock();
}

// As in SetPos and SetRect, the base class goes first because WriteVertices reads the updated
// rect.
void Sprite::Move(float dx, float dy) {
  Control::Move(dx, dy);
  WriteVertices();
}

void Sprite::SetPos(float x, float y) {
  Control::SetPos(x, y);
  WriteVertices();
}

void Sprite::SetRect(const core::FloatRect& r) {
  Control::SetRect(r);
  WriteVertices();
}

void Sprite::SetAlpha(float alpha) {
  material.Diffuse.a = alpha;
  material.Ambient.a = alpha;
}

// With keepTransforms at 1 the sprite installs its own matrices and puts the caller's back at the
// end. With any other value the matrices already on the device are used, so the caller must have
// set suitable ones. The return value is 0 in each case.
int Sprite::Render(int keepTransforms) {
  if (device == nullptr || !created || !visible) return 0;
  D3DMATRIX savedWorld, savedProjection, savedView;
  if (keepTransforms == 1) {
    device->GetTransform(D3DTS_WORLD, &savedWorld);
    device->GetTransform(D3DTS_PROJECTION, &savedProjection);
    device->GetTransform(D3DTS_VIEW, &savedView);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_VIEW, &view);
  }
  // Runs before the drawing, so a handler can still change the material or rect for this frame.
  // Its result is not used.
  if (callbacks.onRender) callbacks.onRender(this);

  // Passes the depth test whatever is in the buffer, so the sprite covers the scene behind it.
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  // On screen the strip runs clockwise, so the D3DCULL_CW that this method leaves behind would
  // drop both triangles.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetVertexShader(kSpriteFvf);
  device->SetStreamSource(0, vertexBuffer, kVertexSize);
  device->SetMaterial(&material);
  device->SetTexture(0, texture.Get());
  // 0 is D3DTEXF_NONE, so mipmapping is off. These filters are not put back afterwards; later
  // drawing has to choose its own.
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, 0);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, 0);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, 0);

  auto stage = [this](DWORD s, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    device->SetTextureStageState(s, type, value);
  };
  auto state = [this](D3DRENDERSTATETYPE type, DWORD value) { device->SetRenderState(type, value); };
  auto draw = [this]() { device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2); };

  // The four cases are the picture's alpha on or off, each with blend mode 0 or 1. Any other blend
  // mode draws nothing.
  if (texture.alphaTexture == 1 && (blendMode == 0 || blendMode == 1)) {
    state(D3DRS_DITHERENABLE, 1);
    state(D3DRS_ALPHABLENDENABLE, 1);
    state(D3DRS_ALPHATESTENABLE, 0);
    state(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    state(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    if (blendMode == 0) {
      // Colour and alpha both come from the picture alone, so SetAlpha has no effect in this case.
      stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      stage(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
      stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
      stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      state(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
      draw();
    } else {
      stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      // Picture alpha times material alpha: 0.5 and 0.5 give 0.25, so a quarter of the picture is
      // mixed with three quarters of the background. In stage 0 D3DTA_CURRENT is the diffuse
      // colour, which carries the material's alpha while lighting is on; that state is left to the
      // caller.
      stage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      stage(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
      state(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
      draw();
      state(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
      stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
      stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
      stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      stage(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    }
    // Blending must be off again for the next sprite, because the opaque case below does not set
    // it.
    state(D3DRS_ALPHABLENDENABLE, 0);
    state(D3DRS_DITHERENABLE, 0);
  } else if (texture.alphaTexture != 1 && blendMode == 0) {
    // Opaque drawing. Blending is not touched here, so it has to be off already.
    state(D3DRS_ALPHATESTENABLE, 0);
    stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    stage(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    state(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    draw();
    stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  } else if (texture.alphaTexture != 1 && blendMode == 1) {
    stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // The picture's alpha is ignored and the whole rectangle fades evenly with the material's
    // alpha.
    stage(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    state(D3DRS_ALPHATESTENABLE, 0);
    state(D3DRS_ALPHABLENDENABLE, 1);
    state(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    state(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    state(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    draw();
    state(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    state(D3DRS_ALPHABLENDENABLE, 0);
    stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  }

  // Fixed values, not the ones found on entry; code that needs another depth test or culling must
  // set it after drawing sprites.
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->SetTexture(0, nullptr);
  if (keepTransforms == 1) {
    device->SetTransform(D3DTS_WORLD, &savedWorld);
    device->SetTransform(D3DTS_PROJECTION, &savedProjection);
    device->SetTransform(D3DTS_VIEW, &savedView);
  }
  return 0;
}

// The device is borrowed and therefore just forgotten. Unlike Slayder::Release, this also clears
// the callbacks. Rect and matrices stay, but Render returns early until the next Create.
void Sprite::Release() {
  texture.Release();
  if (vertexBuffer != nullptr) {
    vertexBuffer->Release();
    vertexBuffer = nullptr;
  }
  created = 0;
  device = nullptr;
  callbacks = ControlCallbacks{};
  visible = 0;
  enabled = 0;
  std::memset(&material, 0, sizeof material);
  blendMode = 0;
}

// Call it after Create, which drops the texture in use. Blend mode and alpha flag are not changed
// to suit the new one.
void Sprite::ShareTexture(IDirect3DTexture8* t) { texture.Share(t); }

}  // namespace ui
