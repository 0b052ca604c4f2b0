/*
 * Opens one window for a whole test suite and a new device on it for each test, with helpers to
 * draw and read pixels back. Every test starts from a black target, depth 1 and stencil 0. A test
 * draws, calls Capture and compares single pixels with Near; the device is released before the
 * window is destroyed.
 */
#include "tests/platform/render_fixture.h"

#include <cstdlib>
#include <cstring>

namespace testing_gfx {

platform::DisplayWindow* RenderTest::window_ = nullptr;

void RenderTest::SetUpTestSuite() {
  // Must be set before the window is created, which takes its size from here.
  setenv("TARNVIK_WINDOW", (std::to_string(kSize) + "x" + std::to_string(kSize)).c_str(), 1);
  std::string error;
  window_ = platform::CreateMainWindow("platform test", &error);
  ASSERT_NE(window_, nullptr) << error;
}

void RenderTest::TearDownTestSuite() {
  platform::DestroyMainWindow(window_);
  window_ = nullptr;
}

void RenderTest::SetUp() {
  ASSERT_NE(window_, nullptr);
  const D3DDISPLAYMODE mode{kSize, kSize, 60, D3DFMT_X8R8G8B8};
  HRESULT hr = E_FAIL;
  device_ = platform::CreateDevice(window_, mode, &hr);
  ASSERT_NE(device_, nullptr) << std::hex << hr;
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u,
                 1.0f, 0);
}

void RenderTest::TearDown() {
  // TearDown also runs after a failed SetUp, when there may be no device.
  if (device_ != nullptr) device_->Release();
}

// Returns the fixture's own image, so the next call overwrites what an earlier reference shows.
const platform::ScreenImage& RenderTest::Capture() {
  EXPECT_EQ(device_->CaptureBackBuffer(&image_), D3D_OK);
  return image_;
}

::testing::AssertionResult RenderTest::Near(uint32_t actual, uint32_t expectedRgb, int tol) {
  // Compares blue, green and red in turn and ignores alpha: 0xFF102030 matches 0x102232 with a
  // tolerance of 2.
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((actual >> shift) & 0xFF);
    const int e = static_cast<int>((expectedRgb >> shift) & 0xFF);
    if (std::abs(a - e) > tol)
      return ::testing::AssertionFailure()
             << std::hex << "pixel 0x" << (actual & 0xFFFFFF) << ", expected 0x" << expectedRgb;
  }
  return ::testing::AssertionSuccess();
}

void UseUnitOrtho(IDirect3DDevice8* device) {
  D3DXMATRIX id, proj;
  D3DXMatrixIdentity(&id);
  // A 2 by 2 view keeps x and y from -1 to 1 unchanged and maps z from 0..10 to 0..1.
  D3DXMatrixOrthoLH(&proj, 2, 2, 0, 10);
  device->SetTransform(D3DTS_WORLD, &id);
  device->SetTransform(D3DTS_VIEW, &id);
  device->SetTransform(D3DTS_PROJECTION, &proj);
}

IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device, int w, int h, const uint32_t* argb) {
  IDirect3DTexture8* t = nullptr;
  if (FAILED(device->CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), 1, 0,
                                   D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)))
    return nullptr;
  D3DLOCKED_RECT lr{};
  t->LockRect(0, &lr, nullptr, 0);
  // Copied row by row because Pitch may be larger than w * 4.
  for (int y = 0; y < h; ++y)
    std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, argb + y * w,
                static_cast<size_t>(w) * 4);
  t->UnlockRect(0);
  return t;
}

}  // namespace testing_gfx
