/*
 * Plays single wave-file sounds through a COM-style object, and supplies the class factory and the
 * exported entry point that make it. A caller gets a factory from m_GetClassObject and an object
 * from CreateInstance, then calls Init before Load. Load turns the file into a clip and wraps it
 * in a voice, which Play, Stop and SetVolume then drive. Atomic counters follow live objects,
 * factories and server locks.
 */
#include "sound/qvsound/sound_object.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/com/com_object.h"
#include "platform/paths.h"
#include "platform/sound/audio.h"
#include "platform/sound/wave_reader.h"
#include "sound/qvsound/counters.h"

namespace qvsound {

namespace {

std::atomic<int32_t> serverLocks{0};
std::atomic<int32_t> liveObjects{0};
std::atomic<int32_t> liveFactories{0};

// Paths are converted into a buffer of 135 characters with its terminator
// on the other side of the boundary; longer ones never name a sound.
constexpr size_t kMaxPathBytes = 134;

class SoundObject final : public platform::ComObject<ISoundObject, IID_ISoundObject> {
 public:
  SoundObject() { liveObjects++; }
  ~SoundObject() override { liveObjects--; }

  HRESULT Init(HWND) override {
    platform::audio::Open();
    initialised_ = true;
    return S_OK;
  }

  HRESULT Load(const char* path) override {
    // The null test must come before strlen. A path of 134 bytes still passes; 135 fails.
    if (!initialised_ || path == nullptr || std::strlen(path) > kMaxPathBytes) return E_FAIL;
    platform::WaveImage image;
    if (!platform::ReadWaveFile(platform::ResolvePath(path), &image)) return E_FAIL;
    const platform::audio::PcmFormat format{image.format.channels, image.format.bitsPerSample,
                                            static_cast<int>(image.format.samplesPerSec)};
    auto clip = platform::audio::MakeClip(format, image.samples.data(), image.samples.size());
    if (!clip) return E_FAIL;
    auto voice = std::make_unique<platform::audio::Voice>(std::move(clip));
    // SetVolume may have been called before anything was loaded, so the kept gain goes to the new
    // voice here. voice_ is replaced only after every failing step, so a failed Load leaves the
    // earlier sound usable.
    voice->SetGain(gain_);
    voice_ = std::move(voice);
    return S_OK;
  }

  HRESULT SetMuted(BOOL muted) override {
    muted_ = muted;
    return S_OK;
  }

  HRESULT Play() override {
    // Muting is looked at only here, so it does not cut off a sound that is already playing.
    if (muted_ || !voice_) return S_OK;
    voice_->Halt();
    voice_->SetCursor(0);
    voice_->Play(false);
    return S_OK;
  }

  HRESULT SetVolume(LONG hundredthsDb) override {
    gain_ = platform::audio::GainFromHundredthsDb(hundredthsDb);
    if (voice_) voice_->SetGain(gain_);
    return S_OK;
  }

  // S_FALSE is also a success code, so callers must compare with S_OK; SUCCEEDED is true for both
  // answers.
  HRESULT IsPlaying() override { return voice_ && voice_->Playing() ? S_OK : S_FALSE; }

  HRESULT Stop() override {
    if (voice_) {
      voice_->Halt();
      voice_->SetCursor(0);
    }
    return S_OK;
  }

 private:
  bool initialised_ = false;
  BOOL muted_ = 0;
  float gain_ = 1.0f;
  std::unique_ptr<platform::audio::Voice> voice_;
};

class SoundObjectFactory final : public platform::ComObject<IClassFactory, IID_IClassFactory> {
 public:
  SoundObjectFactory() { liveFactories++; }
  ~SoundObjectFactory() override { liveFactories--; }

  // The outer object is not looked at: no aggregation, and no refusal.
  HRESULT CreateInstance(IUnknown*, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    auto* object = new (std::nothrow) SoundObject();
    if (object == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(iid, out);
    // Gives up the creating reference. After a successful query the caller's reference keeps the
    // object alive; after a failed one this destroys it.
    object->Release();
    return hr;
  }

  HRESULT LockServer(BOOL lock) override {
    if (lock) {
      serverLocks++;
    } else {
      serverLocks--;
    }
    return S_OK;
  }
};

}  // namespace

int32_t ServerLockCount() { return serverLocks.load(); }
int32_t LiveSoundObjects() { return liveObjects.load(); }
int32_t LiveFactories() { return liveFactories.load(); }

}  // namespace qvsound

extern "C" HRESULT m_GetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  // The class is checked before out, so a wrong class with a null out gives E_FAIL, not E_POINTER.
  if (clsid != CLSID_SoundObject) return E_FAIL;
  if (out == nullptr) return E_POINTER;
  auto* factory = new (std::nothrow) qvsound::SoundObjectFactory();
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}
