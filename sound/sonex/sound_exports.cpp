// The sound-effect exports: a handle is a SoundBuffer made by a load or a
// clone; handles not live (null, or deleted) are ignored.
#include <new>

#include "sound/sonex/library_state.h"
#include "sound/sonex/sonex.h"
#include "sound/sonex/sound_buffer.h"

using sonex::LiveSounds;
using sonex::SoundBuffer;

namespace {

// Enters a new sound as a live handle; a null from a failed clone passes through without being
// entered.
SoundBuffer* Adopt(SoundBuffer* sound) {
  if (sound) LiveSounds().Add(sound);
  return sound;
}

bool Live(SoundBuffer* sound) { return LiveSounds().Contains(sound); }

}  // namespace

extern "C" {

SoundBuffer* Sonex_LoadSoundFromFile(const char* name, int with3D) {
  auto* sound = new (std::nothrow) SoundBuffer(with3D);
  if (sound == nullptr) return nullptr;
  // A null device or name makes the load fail, and the half-made object is deleted before it ever
  // becomes a handle.
  if (FAILED(sound->LoadFromFile(sonex::State().device, name))) {
    delete sound;
    return nullptr;
  }
  return Adopt(sound);
}

SoundBuffer* Sonex_LoadSoundFromMemory(const void* image, size_t size, int with3D) {
  auto* sound = new (std::nothrow) SoundBuffer(with3D);
  if (sound == nullptr) return nullptr;
  if (FAILED(sound->LoadFromMemory(sonex::State().device, image, size))) {
    delete sound;
    return nullptr;
  }
  return Adopt(sound);
}

void Sonex_DeleteSound(SoundBuffer* sound) {
  // The result of Remove decides: a second delete of the same handle finds it gone from the set,
  // so the object is freed once.
  if (LiveSounds().Remove(sound)) delete sound;
}

SoundBuffer* Sonex_CloneSound(SoundBuffer* sound) {
  return Live(sound) ? Adopt(sound->Clone()) : nullptr;
}

HRESULT Sonex_SetLooped(SoundBuffer* sound, int looped) {
  if (!Live(sound)) return E_INVALIDARG;
  // Only stored; a sound already playing keeps its looping until the next Play or Resume.
  sound->SetLooped(looped);
  return S_OK;
}

// The methods' own results are dropped, so a live handle gives S_OK for an unknown mode and for a
// failed start alike. Mode 2 blocks the caller until the sound ends or its time limit passes.
HRESULT Sonex_Play(SoundBuffer* sound, int mode) {
  if (!Live(sound)) return E_INVALIDARG;
  switch (mode) {
    case 0:
      sound->Play();
      break;
    case 1:
      sound->Resume();
      break;
    case 2:
      sound->PlayAndWait();
      break;
    case 3:
      sound->Stop();
      break;
    case 4:
      sound->Pause();
      break;
    case 6:
      sound->Rewind();
      break;
    default:
      break;
  }
  return S_OK;
}

void Sonex_SetFrequency(SoundBuffer* sound, int32_t percent) {
  // Raising to 1 rules out zero and negative rates, but the buffer can still refuse the result: 1
  // percent of 8000 Hz is 80, under its minimum of 100.
  if (Live(sound)) sound->SetFrequencyPercent(percent < 1 ? 1 : percent);
}

void Sonex_SetVolume(SoundBuffer* sound, int32_t percent) {
  if (Live(sound)) sound->SetVolumePercent(percent);
}

void Sonex_SetDistances(SoundBuffer* sound, float minimum, float maximum) {
  if (!Live(sound)) return;
  sound->SetDistances(minimum, maximum);
  // Distances are stored as deferred, so this commit puts them into effect now; it also applies
  // the pending settings of the listener and of the other 3D buffers.
  if (sonex::State().listener) sonex::State().device->Commit();
}

// Unlike the distances, the position waits for a separate commit.
void Sonex_SetPosition(SoundBuffer* sound, const D3DVECTOR* position) {
  if (Live(sound) && position) sound->SetPosition(*position);
}

void Sonex_SetVelocity(SoundBuffer* sound, const D3DVECTOR* velocity) {
  if (Live(sound) && velocity) sound->SetVelocity(*velocity);
}

void Sonex_GetPosition(SoundBuffer* sound, D3DVECTOR* position) {
  if (Live(sound) && position) sound->GetPosition(position);
}

void Sonex_GetVelocity(SoundBuffer* sound, D3DVECTOR* velocity) {
  if (Live(sound) && velocity) sound->GetVelocity(velocity);
}

void Sonex_Enable3D(SoundBuffer* sound, int enabled) {
  // Changes the voice only while the sound plays; otherwise just the flag is kept.
  if (Live(sound)) sound->Enable3D(enabled);
}

int Sonex_Get3DEnabled(SoundBuffer* sound) { return Live(sound) ? sound->Get3DEnabled() : 0; }

int Sonex_IsPlaying(SoundBuffer* sound) { return Live(sound) ? sound->IsPlaying() : 0; }

uint32_t Sonex_GetProgress(SoundBuffer* sound) { return Live(sound) ? sound->GetProgress() : 0; }

void Sonex_SetProgress(SoundBuffer* sound, uint32_t percent) {
  if (Live(sound)) sound->SetProgress(percent);
}

void Sonex_SetTime(SoundBuffer* sound, uint32_t milliseconds) {
  if (Live(sound)) sound->SetTime(milliseconds);
}

uint32_t Sonex_GetLength(SoundBuffer* sound) { return Live(sound) ? sound->GetLength() : 0; }

}  // extern "C"
