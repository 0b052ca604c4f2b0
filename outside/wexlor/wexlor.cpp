/*
 * Plays MP3s by pairing a Decoder with an output voice in a Stream, whose worker thread decodes
 * ahead while callers change state under a mutex. getSoundClass opens the decoder, and
 * Stream::Open decodes the first block on the caller's thread before starting the worker. From
 * then on only the worker touches the decoder, with the mutex released, so control calls need not
 * wait for decoding. Release ends the worker before the stream is freed.
 */
#include "outside/wexlor/wexlor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "outside/wexlor/decoder.h"
#include "platform/sound/audio.h"

namespace wexlor {

namespace {

using namespace std::chrono_literals;

// About 0.1 s of 44.1 kHz stereo per block, four blocks ahead.
constexpr size_t kBlockBytes = 16384;
// Four full blocks, 65536 bytes, hold about 0.37 s of 44.1 kHz stereo.
constexpr int kBlocksAhead = 4;

// Trivially destructible, so it can be read after static destructors ran.
std::atomic<int> runningStreams{0};

class Stream final : public Mp3Stream {
 public:
  Stream() = default;

  // Takes an opened decoder and decodes the first block; false when no
  // frame decodes.
  bool Open(std::unique_ptr<Decoder> decoder) {
    decoder_ = std::move(decoder);
    std::vector<uint8_t> first;
    // Decoded before the voice exists because the voice needs the format, which is known only
    // after a frame decodes.
    if (!decoder_->Start(&first, kBlockBytes)) return false;
    format_ = decoder_->Format();
    frequency_ = format_.sampleRate;
    voice_ = std::make_unique<platform::audio::Stream>(format_);
    voice_->Queue(first.data(), first.size());
    // Started last: the worker uses the decoder and the voice at once.
    worker_ = std::thread([this] { Run(); });
    ++runningStreams;
    return true;
  }

  // Leaves the voice alone; the worker starts it once blocks are queued. The notification cuts its
  // wait short.
  ErrCode Play() override {
    std::lock_guard lock(mutex_);
    state_ = kStatePlaying;
    wake_.notify_all();
    return kOk;
  }

  ErrCode Pause() override {
    std::lock_guard lock(mutex_);
    // Pausing a stopped stream leaves it stopped.
    if (state_ == kStatePlaying) {
      state_ = kStatePaused;
      voice_->Pause();
    }
    return kOk;
  }

  ErrCode Stop() override {
    std::lock_guard lock(mutex_);
    state_ = kStateStopped;
    RewindLocked();
    return kOk;
  }

  ErrCode GetState(int32_t* state) override {
    if (state == nullptr) return kFailed;
    std::lock_guard lock(mutex_);
    *state = state_;
    return kOk;
  }

  ErrCode Release() override {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
      wake_.notify_all();
    }
    // Joined outside the lock, because the worker needs the mutex to see quit_ and leave. A stream
    // whose Open failed has no worker and was never counted.
    if (worker_.joinable()) {
      worker_.join();
      --runningStreams;
    }
    delete this;
    return kOk;
  }

  ErrCode Reserved0() override { return kFailed; }
  ErrCode Reserved1() override { return kFailed; }
  ErrCode Reserved2() override { return kFailed; }

  ErrCode SetFrequency(int32_t samplesPerSecond) override {
    const int64_t rate = format_.sampleRate;
    // The 64-bit product cannot overflow. A 44100 Hz file accepts 441 to 176400.
    if (int64_t{samplesPerSecond} * 100 < rate || samplesPerSecond > rate * 4) return kFailed;
    std::lock_guard lock(mutex_);
    frequency_ = samplesPerSecond;
    voice_->SetPitch(static_cast<float>(samplesPerSecond) / static_cast<float>(rate));
    return kOk;
  }

  ErrCode GetFrequency(int32_t* samplesPerSecond) override {
    if (samplesPerSecond == nullptr) return kFailed;
    std::lock_guard lock(mutex_);
    *samplesPerSecond = frequency_;
    return kOk;
  }

  ErrCode SetVolume(float volume) override {
    if (!(volume >= 0.0f)) volume = 0.0f;  // NaN too
    volume = std::min(volume, 1.0f);
    std::lock_guard lock(mutex_);
    volume_ = volume;
    voice_->SetGain(volume);
    return kOk;
  }

  ErrCode GetVolume(float* volume) override {
    if (volume == nullptr) return kFailed;
    std::lock_guard lock(mutex_);
    *volume = volume_;
    return kOk;
  }

 private:
  // Reached through Release, after the join; destroying a thread that is still joinable would
  // terminate the process.
  ~Stream() override = default;

  // Silence now; the worker seeks back to the start before decoding more.
  void RewindLocked() {
    voice_->Stop();
    rewind_ = true;
    // A worker busy in ReadBlock compares this number after relocking and drops its block when it
    // has changed.
    ++generation_;
    wake_.notify_all();
  }

  void Run() {
    std::vector<uint8_t> block(kBlockBytes);
    std::unique_lock lock(mutex_);
    while (!quit_) {
      if (rewind_) {
        // Cleared before unlocking, so a Stop during the seek sets it again and the next pass
        // seeks once more.
        rewind_ = false;
        ended_ = false;
        lock.unlock();
        decoder_->Rewind();
        lock.lock();
        continue;
      }
      if (state_ == kStatePlaying) {
        voice_->Reclaim();
        // One block per pass: quit_, rewind_ and state_ are checked again before the next is
        // decoded. A block decoded across a Pause is still queued, since Pause leaves generation_
        // as it is.
        if (!ended_ && voice_->Pending() < kBlocksAhead) {
          const uint64_t generation = generation_;
          lock.unlock();
          size_t got = 0;
          const bool ended = decoder_->ReadBlock(block, &got);
          lock.lock();
          // Stopped while decoding: this block belongs to the old run.
          if (generation != generation_) continue;
          if (got > 0) voice_->Queue(block.data(), got);
          // Set only after the generation check, so an end found in the old run cannot end the new
          // one.
          ended_ = ended;
          continue;
        }
        if (voice_->Pending() > 0) {
          // Starts, and restarts a voice that ran dry.
          voice_->Play();
        } else if (ended_) {
          // The last queued block has played. Rewinding now lets the next Play begin at the start.
          state_ = kStateStopped;
          RewindLocked();
          continue;
        }
      }
      // No notification comes when the voice uses up a block, so the worker looks again every 10
      // ms. The wait releases the mutex to the control calls.
      wake_.wait_for(lock, 10ms);
    }
  }

  std::unique_ptr<Decoder> decoder_;
  platform::audio::PcmFormat format_;
  std::unique_ptr<platform::audio::Stream> voice_;

  // Once the worker runs, guards the voice and the fields from state_ to volume_. format_ no
  // longer changes by then and is read without it.
  std::mutex mutex_;
  std::condition_variable wake_;
  int32_t state_ = kStateStopped;
  bool rewind_ = false;
  bool ended_ = false;
  bool quit_ = false;
  uint64_t generation_ = 0;
  int32_t frequency_ = 0;
  float volume_ = 1.0f;
  std::thread worker_;
};

}  // namespace

int RunningStreams() { return runningStreams.load(); }

Wexlor::Wexlor() = default;
Wexlor::~Wexlor() = default;

ErrCode Wexlor::init(int deviceType, int, int) {
  if (deviceType != kDeviceOwnOutput) return kFailed;
  platform::audio::Open();
  ready_ = true;
  return kOk;
}

ErrCode Wexlor::init(const DeviceInfo* device, int, int) {
  // The size field must match this structure, so a description with another layout is refused.
  if (device == nullptr || device->size != sizeof(DeviceInfo)) return kFailed;
  // A shared device is the process's one output; the engine plays on it.
  platform::audio::Open();
  ready_ = true;
  return kOk;
}

ErrCode Wexlor::getSoundClass(int soundClass, const Mp3StreamDesc* desc, Mp3Stream** out) {
  if (out == nullptr) return kFailed;
  *out = nullptr;
  if (!ready_ || soundClass != kSoundClassMp3Stream || desc == nullptr ||
      desc->kind != kStreamDescKind) {
    return kFailed;
  }
  auto decoder = std::make_unique<Decoder>();
  bool opened = false;
  if (desc->source == kSourceFile) {
    opened = decoder->OpenFile(desc->path);
  } else if (desc->source == kSourceMemory) {
    opened = decoder->OpenMemory(desc->image, desc->imageBytes);
  }
  if (!opened) return kFailed;
  auto* stream = new (std::nothrow) Stream();
  if (stream == nullptr) return kFailed;
  if (!stream->Open(std::move(decoder))) {
    // The destructor is private, so Release also disposes of a stream that failed to open; it
    // frees the decoder too.
    stream->Release();
    return kFailed;
  }
  *out = stream;
  return kOk;
}

}  // namespace wexlor
