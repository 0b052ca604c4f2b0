#pragma once
// Lumetra: the Direct3D interface object. It opens the device on the main
// window in the display mode of the settings record and lists the display
// modes the player may choose from.

#include "platform/com/com.h"
#include "platform/d3d8/d3d8.h"

namespace lumetra {

// {87095342-6EE0-4836-910D-B88200355A1E}
inline constexpr GUID IID_Direct3DInterface = {
    0x87095342, 0x6EE0, 0x4836, {0x91, 0x0D, 0xB8, 0x82, 0x00, 0x35, 0x5A, 0x1E}};

// Longest mode name GetModeName writes, terminator included.
constexpr int kModeNameSize = 260;

class Direct3DInterface : public IUnknown {
 public:
  // Opens the device on deviceWindow. settingsRecord points at the settings
  // record, whose first 16 bytes are a D3DDISPLAYMODE: that mode is used when
  // it is one of the offered modes; otherwise (also when it is all zero) the
  // desktop mode is used and written back into the record. windowed,
  // reserved and quality are accepted and not needed here. A second Init
  // replaces the device.
  virtual HRESULT Init(HWND focusWindow, HWND deviceWindow, int windowed, int reserved,
                       void* settingsRecord, int quality) = 0;
  // The device in use (no reference added); valid until the interface is
  // released; null before a successful Init.
  virtual IDirect3DDevice8* GetDevice() = 0;
  // Copies mode number index into the record's first 16 bytes; E_INVALIDARG
  // for an index outside the list.
  virtual HRESULT SelectMode(int index, void* settingsRecord) = 0;
  // Writes a name such as "1024 x 768, 32 bit, 60 Hz" (at most kModeNameSize
  // bytes with the terminator).
  virtual HRESULT GetModeName(int index, char* text) = 0;
  virtual HRESULT GetModeCount(int* count) = 0;
  // Fills GetModeCount entries, in the index order of the two above.
  virtual HRESULT GetModes(D3DDISPLAYMODE* modes) = 0;

 protected:
  ~Direct3DInterface() = default;
};

// Creates the interface object (one reference). iid must be
// IID_Direct3DInterface or IID_IUnknown; E_NOINTERFACE otherwise.
HRESULT CreateDirect3DInterface(REFIID iid, Direct3DInterface** out);

}  // namespace lumetra
