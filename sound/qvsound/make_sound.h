#pragma once
// What every user of a sound effect does: make the object through the
// library's class factory, open it and load its wave file; play it only
// while sound is on; release it with its owner. Link the qvsound target.
//
//   ISoundObject* click = nullptr;
//   sound::MakeSoundObject(click, "data\\sound\\click.wav", MainWindow);
//   sound::PlaySoundObject(click, SoundOn, SoundVolume);
//   sound::ReleaseSoundObject(click);

#include "sound/qvsound/sound_object.h"

namespace sound {

// Releases what `member` held, then makes a new sound object in it. Throws
// "Can't init com object", "Can't create IUnknown object" or "Can't create
// Sound object" when the object cannot be made. False (the object stays in
// `member`, silent) when it cannot be opened or the file cannot be loaded.
inline bool MakeSoundObject(ISoundObject*& member, const char* path, HWND window) {
  if (member != nullptr) {
    member->Release();
    member = nullptr;
  }
  IClassFactory* factory = nullptr;
  if (FAILED(m_GetClassObject(CLSID_SoundObject, IID_IClassFactory,
                              reinterpret_cast<void**>(&factory)))) {
    throw "Can't init com object";
  }
  IUnknown* unknown = nullptr;
  const HRESULT created =
      factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unknown));
  factory->Release();
  if (FAILED(created)) throw "Can't create IUnknown object";
  const HRESULT queried =
      unknown->QueryInterface(IID_ISoundObject, reinterpret_cast<void**>(&member));
  unknown->Release();
  if (FAILED(queried)) throw "Can't create Sound object";
  if (FAILED(member->Init(window))) return false;
  return SUCCEEDED(member->Load(path));
}

// Plays the sound at `volume` (hundredths of a decibel) when soundOn is set.
inline void PlaySoundObject(ISoundObject* sound, int soundOn, LONG volume) {
  if (sound == nullptr || soundOn == 0) return;
  sound->SetVolume(volume);
  sound->Play();
}

inline void ReleaseSoundObject(ISoundObject*& member) {
  if (member != nullptr) {
    member->Release();
    member = nullptr;
  }
}

}  // namespace sound
