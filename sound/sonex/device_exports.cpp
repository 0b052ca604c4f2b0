// The device, the listener and the global volume.
#include <cmath>

#include "sound/sonex/library_state.h"
#include "sound/sonex/sonex.h"

namespace sonex {

// Built on first use, so code in other source files can call it without depending on the order of
// static initialisation.
LibraryState& State() {
  static LibraryState state;
  return state;
}
HandleSet& LiveSounds() {
  static HandleSet set;
  return set;
}
HandleSet& LiveStreams() {
  static HandleSet set;
  return set;
}

}  // namespace sonex

using sonex::Apply;
using sonex::State;

extern "C" {

HRESULT Sonex_Initialize(HWND window) {
  auto& s = State();
  s.window = window;
  // Without an audio device the output is silent, and everything else
  // works the same, so there is no failing step here.
  s.device = std::make_shared<SonexDevice>();
  // The other exports test these flags, not the pointer, before using the device, so they may be
  // true only while it is set.
  s.primary = true;
  s.listener = true;
  const D3DVECTOR origin{0, 0, 0}, front{0, 0, 1}, top{0, 1, 0};
  s.device->SetListenerPosition(origin, Apply::Deferred);
  s.device->SetListenerOrientation(front, top, Apply::Deferred);
  s.device->SetRolloffFactor(1.0f);
  s.device->SetDopplerFactor(1.0f);
  s.device->Commit();
  return S_OK;
}

void Sonex_Shutdown() {
  auto& s = State();
  // The flags drop before the device goes. The reset gives up only this reference; another holder
  // of the shared pointer keeps the device alive.
  s.listener = false;
  s.primary = false;
  s.device.reset();
}

HRESULT Sonex_SetEarsPosition(const D3DVECTOR* position, const D3DVECTOR* front,
                              const D3DVECTOR* top) {
  auto& s = State();
  if (!s.listener) return E_FAIL;
  if (position) s.device->SetListenerPosition(*position, Apply::Deferred);
  // Front and top count only as a pair; a null argument leaves that setting as it was. The changes
  // are deferred until Sonex_Commit.
  if (front && top) s.device->SetListenerOrientation(*front, *top, Apply::Deferred);
  return S_OK;
}

HRESULT Sonex_RolloffFactor(float factor) {
  auto& s = State();
  // Written as a negated range test so that NaN, which fails every comparison, is refused too.
  if (!s.listener || !(factor >= 0.0f && factor <= 10.0f)) return E_FAIL;
  return s.device->SetRolloffFactor(factor);
}

HRESULT Sonex_DopplerFactor(float factor) {
  auto& s = State();
  if (!s.listener || !(factor >= 0.0f && factor <= 10.0f)) return E_FAIL;
  return s.device->SetDopplerFactor(factor);
}

HRESULT Sonex_DistanceFactor(float factor) {
  auto& s = State();
  if (!s.listener || !(factor >= 0.0f)) return E_FAIL;
  return s.device->SetDistanceFactor(factor);
}

HRESULT Sonex_SetGlobalVolume(int32_t percent) {
  auto& s = State();
  if (!s.primary) return E_FAIL;
  // Maps percent linearly to hundredths of a decibel: 100 gives 0, 50 gives -2500, 0 gives -5000.
  const double v = percent / 100.0 * 5000.0 - 5000.0;
  // Truncated toward zero; values beyond any volume are refused like the
  // device refuses every other out-of-range value.
  if (!(std::fabs(v) < 2e9)) return sonex::kInvalidParam;
  return s.device->SetPrimaryVolume(static_cast<LONG>(v));
}

// Reverses the mapping of Sonex_SetGlobalVolume in whole numbers: -2500 gives (-2500 + 5000) / 50
// = 50.
HRESULT Sonex_GetGlobalVolume(int32_t* percent) {
  auto& s = State();
  if (!s.primary || percent == nullptr) return E_FAIL;
  *percent = (s.device->PrimaryVolume() + 5000) / 50;
  return S_OK;
}

// The downcast holds because Sonex_Initialize stores a SonexDevice. The pointer is borrowed, and
// null before initialisation and after shutdown.
SonexDevice* Sonex_GetDirectSound() { return static_cast<SonexDevice*>(State().device.get()); }

void Sonex_Commit() {
  auto& s = State();
  if (s.listener) s.device->Commit();
}

}  // extern "C"
