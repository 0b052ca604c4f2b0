/*
 * Takes one list of display modes when the object is built and opens one device from it. A caller
 * picks a mode by index, which only copies it into the settings record; Init then reads that
 * record, sizes the window and creates the device. The list never changes afterwards, so an index
 * names the same mode in each call.
 */
#include "outside/lumetra/lumetra.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/d3d8/device.h"
#include "platform/display/display.h"

namespace lumetra {

namespace {

// All four fields must agree: 1024 x 768 at 60 Hz does not match the same size at 75 Hz.
bool SameMode(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
  return a.Width == b.Width && a.Height == b.Height && a.RefreshRate == b.RefreshRate &&
         a.Format == b.Format;
}

class Direct3DInterfaceImpl final
    : public platform::ComObject<Direct3DInterface, IID_Direct3DInterface> {
 public:
  Direct3DInterfaceImpl() : modes_(platform::ListDisplayModes()) {}

  HRESULT Init(HWND, HWND deviceWindow, int, int, void* settingsRecord, int) override {
    if (deviceWindow == nullptr || settingsRecord == nullptr) return E_INVALIDARG;
    D3DDISPLAYMODE wanted;
    // Copied because the record is an untyped pointer, which need not be aligned for a mode.
    std::memcpy(&wanted, settingsRecord, sizeof wanted);
    bool offered = false;
    for (const auto& m : modes_) offered = offered || SameMode(m, wanted);
    if (!offered) {
      wanted = platform::DesktopMode();
      std::memcpy(settingsRecord, &wanted, sizeof wanted);
    }
    // The old device goes before the new one is created, and the pointer is cleared, so a failed
    // creation leaves GetDevice returning null instead of a released device.
    if (device_ != nullptr) {
      device_->Release();
      device_ = nullptr;
    }
    platform::SetWindowSize(deviceWindow, static_cast<int>(wanted.Width),
                            static_cast<int>(wanted.Height));
    HRESULT hr = E_FAIL;
    device_ = platform::CreateDevice(deviceWindow, wanted, &hr);
    // No device counts as failure even if hr holds a success code.
    return device_ != nullptr ? S_OK : (FAILED(hr) ? hr : E_FAIL);
  }

  IDirect3DDevice8* GetDevice() override { return device_; }

  HRESULT SelectMode(int index, void* settingsRecord) override {
    if (settingsRecord == nullptr || index < 0 || index >= static_cast<int>(modes_.size()))
      return E_INVALIDARG;
    std::memcpy(settingsRecord, &modes_[static_cast<size_t>(index)], sizeof(D3DDISPLAYMODE));
    return S_OK;
  }

  HRESULT GetModeName(int index, char* text) override {
    if (text == nullptr || index < 0 || index >= static_cast<int>(modes_.size()))
      return E_INVALIDARG;
    const D3DDISPLAYMODE& m = modes_[static_cast<size_t>(index)];
    const int bits = m.Format == D3DFMT_R5G6B5 ? 16 : 32;
    std::snprintf(text, kModeNameSize, "%u x %u, %d bit, %u Hz", m.Width, m.Height, bits,
                  m.RefreshRate);
    return S_OK;
  }

  HRESULT GetModeCount(int* count) override {
    if (count == nullptr) return E_POINTER;
    *count = static_cast<int>(modes_.size());
    return S_OK;
  }

  HRESULT GetModes(D3DDISPLAYMODE* modes) override {
    if (modes == nullptr) return E_POINTER;
    for (size_t i = 0; i < modes_.size(); ++i) modes[i] = modes_[i];
    return S_OK;
  }

 private:
  ~Direct3DInterfaceImpl() {
    if (device_ != nullptr) device_->Release();
  }

  std::vector<D3DDISPLAYMODE> modes_;
  IDirect3DDevice8* device_ = nullptr;
};

}  // namespace

HRESULT CreateDirect3DInterface(REFIID iid, Direct3DInterface** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // Both ids yield the same pointer; a refused id leaves *out null.
  if (iid != IID_Direct3DInterface && iid != IID_IUnknown) return E_NOINTERFACE;
  auto* object = new (std::nothrow) Direct3DInterfaceImpl;
  if (object == nullptr) return E_OUTOFMEMORY;
  *out = object;
  return S_OK;
}

}  // namespace lumetra
