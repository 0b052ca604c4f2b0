#pragma once
// The GL side of the device: turns the device state into OpenGL 2.1 fixed
// function state at each draw. Main thread only.

#include "platform/d3d8/device_impl.h"

namespace platform::d3d {

class GlBackend {
 public:
  explicit GlBackend(Device& device) : device_(device) {}
  ~GlBackend();
  bool Init();
  bool WindowMinimised() const;
  UINT MaxTextureSize() const { return static_cast<UINT>(maxTexture_); }
  UINT TextureUnits() const { return static_cast<UINT>(units_); }

  void Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
             DWORD stencil);
  // vertices points at the first vertex; span vertices are readable from it.
  void Draw(const FvfLayout& layout, D3DPRIMITIVETYPE type, UINT count, const uint8_t* vertices,
            UINT stride, UINT span, const void* indices, D3DFORMAT indexFormat);
  void Present();
  void Finish();
  bool Capture(ScreenImage* image);

 private:
  void Scale(float* sx, float* sy) const;
  void ApplyRenderStates();
  void ApplyTransformsAndLighting(const FvfLayout& layout);
  void ApplyStages(const FvfLayout& layout, const uint8_t* vertices, UINT stride);
  void BindTexture(Texture* texture, const std::array<DWORD, D3DTSS_COUNT>& stage);

  Device& device_;
  unsigned white_ = 0;
  int maxTexture_ = 2048;
  int units_ = 2;
  std::vector<uint8_t> colours_;
};

}  // namespace platform::d3d
