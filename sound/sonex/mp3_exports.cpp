// The MP3 bridge: one wexlor engine, streams passed through as handles.
#include <cstdlib>
#include <new>

#include "outside/wexlor/wexlor.h"
#include "sound/sonex/library_state.h"
#include "sound/sonex/sonex.h"

using sonex::LiveStreams;
using wexlor::Mp3Stream;

namespace {

// Owned here, and null until Sonex_InitializeMP3 and again after shutdown; both loaders test it
// before calling Load, which does not.
wexlor::Wexlor* engine = nullptr;

constexpr int kEngineRate = 44100;

// Looks up the pointer value without dereferencing it, so a handle already deleted can be passed
// in.
bool Live(Mp3Stream* stream) { return LiveStreams().Contains(stream); }

Mp3Stream* Load(const wexlor::Mp3StreamDesc& desc) {
  Mp3Stream* stream = nullptr;
  if (engine->getSoundClass(wexlor::kSoundClassMp3Stream, &desc, &stream) != wexlor::kOk ||
      !stream) {
    return nullptr;
  }
  LiveStreams().Add(stream);
  return stream;
}

// However the process ends (exit() from a lost display included), the
// decoding threads stop before the libraries' own exit code tears OpenAL
// down under them. Registered after LiveStreams exists, so it runs first.
void StopStreamsAtExit() {
  // TakeAll empties the set first, so a later Sonex_DeleteMP3 on one of these handles finds
  // nothing and cannot release it twice.
  for (const void* p : LiveStreams().TakeAll())
    static_cast<Mp3Stream*>(const_cast<void*>(p))->Release();
  delete engine;
  engine = nullptr;
}

void StopStreamsOnEveryWayOut() {
  // The static initialiser runs once, so repeated calls to Sonex_InitializeMP3 register the exit
  // handler a single time.
  static const bool registered = [] {
    LiveStreams();
    return std::atexit(StopStreamsAtExit) == 0;
  }();
  (void)registered;
}

}  // namespace

extern "C" {

HRESULT Sonex_InitializeMP3() {
  StopStreamsOnEveryWayOut();
  // A second call replaces the engine; streams never depend on it.
  delete engine;
  engine = new (std::nothrow) wexlor::Wexlor();
  if (engine == nullptr) return E_FAIL;
  wexlor::ErrCode result;
  const auto& state = sonex::State();
  // The engine shares the device only if Sonex_Initialize ran before this; otherwise it opens its
  // own output.
  if (state.device) {
    wexlor::DeviceInfo info;
    info.window = state.window;
    info.device = state.device.get();
    result = engine->init(&info, kEngineRate, 0);
  } else {
    result = engine->init(wexlor::kDeviceOwnOutput, kEngineRate, 0);
  }
  return result == wexlor::kOk ? S_OK : E_FAIL;
}

void Sonex_ShutdownMP3() {
  // Loaded streams stay in the live set and still need Sonex_DeleteMP3.
  delete engine;
  engine = nullptr;
}

Mp3Stream* Sonex_LoadMP3FromFile(const char* path) {
  if (engine == nullptr || path == nullptr || path[0] == '\0') return nullptr;
  wexlor::Mp3StreamDesc desc;
  desc.source = wexlor::kSourceFile;
  desc.path = path;
  return Load(desc);
}

Mp3Stream* Sonex_LoadMP3FromMemory(const void* image, size_t size) {
  if (engine == nullptr || image == nullptr || size == 0) return nullptr;
  wexlor::Mp3StreamDesc desc;
  desc.source = wexlor::kSourceMemory;
  desc.image = image;
  desc.imageBytes = size;
  return Load(desc);
}

void Sonex_DeleteMP3(Mp3Stream* stream) {
  // Remove tests and erases under one lock, so when two calls delete the same handle only one of
  // them releases it.
  if (LiveStreams().Remove(stream)) stream->Release();
}

// A null or deleted handle gives 0 here and in the calls below; a live one gives the stream's own
// result.
int Sonex_PlayMP3(Mp3Stream* stream) { return Live(stream) ? stream->Play() : 0; }

int Sonex_PauseMP3(Mp3Stream* stream) { return Live(stream) ? stream->Pause() : 0; }

int Sonex_StopMP3(Mp3Stream* stream) { return Live(stream) ? stream->Stop() : 0; }

int Sonex_RewindMP3(Mp3Stream* stream) {
  if (!Live(stream)) return 0;
  // The result of the stop is dropped; the caller sees only what Play returns.
  Sonex_StopMP3(stream);
  return Sonex_PlayMP3(stream);
}

int Sonex_IsPlayingMP3(Mp3Stream* stream) {
  if (!Live(stream)) return 0;
  int32_t state = 0;
  // The conditional covers the whole && expression, so a failed GetState counts as not playing.
  return stream->GetState(&state) == wexlor::kOk && state == wexlor::kStatePlaying ? 1 : 0;
}

int Sonex_GetFrequencyMP3(Mp3Stream* stream) {
  if (!Live(stream)) return 0;
  int32_t frequency = 0;
  stream->GetFrequency(&frequency);
  return frequency;
}

int Sonex_SetFrequencyMP3(Mp3Stream* stream, int32_t samplesPerSecond) {
  return Live(stream) ? stream->SetFrequency(samplesPerSecond) : 0;
}

int Sonex_GetVolumeMP3(Mp3Stream* stream) {
  if (!Live(stream)) return 0;
  float volume = 0.0f;
  stream->GetVolume(&volume);
  // The stream's 1.0 is 10000 here, so 0.5 reads as 5000. The cast drops any fraction, so a value
  // that is not exact in float may read back one lower than it was set.
  return static_cast<int>(volume * 10000.0f);
}

int Sonex_SetVolumeMP3(Mp3Stream* stream, int32_t volume) {
  // The value is scaled but not clamped: 2500 becomes 0.25, and a number outside 0 to 10000
  // reaches the stream as it is.
  return Live(stream) ? stream->SetVolume(static_cast<float>(volume) / 10000.0f) : 0;
}

}  // extern "C"
