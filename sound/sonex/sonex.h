#pragma once
// libSonex.so: sound effects on one output device, a 3D listener, a global
// volume, and MP3 music through the wexlor engine. Plain functions exported
// by name; results are status codes (S_OK, E_FAIL, E_INVALIDARG, or the
// device's own refusal). Every handle export accepts a null handle, and a
// handle already deleted, by doing nothing. The caller serialises calls.
//
// The program uses only the MP3 functions: Sonex_InitializeMP3 once, a stream
// per track (Sonex_LoadMP3FromFile ... Sonex_DeleteMP3), Sonex_ShutdownMP3 at
// the end. Without Sonex_Initialize the MP3 engine opens its own output.

#include <cstddef>
#include <cstdint>

#include "platform/com/com.h"
#include "platform/d3d8/d3d8types.h"

namespace sonex {
class SoundBuffer;
}
namespace wexlor {
class Mp3Stream;
}

// The output device object (opaque to callers).
struct SonexDevice;

extern "C" {

// ---- Device, listener and global volume -------------------------------------
// Opens the output (silent where there is no audio device) with a listener at
// the origin looking along +z, +y up. Call once before loading sounds.
HRESULT Sonex_Initialize(HWND window);
// Drops the library's device; sounds still loaded keep theirs until deleted.
void Sonex_Shutdown();
// Deferred: takes effect at the next Sonex_Commit. E_FAIL without a listener.
HRESULT Sonex_SetEarsPosition(const D3DVECTOR* position, const D3DVECTOR* front, const D3DVECTOR* top);
// 0..10 (E_FAIL outside, and for NaN or without a listener); at once.
HRESULT Sonex_RolloffFactor(float factor);
// Metres per world unit, >= 0 (E_FAIL below 0, for NaN or without a
// listener; the device refuses 0); at once.
HRESULT Sonex_DistanceFactor(float factor);
HRESULT Sonex_DopplerFactor(float factor);  // 0..10, as Sonex_RolloffFactor
// 100 = full, 0 = -50 dB, linear in between; above 100 the device refuses.
HRESULT Sonex_SetGlobalVolume(int32_t percent);
HRESULT Sonex_GetGlobalVolume(int32_t* percent);
SonexDevice* Sonex_GetDirectSound();  // null before Sonex_Initialize
void Sonex_Commit();                  // applies deferred 3D settings

// ---- Sound effects (whole PCM wave files) -------------------------------------
// Null for a missing, broken or non-PCM file, before Sonex_Initialize, and for
// a stereo sound with the 3D flag. The name is resolved in the start folder.
sonex::SoundBuffer* Sonex_LoadSoundFromFile(const char* name, int with3D);
// The same from a RIFF/WAVE image in memory (copied).
sonex::SoundBuffer* Sonex_LoadSoundFromMemory(const void* image, size_t size, int with3D);
void Sonex_DeleteSound(sonex::SoundBuffer* sound);
// A copy sharing the samples, with its own position, volume and frequency.
sonex::SoundBuffer* Sonex_CloneSound(sonex::SoundBuffer* sound);
HRESULT Sonex_SetLooped(sonex::SoundBuffer* sound, int looped);
// Modes: 0 play (from the start if playing), 1 resume at the position saved
// by mode 3, 2 play once and wait for the end, 3 stop and rewind (saving the
// position), 4 pause, 6 rewind; other modes do nothing.
HRESULT Sonex_Play(sonex::SoundBuffer* sound, int mode);
void Sonex_SetFrequency(sonex::SoundBuffer* sound, int32_t percent);  // of the file's rate, >= 1
void Sonex_SetVolume(sonex::SoundBuffer* sound, int32_t percent);     // 100 full, 0 = -100 dB
void Sonex_SetDistances(sonex::SoundBuffer* sound, float minimum, float maximum);
void Sonex_SetPosition(sonex::SoundBuffer* sound, const D3DVECTOR* position);
void Sonex_SetVelocity(sonex::SoundBuffer* sound, const D3DVECTOR* velocity);
void Sonex_GetPosition(sonex::SoundBuffer* sound, D3DVECTOR* position);
void Sonex_GetVelocity(sonex::SoundBuffer* sound, D3DVECTOR* velocity);
void Sonex_Enable3D(sonex::SoundBuffer* sound, int enabled);
int Sonex_Get3DEnabled(sonex::SoundBuffer* sound);
int Sonex_IsPlaying(sonex::SoundBuffer* sound);
uint32_t Sonex_GetProgress(sonex::SoundBuffer* sound);  // percent played
void Sonex_SetProgress(sonex::SoundBuffer* sound, uint32_t percent);
void Sonex_SetTime(sonex::SoundBuffer* sound, uint32_t milliseconds);
uint32_t Sonex_GetLength(sonex::SoundBuffer* sound);  // milliseconds

// ---- MP3 music ------------------------------------------------------------------
HRESULT Sonex_InitializeMP3();
void Sonex_ShutdownMP3();  // streams still held stay usable
// Null without the engine, for a null or empty path, or a file that is not a
// readable MP3. The caller owns the stream until Sonex_DeleteMP3.
wexlor::Mp3Stream* Sonex_LoadMP3FromFile(const char* path);
wexlor::Mp3Stream* Sonex_LoadMP3FromMemory(const void* image, size_t size);
void Sonex_DeleteMP3(wexlor::Mp3Stream* stream);
int Sonex_PlayMP3(wexlor::Mp3Stream* stream);
int Sonex_PauseMP3(wexlor::Mp3Stream* stream);
int Sonex_StopMP3(wexlor::Mp3Stream* stream);
int Sonex_RewindMP3(wexlor::Mp3Stream* stream);
int Sonex_IsPlayingMP3(wexlor::Mp3Stream* stream);  // 1 while playing
int Sonex_GetFrequencyMP3(wexlor::Mp3Stream* stream);
int Sonex_SetFrequencyMP3(wexlor::Mp3Stream* stream, int32_t samplesPerSecond);
int Sonex_GetVolumeMP3(wexlor::Mp3Stream* stream);  // 0..10000
int Sonex_SetVolumeMP3(wexlor::Mp3Stream* stream, int32_t volume);  // 0..10000

}  // extern "C"
