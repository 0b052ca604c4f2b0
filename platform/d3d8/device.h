#pragma once
// Creating the 3D device, and what tests and tools need from it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace platform {

class DisplayWindow;

// An RGBA picture, 4 bytes a pixel, top row first.
struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  // 0xAARRGGBB of pixel (x, y); 0 outside the picture.
  uint32_t Pixel(int x, int y) const;
};

// Writes the picture as a PNG file; false when it cannot be written.
bool WritePng(const ScreenImage& image, const std::string& path);

// Creates a device drawing into the window's GL context with a back buffer of
// mode.Width x mode.Height (stretched over the window when that differs).
// Main thread only. Null (and an error in *result) on failure. The caller owns
// one reference.
IDirect3DDevice8* CreateDevice(DisplayWindow* window, const D3DDISPLAYMODE& mode,
                               HRESULT* result = nullptr);

// A device without any display: states, transforms, buffers and textures
// behave as on a real device, draws are checked and counted but paint
// nothing, and CaptureBackBuffer fails. For tests of code that draws.
IDirect3DDevice8* CreateHeadlessDevice(UINT width, UINT height);

// What a device has drawn, for tests: calls since creation.
struct DrawCounters {
  uint64_t drawCalls = 0;
  uint64_t primitives = 0;
  uint64_t presents = 0;
};
// False when the device is not one of ours.
bool GetDrawCounters(IDirect3DDevice8* device, DrawCounters* counters);

// Waits until everything the device was asked to draw is in the back buffer,
// so a frame's time can be split into issuing the draws and rasterising
// them. False for a headless device or one not of ours.
bool FinishDrawing(IDirect3DDevice8* device);

// Texture objects made by any device of this process and not yet freed by
// their last Release, for tests that look for leaks.
int64_t LiveTextureCount();
// Bytes of texels textures hold on the CPU (managed ones let theirs go once GL has them).
int64_t TextureCpuBytes();

// The texture gets its texels from `fill` (which locks and writes them) only
// when they are first needed, drawn or locked: until then it holds no texel
// memory. A texture not made by one of our devices is filled at once.
void FillTextureWhenNeeded(IDirect3DTexture8* texture, std::function<void(IDirect3DTexture8*)> fill);
// D3DXCreateTextureFromFileA for pictures that may never be shown: the file
// is checked and decoded now, as there, but the texture holds only the
// file's bytes until it is first drawn or locked, and decodes them again then.
HRESULT CreateTextureFromFileWhenDrawn(IDirect3DDevice8* device, const char* file, IDirect3DTexture8** texture);
// The same from a picture held in memory (the bytes are copied).
HRESULT CreateTextureFromMemoryWhenDrawn(IDirect3DDevice8* device, const void* data, size_t size,
                                         IDirect3DTexture8** texture);

}  // namespace platform
