#pragma once
// Inside Sonex: the output device and its buffers, with the behaviour the
// library's functions are written against: a buffer's Stop keeps its play
// cursor, volumes are hundredths of a decibel from -10000 to 0, frequencies
// 100..200000 Hz, and 3D settings may be deferred until the listener commits.

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

#include "platform/com/com.h"
#include "platform/d3d8/d3d8types.h"
#include "platform/sound/audio.h"

namespace sonex {

// The device's refusal of a value outside its range.
constexpr HRESULT kInvalidParam = E_INVALIDARG;

constexpr LONG kVolumeMin = -10000;
constexpr LONG kVolumeMax = 0;
constexpr DWORD kFrequencyMin = 100;
constexpr DWORD kFrequencyMax = 200000;

enum class Mode3D { Normal, Disable };
enum class Apply { Immediate, Deferred };

class Buffer;

// One per Sonex_Initialize; buffers keep it alive while they exist.
class OutputDevice {
 public:
  OutputDevice();

  // Primary volume in hundredths of a decibel.
  HRESULT SetPrimaryVolume(LONG volume);
  LONG PrimaryVolume() const { return primaryVolume_; }

  // The listener; deferred values wait for Commit.
  void SetListenerPosition(const D3DVECTOR& v, Apply apply);
  void SetListenerOrientation(const D3DVECTOR& front, const D3DVECTOR& top, Apply apply);
  HRESULT SetRolloffFactor(float factor);
  HRESULT SetDopplerFactor(float factor);
  HRESULT SetDistanceFactor(float factor);
  float RolloffFactor();
  // Applies every deferred listener and buffer setting.
  void Commit();

  void Register(Buffer* buffer);
  void Unregister(Buffer* buffer);

 private:
  std::mutex mutex_;
  std::set<Buffer*> buffers3D_;
  LONG primaryVolume_ = 0;
  float rolloff_ = 1.0f;
  bool listenerDirty_ = false;
  D3DVECTOR position_{0, 0, 0}, front_{0, 0, 1}, top_{0, 1, 0};
};

// A secondary buffer: a whole sound, optionally with 3D control.
class Buffer {
 public:
  // Null when the device refuses the format (3D control needs one channel).
  static std::unique_ptr<Buffer> Create(std::shared_ptr<OutputDevice> device,
                                        std::shared_ptr<const platform::audio::Clip> clip,
                                        bool with3D);
  ~Buffer();
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  // Same samples, own cursor, volume and frequency.
  std::unique_ptr<Buffer> Duplicate();

  HRESULT Play(bool looping);
  HRESULT Stop();  // keeps the cursor
  bool IsPlaying();
  DWORD CurrentPosition();
  HRESULT SetCurrentPosition(DWORD bytes);
  HRESULT SetVolume(LONG volume);
  LONG Volume() const { return volume_; }
  HRESULT SetFrequency(int64_t samplesPerSecond);
  DWORD Frequency() const { return frequency_; }
  DWORD Bytes() const;

  bool Has3D() const { return with3D_; }
  HRESULT SetMode(Mode3D mode, Apply apply);
  Mode3D GetMode();
  HRESULT SetPosition(const D3DVECTOR& v, Apply apply);
  HRESULT SetVelocity(const D3DVECTOR& v, Apply apply);
  HRESULT SetMinDistance(float d, Apply apply);
  HRESULT SetMaxDistance(float d, Apply apply);
  D3DVECTOR Position();
  D3DVECTOR Velocity();
  float MinDistance();
  float MaxDistance();

  // Called by the device under its lock.
  void CommitDeferred();
  void ApplyRolloff(float factor);

 private:
  struct Settings3D {
    Mode3D mode = Mode3D::Normal;
    D3DVECTOR position{0, 0, 0};
    D3DVECTOR velocity{0, 0, 0};
    float minDistance = 1.0f;
    float maxDistance = 1e9f;
  };
  Buffer(std::shared_ptr<OutputDevice> device, std::shared_ptr<const platform::audio::Clip> clip,
         bool with3D);
  void ApplyLocked();
  template <class Edit>
  HRESULT Change(Apply apply, Edit edit);

  std::shared_ptr<OutputDevice> device_;
  platform::audio::Voice voice_;
  bool with3D_;
  LONG volume_ = 0;
  DWORD frequency_;
  std::mutex mutex3D_;
  Settings3D wanted_;   // the latest values, deferred or not
  bool dirty_ = false;  // wanted_ differs from what the voice has
};

}  // namespace sonex

// What Sonex_GetDirectSound hands out: the library's own device.
struct SonexDevice : sonex::OutputDevice {};
