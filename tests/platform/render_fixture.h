#pragma once
// A small window with a device, for tests that look at drawn pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/device.h"
#include "platform/display/display.h"

namespace testing_gfx {

constexpr int kSize = 128;

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Reads the back buffer; 0xAARRGGBB of pixel (x, y), y down.
  const platform::ScreenImage& Capture();
  uint32_t Pixel(int x, int y) const { return image_.Pixel(x, y); }
  // Each RGB channel within tol of the expected 0xRRGGBB.
  static ::testing::AssertionResult Near(uint32_t actual, uint32_t expectedRgb, int tol = 3);

  static platform::DisplayWindow* window_;
  IDirect3DDevice8* device_ = nullptr;
  platform::ScreenImage image_;
};

// Vertex of format XYZ | DIFFUSE (0x42).
struct ColourVertex {
  float x, y, z;
  D3DCOLOR colour;
};
// Vertex of format XYZ | TEX1 (0x102).
struct TexVertex {
  float x, y, z, u, v;
};
// Vertex of format XYZ | NORMAL (0x12).
struct NormalVertex {
  float x, y, z, nx, ny, nz;
};

// View identity; projection OrthoLH(2, 2, 0, 10): x and y from -1 to 1 fill the
// window, z from 0 to 10.
void UseUnitOrtho(IDirect3DDevice8* device);

// An A8R8G8B8 texture of w x h from texels listed row by row (0xAARRGGBB).
IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device, int w, int h, const uint32_t* argb);

}  // namespace testing_gfx
