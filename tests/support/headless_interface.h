#pragma once
// A Direct3D interface that hands out a device without a display, for the
// screens and the spine in tests. It offers no display modes; a test that
// needs some overrides the three mode operations.

#include "outside/lumetra/lumetra.h"
#include "platform/d3d8/device.h"

namespace test_support {

class HeadlessInterface : public lumetra::Direct3DInterface {
 public:
  HeadlessInterface(int width = 1024, int height = 768)
      : device_(platform::CreateHeadlessDevice(width, height)) {}
  virtual ~HeadlessInterface() {
    if (device_ != nullptr) device_->Release();
  }
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Init(HWND, HWND, int, int, void*, int) override { return S_OK; }
  IDirect3DDevice8* GetDevice() override { return device_; }
  HRESULT SelectMode(int, void*) override { return E_INVALIDARG; }
  HRESULT GetModeName(int, char*) override { return E_INVALIDARG; }
  HRESULT GetModeCount(int* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetModes(D3DDISPLAYMODE*) override { return S_OK; }

 private:
  IDirect3DDevice8* device_;
};

}  // namespace test_support
