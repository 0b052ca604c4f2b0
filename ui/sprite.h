// Sprite: one textured rectangle in screen pixels over the 3D scene, and the
// SpriteTexture that holds its picture (loaded from a file or shared).
#pragma once

#include "platform/d3d8/d3d8.h"
#include "ui/control.h"

namespace ui {

// Creation record of a Sprite; also the base of most widget records (their
// background picture).
class SpriteDesc : public ControlDesc {
 public:
  SpriteDesc();
  ~SpriteDesc() override;

  D3DMATERIAL8 material;                 // diffuse alpha = opacity in blend mode 1
  int blendMode = 0;                     // 0 picture as is, 1 with the material's alpha
  core::FloatRect rect;                  // screen pixels
  core::FixedString textureFile;         // "data\textures\interface\" + name
  IDirect3DDevice8* device = nullptr;    // required; not owned
  int alphaTexture = 0;                  // 1: blend the picture's own alpha
};

// Creation record of a SpriteTexture.
class SpriteTextureDesc {
 public:
  virtual ~SpriteTextureDesc() = default;

  char fileName[260] = {};
  IDirect3DDevice8* device = nullptr;
  int alphaTexture = 0;
};

class SpriteTexture {
 public:
  SpriteTexture() = default;
  SpriteTexture(const SpriteTexture&) = delete;
  SpriteTexture& operator=(const SpriteTexture&) = delete;

  // 0 without a device. A picture that cannot be loaded leaves no texture
  // and still gives 1.
  virtual int Create(const SpriteTextureDesc& desc);
  // Releases an owned texture; a shared one is only forgotten.
  virtual void Release();
  // Loads another picture; the loader's result (texture null on failure).
  virtual HRESULT Load(const char* fileName);
  // Shows a texture owned elsewhere; no reference is added or dropped.
  virtual void Share(IDirect3DTexture8* texture);
  // The texture or null; still owned here (or by the sharer).
  virtual IDirect3DTexture8* Get() const;
  virtual ~SpriteTexture();

  IDirect3DDevice8* device = nullptr;
  IDirect3DTexture8* texture = nullptr;
  char fileName[260] = {};
  int shared = 0;
  int alphaTexture = 0;

 private:
  void DropTexture();
};

class Sprite : public Control {
 public:
  Sprite();
  ~Sprite() override;

  // desc must be a SpriteDesc; 0 without a device, a vertex buffer or a
  // depth-stencil surface. A missing picture is no failure.
  int Create(const ControlDesc& desc) override;
  int Render(int keepTransforms) override;
  void Move(float dx, float dy) override;
  void SetPos(float x, float y) override;
  void SetRect(const core::FloatRect& r) override;
  // Material diffuse and ambient alpha; visible in blend mode 1.
  void SetAlpha(float alpha) override;
  void Release() override;
  // Shows a texture owned by someone else (e.g. a font page).
  virtual void ShareTexture(IDirect3DTexture8* texture);

  IDirect3DDevice8* device = nullptr;
  D3DMATRIX world;
  D3DMATRIX projection;
  D3DMATRIX view;
  int created = 0;
  IDirect3DVertexBuffer8* vertexBuffer = nullptr;
  SpriteTexture texture;
  D3DMATERIAL8 material;
  int blendMode = 0;

 private:
  void WriteVertices();
};

}  // namespace ui
