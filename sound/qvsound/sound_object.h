#pragma once
// The sound object of libqvsound.so: one sound effect loaded from a wave file
// and played on request. The library exports only m_GetClassObject; callers
// make objects through its class factory (see sound/qvsound/make_sound.h for
// the steps every user of a sound takes).

#include "platform/com/com.h"

// {0236F06A-2324-48AD-ADE2-53E3167F89F2}
inline constexpr CLSID CLSID_SoundObject = {
    0x0236F06A, 0x2324, 0x48AD, {0xAD, 0xE2, 0x53, 0xE3, 0x16, 0x7F, 0x89, 0xF2}};
// {270D9C8A-01E1-4D1E-A9FC-0FB6CFF2B68B}
inline constexpr IID IID_ISoundObject = {
    0x270D9C8A, 0x01E1, 0x4D1E, {0xA9, 0xFC, 0x0F, 0xB6, 0xCF, 0xF2, 0xB6, 0x8B}};

// The operations keep their order: the table is shared across the library
// boundary, with callers in C too (QueryInterface, AddRef, Release, then
// the seven below; the object's destructor comes after them). Every call may
// come from any thread; the game session's sounds are also played by the
// network receive thread.
class ISoundObject : public IUnknown {
 public:
  // Opens the sound output (silent where there is no audio device). S_OK.
  virtual HRESULT Init(HWND window) = 0;
  // Loads a PCM wave file; the path is resolved in the start folder as the
  // program spells it ("data\sound\click.wav"). E_FAIL for a missing,
  // unreadable or broken file, a path of 135 bytes or more, or before Init;
  // a second Load replaces the first sound.
  virtual HRESULT Load(const char* path) = 0;
  // While muted, Play does nothing. S_OK.
  virtual HRESULT SetMuted(BOOL muted) = 0;
  // Plays the sound from its start (a playing sound restarts). S_OK, also
  // with nothing loaded.
  virtual HRESULT Play() = 0;
  // Master volume in hundredths of a decibel (0 = full, -10000 = silent). S_OK.
  virtual HRESULT SetVolume(LONG hundredthsDb) = 0;
  // S_OK while the sound plays, else S_FALSE.
  virtual HRESULT IsPlaying() = 0;
  // Stops the sound and rewinds it. S_OK.
  virtual HRESULT Stop() = 0;

 protected:
  ~ISoundObject() = default;
};

// The one export: the class factory of the sound object. E_FAIL (out
// untouched) for another class; else the factory's answer for iid.
extern "C" HRESULT m_GetClassObject(REFCLSID clsid, REFIID iid, void** out);
