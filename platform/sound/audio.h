#pragma once
// The sound output: OpenAL Soft on the default device, opened once per
// process. Without a device the layer is silent: every call succeeds and
// voices and streams keep time as if they played, so callers that wait for
// the end of a sound behave the same with or without speakers.
//
// Coordinates are the game's (left-handed, z into the screen); they are
// turned into OpenAL's right-handed space here and back in the getters.
// All calls may come from any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::audio {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// Interleaved signed 16-bit or unsigned 8-bit PCM, one or two channels.
struct PcmFormat {
  int channels = 1;
  int bitsPerSample = 16;
  int sampleRate = 22050;
  int BlockBytes() const { return channels * bitsPerSample / 8; }
  bool Valid() const;
};

// ---- Device ---------------------------------------------------------------
// Opens the output on the first call (later calls do nothing). Never fails.
void Open();
// True when Open found a device; false means silent.
bool HasDevice();
// Closes the device once no voice or stream is left (false otherwise), so
// what it wrote is complete; the next call opens it again.
bool Close();

// ---- Listener (one per process) ---------------------------------------------
void SetListenerPosition(const Vec3& position);
void SetListenerVelocity(const Vec3& velocity);
void SetListenerOrientation(const Vec3& front, const Vec3& top);
Vec3 ListenerPosition();
void GetListenerOrientation(Vec3* front, Vec3* top);
// Linear gain of everything heard, 0..1.
void SetListenerGain(float gain);
float ListenerGain();
void SetDopplerFactor(float factor);
// Speed of sound in world units per second (343.3 for metres).
void SetSpeedOfSound(float unitsPerSecond);

// Hundredths of a decibel to a linear gain: 0 -> 1, -2000 -> 0.1, -10000 and
// below -> 0; positive values amplify.
float GainFromHundredthsDb(int32_t hundredths);

// ---- Clip: a whole sound in memory, shared by the voices that play it ------
class Clip;
// Null when the format is invalid or there is no whole sample frame.
std::shared_ptr<const Clip> MakeClip(const PcmFormat& format, const uint8_t* bytes, size_t size);
size_t ClipBytes(const Clip& clip);
const PcmFormat& ClipFormat(const Clip& clip);

// ---- Voice: one player of a clip, with a play cursor ------------------------
// Halt keeps the cursor where it is; Play goes on from the cursor. A voice
// that reaches the end without looping stops with its cursor at 0.
class Voice {
 public:
  explicit Voice(std::shared_ptr<const Clip> clip);
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  void Play(bool loop);
  void Halt();
  bool Playing();
  uint64_t Cursor();               // bytes from the start of the clip
  void SetCursor(uint64_t bytes);  // clamped to the clip, whole frames
  void SetGain(float gain);
  void SetPitch(float ratio);  // 1 = the clip's own rate; > 0
  float Pitch();
  // Off: the clip plays as it is, centred on the listener. On: placed at
  // its position, with distance attenuation and Doppler.
  void SetSpatial(bool on);
  void SetPosition(const Vec3& position);
  void SetVelocity(const Vec3& velocity);
  void SetDistances(float minimum, float maximum);
  void SetRolloff(float factor);
  const std::shared_ptr<const Clip>& GetClip() const { return clip_; }

 private:
  struct Silent;
  void UpdateSilent();

  std::shared_ptr<const Clip> clip_;
  std::mutex mutex_;
  unsigned source_ = 0;
  uint64_t pendingCursor_ = 0;
  bool spatial_ = false;
  Vec3 position_;
  std::unique_ptr<Silent> silent_;
};

// ---- Stream: PCM blocks queued one after another ----------------------------
// The producer queues blocks and reclaims played ones; a stream that runs
// out of blocks stops by itself (Playing turns false).
class Stream {
 public:
  explicit Stream(const PcmFormat& format);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  const PcmFormat& Format() const { return format_; }
  // Appends a block of whole frames; false for an empty or partial block.
  bool Queue(const uint8_t* bytes, size_t size);
  // Blocks queued and not yet played.
  int Pending();
  // Drops the blocks that have been played; returns how many.
  int Reclaim();
  void Play();  // starts, or goes on after Pause or after running dry
  void Pause();
  void Stop();  // silence at once, every queued block dropped
  bool Playing();
  void SetGain(float gain);
  void SetPitch(float ratio);

 private:
  struct Silent;
  void UpdateSilent();

  PcmFormat format_;
  std::mutex mutex_;
  unsigned source_ = 0;
  std::vector<unsigned> freeBuffers_;
  std::unique_ptr<Silent> silent_;
};

}  // namespace platform::audio
