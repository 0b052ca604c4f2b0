// Any bytes as a picture, loaded into a texture of the headless device, at
// once and decoded again when first locked: both must hold the same texels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/device.h"

namespace {

// Compares every level of the two textures; aborts on any difference.
void ExpectSameTexels(IDirect3DTexture8* a, IDirect3DTexture8* b) {
  if (a->GetLevelCount() != b->GetLevelCount()) std::abort();
  for (UINT level = 0; level < a->GetLevelCount(); ++level) {
    D3DSURFACE_DESC da{}, db{};
    a->GetLevelDesc(level, &da);
    b->GetLevelDesc(level, &db);
    if (da.Width != db.Width || da.Height != db.Height || da.Format != db.Format) std::abort();
    D3DLOCKED_RECT la{}, lb{};
    if (FAILED(a->LockRect(level, &la, nullptr, D3DLOCK_READONLY))) std::abort();
    if (FAILED(b->LockRect(level, &lb, nullptr, D3DLOCK_READONLY))) std::abort();
    for (UINT y = 0; y < da.Height; ++y) {
      if (std::memcmp(static_cast<uint8_t*>(la.pBits) + y * la.Pitch,
                      static_cast<uint8_t*>(lb.pBits) + y * lb.Pitch, da.Width * 4) != 0)
        std::abort();
    }
    a->UnlockRect(level);
    b->UnlockRect(level);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IDirect3DDevice8* device = platform::CreateHeadlessDevice(64, 64);
  IDirect3DTexture8* texture = nullptr;
  const HRESULT now = D3DXCreateTextureFromFileInMemory(device, data, static_cast<UINT>(size), &texture);
  IDirect3DTexture8* later = nullptr;
  const HRESULT deferred = platform::CreateTextureFromMemoryWhenDrawn(device, data, size, &later);
  if (SUCCEEDED(now) != SUCCEEDED(deferred)) std::abort();
  if (texture != nullptr && later != nullptr) ExpectSameTexels(texture, later);
  if (texture != nullptr) texture->Release();
  if (later != nullptr) later->Release();
  return 0;
}
