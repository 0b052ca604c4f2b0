// Any bytes as a picture, loaded into a texture of the headless device.
#include <cstddef>
#include <cstdint>

#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IDirect3DDevice8* device = platform::CreateHeadlessDevice(64, 64);
  IDirect3DTexture8* texture = nullptr;
  if (SUCCEEDED(
          D3DXCreateTextureFromFileInMemory(device, data, static_cast<UINT>(size), &texture)) &&
      texture != nullptr) {
    texture->Release();
  }
  return 0;
}
