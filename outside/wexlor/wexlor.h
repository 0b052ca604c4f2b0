#pragma once
// The MP3 engine: decodes MP3 files and in-memory images with libmpg123 and
// plays them through the sound output's streaming voices. Each stream decodes
// on a thread of its own, a few blocks ahead, so no call here waits for
// decoding. Streams live on after the engine that made them is destroyed.

#include <cstddef>
#include <cstdint>

#include "platform/com/com.h"

namespace wexlor {

// 1 = success; anything else is a failure.
using ErrCode = int32_t;
constexpr ErrCode kOk = 1;
constexpr ErrCode kFailed = 0;

// Output device kinds of Wexlor::init.
constexpr int kDeviceOwnOutput = 2;  // the engine opens the output itself
// Sound classes of Wexlor::getSoundClass.
constexpr int kSoundClassMp3Stream = 5;

// The output to share, when the caller already has one open.
struct DeviceInfo {
  uint32_t size = sizeof(DeviceInfo);
  uint32_t reserved0 = 0;
  uint32_t kind = 2;
  uint32_t reserved1 = 0;
  HWND window = nullptr;
  void* device = nullptr;  // the caller's output device object
  uint32_t reserved2[5] = {};
};

constexpr uint32_t kStreamDescKind = 0x201;
constexpr uint32_t kSourceFile = 0;
constexpr uint32_t kSourceMemory = 1;

// What to open as a stream: a file path or a memory image.
struct Mp3StreamDesc {
  uint32_t kind = kStreamDescKind;
  const char* path = nullptr;   // file source
  const void* image = nullptr;  // memory source; copied, so it may go
  uint64_t imageBytes = 0;      //   away after the call
  uint32_t blockCount = 4;
  uint32_t source = kSourceFile;
  uint32_t channelsHint = 2;
  uint32_t reserved[3] = {};
};

// Stream states reported by GetState.
constexpr int32_t kStateStopped = 0;
constexpr int32_t kStatePaused = 1;
constexpr int32_t kStatePlaying = 2;

// One playing MP3. The table order is part of the interface.
class Mp3Stream {
 public:
  virtual ErrCode Play() = 0;   // starts, or goes on after Pause
  virtual ErrCode Pause() = 0;  // holds at the current position
  virtual ErrCode Stop() = 0;   // silence; the next Play starts over
  // kStatePlaying until Pause, Stop or the end of the track.
  virtual ErrCode GetState(int32_t* state) = 0;
  virtual ErrCode Release() = 0;  // frees the stream; never use it after
  virtual ErrCode Reserved0() = 0;
  virtual ErrCode Reserved1() = 0;
  virtual ErrCode Reserved2() = 0;
  // Playback rate in samples per second: from 1/100 to 4 times the file's.
  virtual ErrCode SetFrequency(int32_t samplesPerSecond) = 0;
  virtual ErrCode GetFrequency(int32_t* samplesPerSecond) = 0;
  virtual ErrCode SetVolume(float volume) = 0;  // 0..1, clamped
  virtual ErrCode GetVolume(float* volume) = 0;

 protected:
  virtual ~Mp3Stream() = default;
};

class Wexlor {
 public:
  Wexlor();
  ~Wexlor();
  Wexlor(const Wexlor&) = delete;
  Wexlor& operator=(const Wexlor&) = delete;

  // Opens the output: deviceType kDeviceOwnOutput, or a caller's device.
  // Without an audio device the engine plays silently and still succeeds.
  ErrCode init(int deviceType, int sampleRate, int flags);
  ErrCode init(const DeviceInfo* device, int sampleRate, int flags);
  // Opens an MP3 as a stream, stopped. Fails (out stays null) before init,
  // for another class, a malformed description, a path that is not a
  // readable regular file, or data in which no MP3 frame decodes.
  ErrCode getSoundClass(int soundClass, const Mp3StreamDesc* desc, Mp3Stream** out);

 private:
  bool ready_ = false;
};

// Memory images larger than this are refused.
constexpr uint64_t kMaxImageBytes = uint64_t{512} << 20;

// Streams whose decoding thread is running (opened and not yet released).
// Safe to call at any time, also while the process exits.
int RunningStreams();

}  // namespace wexlor
