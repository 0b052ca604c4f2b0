/*
 * Plays sound through OpenAL, and when no device can be opened keeps time instead, so that
 * cursors, queues and ends of sounds still advance for the caller. One shared Output holds the
 * device and context, opened on first use. Sample data enters as a Clip, which Voice objects share
 * and play from a cursor, or as blocks queued on a Stream, whose caller reclaims the finished
 * ones. Each Voice and Stream settles at construction whether it owns a source or a Silent clock,
 * and keeps that choice for life. Close refuses while such objects live.
 */
#include "platform/sound/audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>

namespace platform::audio {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// Game space is left-handed with z into the screen; OpenAL looks down -z.
void ToAl(const Vec3& v, float out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}
// Flipping z is its own inverse, so the same step leads back: {1, 2, 3} goes out as {1, 2, -3} and
// returns unchanged.
Vec3 FromAl(const float in[3]) { return {in[0], in[1], -in[2]}; }

// The state shared by the whole layer. The mutex covers opening and closing; a null context means
// the layer is silent.
struct Output {
  std::mutex mutex;
  bool opened = false;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // Counts voices and streams, silent ones included; the context may only be destroyed at zero.
  std::atomic<int> liveObjects{0};
  // What the listener was told, kept for the getters of a silent layer.
  Vec3 position, velocity, front{0, 0, 1}, top{0, 1, 0};
  float gain = 1.0f;

  ~Output() {
    // Closing under live voices (a stream thread still running at exit)
    // would pull the context from under them; the system frees it then.
    if (context && liveObjects.load() == 0) {
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
      alcCloseDevice(device);
    }
  }
};

Output& Out() {
  static Output output;
  return output;
}

// Tries to open the device on first use. It takes the Output mutex through Open, so it must not be
// called with that mutex held.
bool Live() {
  Open();
  return Out().context != nullptr;
}

// Expects a format that passed Valid: whatever is not mono counts as stereo, and whatever is not
// 8-bit as 16-bit.
ALenum AlFormat(const PcmFormat& f) {
  if (f.channels == 1) return f.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  return f.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

double BytesPerSecond(const PcmFormat& f) { return double(f.BlockBytes()) * f.sampleRate; }

// The preset value is what callers see if OpenAL rejects the query, since a failed get leaves it
// untouched.
ALint SourceState(ALuint source) {
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

void PauseIfPlaying(ALuint source) {
  if (SourceState(source) == AL_PLAYING) alSourcePause(source);
}

}  // namespace

bool PcmFormat::Valid() const {
  return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
         sampleRate >= 1 && sampleRate <= 384000;
}

// ---- Device -------------------------------------------------------------------

void Open() {
  Output& out = Out();
  std::lock_guard lock(out.mutex);
  if (out.opened) return;
  // Set before the attempt, so a machine without a device is asked once and not on every call;
  // Close clears it to allow another try.
  out.opened = true;
  out.device = alcOpenDevice(nullptr);
  if (!out.device) return;
  out.context = alcCreateContext(out.device, nullptr);
  // A context that cannot be made current is useless, so both handles are undone and nulled, which
  // puts the layer in its silent state.
  if (!out.context || !alcMakeContextCurrent(out.context)) {
    if (out.context) alcDestroyContext(out.context);
    alcCloseDevice(out.device);
    out.context = nullptr;
    out.device = nullptr;
    return;
  }
  // Attenuation as the game's sounds expect it: full volume up to the
  // minimum distance, then falling with the inverse of the distance.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
}

bool HasDevice() { return Live(); }

// Returns false and changes nothing while a voice or stream lives, because their sources belong to
// the context. With nothing open it still succeeds, and the next use tries the device afresh.
bool Close() {
    Output& out = Out();
    std::lock_guard lock(out.mutex);
    if (out.liveObjects.load() != 0) return false;
    if (out.context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(out.context);
        alcCloseDevice(out.device);
    }
    out.context = nullptr;
    out.device = nullptr;
    out.opened = false;
    return true;
}

// ---- Listener -----------------------------------------------------------------

void SetListenerPosition(const Vec3& position) {
  // Kept before the device is asked for, so ListenerPosition can answer from here when there is
  // none; with a device it reads the value back from OpenAL.
  Out().position = position;
  if (!Live()) return;
  float v[3];
  ToAl(position, v);
  alListenerfv(AL_POSITION, v);
}

void SetListenerVelocity(const Vec3& velocity) {
  Out().velocity = velocity;
  if (!Live()) return;
  float v[3];
  ToAl(velocity, v);
  alListenerfv(AL_VELOCITY, v);
}

void SetListenerOrientation(const Vec3& front, const Vec3& top) {
  Out().front = front;
  Out().top = top;
  if (!Live()) return;
  // OpenAL wants both vectors in one array of six, front first and then top.
  float v[6];
  ToAl(front, v);
  ToAl(top, v + 3);
  alListenerfv(AL_ORIENTATION, v);
}

Vec3 ListenerPosition() {
  if (!Live()) return Out().position;
  float v[3] = {0, 0, 0};
  alGetListenerfv(AL_POSITION, v);
  return FromAl(v);
}

void GetListenerOrientation(Vec3* front, Vec3* top) {
  if (!Live()) {
    *front = Out().front;
    *top = Out().top;
    return;
  }
  float v[6] = {0, 0, 0, 0, 0, 0};
  alGetListenerfv(AL_ORIENTATION, v);
  *front = FromAl(v);
  *top = FromAl(v + 3);
}

void SetListenerGain(float gain) {
  // Negative gains are raised to 0; the clamped value is what ListenerGain returns, with or
  // without a device.
  gain = std::max(0.0f, gain);
  Out().gain = gain;
  if (Live()) alListenerf(AL_GAIN, gain);
}

float ListenerGain() { return Out().gain; }

void SetDopplerFactor(float factor) {
  // Without a device the factor is dropped, not remembered, and a negative one is ignored.
  if (Live() && factor >= 0) alDopplerFactor(factor);
}

void SetSpeedOfSound(float unitsPerSecond) {
  if (Live() && unitsPerSecond > 0) alSpeedOfSound(unitsPerSecond);
}

// Turns hundredths of a decibel into a linear factor: 2000 is the 20 of the amplitude formula
// times 100, so -2000 gives 0.1 and -600 about 0.5. From -10000 down the result is exact silence,
// and values above 0 amplify.
float GainFromHundredthsDb(int32_t hundredths) {
  if (hundredths <= -10000) return 0.0f;
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

// ---- Clip ---------------------------------------------------------------------

class Clip {
 public:
  PcmFormat format;
  size_t bytes = 0;
  // 0 when the clip was made without a device; a Voice on such a clip is silent.
  unsigned buffer = 0;
  ~Clip() {
    if (buffer) alDeleteBuffers(1, &buffer);
  }
};

std::shared_ptr<const Clip> MakeClip(const PcmFormat& format, const uint8_t* bytes, size_t size) {
  if (!format.Valid() || bytes == nullptr) return nullptr;
  // Drops a trailing partial block: 10 bytes in blocks of 4 leave 8. Fewer bytes than one block
  // leave nothing, and no clip is made.
  const size_t whole = size - size % format.BlockBytes();
  // OpenAL takes the size as a signed 32-bit count.
  if (whole == 0 || whole > 0x7FFFFFFF) return nullptr;
  auto clip = std::make_shared<Clip>();
  clip->format = format;
  clip->bytes = whole;
  // Without a device the samples are not kept; format and length are enough for a silent voice to
  // keep time.
  if (Live()) {
    // Clears any older error, so the check below speaks only for the buffer calls. On failure the
    // Clip's destructor releases the buffer.
    alGetError();
    alGenBuffers(1, &clip->buffer);
    alBufferData(clip->buffer, AlFormat(format), bytes, static_cast<ALsizei>(whole),
                 format.sampleRate);
    if (alGetError() != AL_NO_ERROR) return nullptr;
  }
  return clip;
}

size_t ClipBytes(const Clip& clip) { return clip.bytes; }
const PcmFormat& ClipFormat(const Clip& clip) { return clip.format; }

// ---- Voice --------------------------------------------------------------------

// Without a device the voice keeps a clock instead of a source.
struct Voice::Silent {
  bool playing = false;
  bool loop = false;
  float pitch = 1.0f;
  uint64_t cursor = 0;  // at `since`
  Clock::time_point since;
};

Voice::Voice(std::shared_ptr<const Clip> clip) : clip_(std::move(clip)) {
  // Counted before the device is touched: a Close on another thread either sees the count and
  // refuses, or finishes first and Live opens the device again.
  Out().liveObjects++;
  if (Live() && clip_ && clip_->buffer) {
    alGenSources(1, &source_);
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(clip_->buffer));
    // Relative to the listener at the default position of zero, the sound plays without distance
    // effects until SetSpatial turns them on.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  } else {
    silent_ = std::make_unique<Silent>();
  }
}

Voice::~Voice() {
  if (source_) {
    alSourceStop(source_);
    // Detaches the clip's buffer, since OpenAL will not delete a buffer that a source still uses
    // and this voice may hold the last reference to it.
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
  }
  // Comes last, so Close cannot destroy the context while the source is being deleted.
  Out().liveObjects--;
}

// Moves the silent cursor by the time passed, at the clip's byte rate times the pitch: half a
// second of 4-byte blocks at 44100 Hz and pitch 2 is 176400 bytes. The caller must hold mutex_.
void Voice::UpdateSilent() {
  Silent& s = *silent_;
  if (!s.playing || !clip_) return;
  const double rate = BytesPerSecond(clip_->format) * s.pitch;
  const uint64_t block = clip_->format.BlockBytes();
  const uint64_t moved = static_cast<uint64_t>(SecondsSince(s.since) * rate) / block * block;
  uint64_t at = s.cursor + moved;
  // A looping clip wraps, so position 2300 in 1000 bytes becomes 300; otherwise the voice stops
  // and returns to 0, the value Cursor also gives for a stopped source.
  if (at >= clip_->bytes) {
    if (s.loop) {
      at %= clip_->bytes;
    } else {
      s.playing = false;
      at = 0;
    }
  }
  s.cursor = at;
  s.since = Clock::now();
}

void Voice::Play(bool loop) {
  std::lock_guard lock(mutex_);
  if (silent_) {
    // Brought up to date first, so the old loop flag decides whether the sound had already ended.
    UpdateSilent();
    silent_->loop = loop;
    if (!silent_->playing && clip_) {
      silent_->playing = true;
      silent_->since = Clock::now();
    }
    return;
  }
  alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  const ALint state = SourceState(source_);
  // A playing source only takes the new loop flag; alSourcePlay would start it over.
  if (state == AL_PLAYING) return;
  if (state == AL_PAUSED) {
    alSourcePlay(source_);
    return;
  }
  // Stopped or never played: start at the cursor set meanwhile.
  alSourceRewind(source_);
  const uint64_t cursor = pendingCursor_;
  pendingCursor_ = 0;
  if (cursor) alSourcei(source_, AL_BYTE_OFFSET, static_cast<ALint>(cursor));
  alSourcePlay(source_);
}

void Voice::Halt() {
  std::lock_guard lock(mutex_);
  if (silent_) {
    // Books the time heard so far, so a later Play resumes from there.
    UpdateSilent();
    silent_->playing = false;
    return;
  }
  PauseIfPlaying(source_);
}

bool Voice::Playing() {
  std::lock_guard lock(mutex_);
  if (silent_) {
    UpdateSilent();
    return silent_->playing;
  }
  return SourceState(source_) == AL_PLAYING;
}

uint64_t Voice::Cursor() {
  std::lock_guard lock(mutex_);
  if (silent_) {
    UpdateSilent();
    return silent_->cursor;
  }
  const ALint state = SourceState(source_);
  // A rewound source has no offset of its own yet, so the position waiting for the next Play is
  // reported.
  if (state == AL_INITIAL) return pendingCursor_;
  if (state == AL_STOPPED) return 0;
  ALint offset = 0;
  alGetSourcei(source_, AL_BYTE_OFFSET, &offset);
  return static_cast<uint64_t>(std::max(offset, 0));
}

void Voice::SetCursor(uint64_t bytes) {
  std::lock_guard lock(mutex_);
  if (!clip_) return;
  const uint64_t block = clip_->format.BlockBytes();
  // Clamps to the last whole block and rounds down to a block start: with 1000 bytes in blocks of
  // 4, 5000 becomes 996 and 10 becomes 8. MakeClip guarantees at least one block, so the
  // subtraction cannot wrap.
  bytes = std::min<uint64_t>(bytes, clip_->bytes - block) / block * block;
  if (silent_) {
    UpdateSilent();
    silent_->cursor = bytes;
    silent_->since = Clock::now();
    return;
  }
  const ALint state = SourceState(source_);
  if (state == AL_PLAYING || state == AL_PAUSED) {
    alSourcei(source_, AL_BYTE_OFFSET, static_cast<ALint>(bytes));
    return;
  }
  // Rewinding moves a stopped source back to AL_INITIAL, the state in which Cursor reports
  // pendingCursor_; Play then applies it.
  alSourceRewind(source_);
  pendingCursor_ = bytes;
}

void Voice::SetGain(float gain) {
  std::lock_guard lock(mutex_);
  if (source_) alSourcef(source_, AL_GAIN, std::max(0.0f, gain));
}

void Voice::SetPitch(float ratio) {
  // Written as a negation so that NaN is refused along with zero and negative ratios.
  if (!(ratio > 0)) return;
  std::lock_guard lock(mutex_);
  if (silent_) {
    // Time already passed must be counted at the old pitch before the new one takes over.
    UpdateSilent();
    silent_->pitch = ratio;
    return;
  }
  alSourcef(source_, AL_PITCH, ratio);
}

float Voice::Pitch() {
  std::lock_guard lock(mutex_);
  if (silent_) return silent_->pitch;
  float pitch = 1.0f;
  alGetSourcef(source_, AL_PITCH, &pitch);
  return pitch;
}

// Off pins the source to the listener at zero; on restores the last position given, which
// SetPosition remembers even while spatial is off.
void Voice::SetSpatial(bool on) {
  std::lock_guard lock(mutex_);
  spatial_ = on;
  if (!source_) return;
  float v[3] = {0, 0, 0};
  if (on) ToAl(position_, v);
  alSourcei(source_, AL_SOURCE_RELATIVE, on ? AL_FALSE : AL_TRUE);
  alSourcefv(source_, AL_POSITION, v);
}

void Voice::SetPosition(const Vec3& position) {
  std::lock_guard lock(mutex_);
  position_ = position;
  if (!source_ || !spatial_) return;
  float v[3];
  ToAl(position, v);
  alSourcefv(source_, AL_POSITION, v);
}

void Voice::SetVelocity(const Vec3& velocity) {
  std::lock_guard lock(mutex_);
  if (!source_) return;
  float v[3];
  ToAl(velocity, v);
  alSourcefv(source_, AL_VELOCITY, v);
}

void Voice::SetDistances(float minimum, float maximum) {
  std::lock_guard lock(mutex_);
  if (!source_) return;
  // A negative value leaves that distance as it is, so either one can be set alone.
  if (minimum >= 0) alSourcef(source_, AL_REFERENCE_DISTANCE, minimum);
  if (maximum >= 0) alSourcef(source_, AL_MAX_DISTANCE, maximum);
}

void Voice::SetRolloff(float factor) {
  std::lock_guard lock(mutex_);
  if (source_ && factor >= 0) alSourcef(source_, AL_ROLLOFF_FACTOR, factor);
}

// ---- Stream -------------------------------------------------------------------

struct Stream::Silent {
  std::deque<double> blocks;  // seconds of sound in each queued block
  double played = 0;          // seconds of the first block already heard
  int done = 0;               // played blocks not reclaimed yet
  bool playing = false;
  float pitch = 1.0f;
  Clock::time_point since;
};

// Takes the format unchecked; Queue is where an invalid one is refused.
Stream::Stream(const PcmFormat& format) : format_(format) {
  Out().liveObjects++;
  if (Live()) {
    alGenSources(1, &source_);
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  } else {
    silent_ = std::make_unique<Silent>();
  }
}

Stream::~Stream() {
  if (source_) {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
  }
  if (!freeBuffers_.empty()) {
    alDeleteBuffers(static_cast<ALsizei>(freeBuffers_.size()), freeBuffers_.data());
  }
  Out().liveObjects--;
}

// Spends the elapsed sound time on the queued blocks in order. With two blocks of 0.5 s, 0.2 s
// already heard and 0.4 s passed, the first block takes 0.3 and counts as done, and the second
// stands at 0.1. The caller must hold mutex_.
void Stream::UpdateSilent() {
  Silent& s = *silent_;
  if (!s.playing) return;
  double elapsed = SecondsSince(s.since) * s.pitch;
  s.since = Clock::now();
  while (!s.blocks.empty() && s.played + elapsed >= s.blocks.front()) {
    elapsed -= s.blocks.front() - s.played;
    s.played = 0;
    s.blocks.pop_front();
    s.done++;
  }
  // Running dry stops playback, as it does on a real source, so after queueing more the caller has
  // to call Play again.
  if (s.blocks.empty()) {
    s.playing = false;
    s.played = 0;
  } else {
    s.played += elapsed;
  }
}

bool Stream::Queue(const uint8_t* bytes, size_t size) {
  if (!format_.Valid() || bytes == nullptr || size == 0 || size % format_.BlockBytes() != 0 ||
      size > 0x7FFFFFFF) {
    return false;
  }
  std::lock_guard lock(mutex_);
  if (silent_) {
    UpdateSilent();
    silent_->blocks.push_back(size / BytesPerSecond(format_));
    return true;
  }
  unsigned buffer = 0;
  // Buffers that Reclaim or Stop took back are refilled before new ones are made.
  if (!freeBuffers_.empty()) {
    buffer = freeBuffers_.back();
    freeBuffers_.pop_back();
  } else {
    alGenBuffers(1, &buffer);
  }
  alGetError();
  alBufferData(buffer, AlFormat(format_), bytes, static_cast<ALsizei>(size), format_.sampleRate);
  alSourceQueueBuffers(source_, 1, &buffer);
  if (alGetError() != AL_NO_ERROR) {
    freeBuffers_.push_back(buffer);
    return false;
  }
  return true;
}

int Stream::Pending() {
  std::lock_guard lock(mutex_);
  if (silent_) {
    UpdateSilent();
    return static_cast<int>(silent_->blocks.size());
  }
  ALint queued = 0, processed = 0;
  alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  // OpenAL counts played buffers as queued until they are unqueued, so 5 queued with 2 processed
  // means 3 still to be heard, the current one included.
  return queued - processed;
}

// Returns how many blocks finished since the last call and takes their buffers back for Queue.
// Without regular calls, played buffers pile up on the source.
int Stream::Reclaim() {
  std::lock_guard lock(mutex_);
  if (silent_) {
    UpdateSilent();
    const int done = silent_->done;
    silent_->done = 0;
    return done;
  }
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  for (ALint i = 0; i < processed; ++i) {
    unsigned buffer = 0;
    alSourceUnqueueBuffers(source_, 1, &buffer);
    freeBuffers_.push_back(buffer);
  }
  return processed;
}

void Stream::Play() {
  std::lock_guard lock(mutex_);
  if (silent_) {
    UpdateSilent();
    if (!silent_->playing && !silent_->blocks.empty()) {
      silent_->playing = true;
      silent_->since = Clock::now();
    }
    return;
  }
  // alSourcePlay on a source that is already playing would restart it from the first queued
  // buffer.
  if (SourceState(source_) != AL_PLAYING) alSourcePlay(source_);
}

void Stream::Pause() {
  std::lock_guard lock(mutex_);
  if (silent_) {
    UpdateSilent();
    silent_->playing = false;
    return;
  }
  PauseIfPlaying(source_);
}

void Stream::Stop() {
  std::lock_guard lock(mutex_);
  if (silent_) {
    silent_->playing = false;
    silent_->blocks.clear();
    silent_->played = 0;
    silent_->done = 0;
    return;
  }
  // Must precede the unqueueing: stopping marks every queued buffer as processed, and only
  // processed ones can be taken off.
  alSourceStop(source_);
  ALint queued = 0;
  alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
  for (ALint i = 0; i < queued; ++i) {
    unsigned buffer = 0;
    alSourceUnqueueBuffers(source_, 1, &buffer);
    freeBuffers_.push_back(buffer);
  }
  alSourceRewind(source_);
}

bool Stream::Playing() {
  std::lock_guard lock(mutex_);
  if (silent_) {
    UpdateSilent();
    return silent_->playing;
  }
  return SourceState(source_) == AL_PLAYING;
}

void Stream::SetGain(float gain) {
  std::lock_guard lock(mutex_);
  if (source_) alSourcef(source_, AL_GAIN, std::max(0.0f, gain));
}

void Stream::SetPitch(float ratio) {
  if (!(ratio > 0)) return;
  std::lock_guard lock(mutex_);
  if (silent_) {
    // Settles the queue at the old pitch first, so the new ratio applies only from now on.
    UpdateSilent();
    silent_->pitch = ratio;
    return;
  }
  alSourcef(source_, AL_PITCH, ratio);
}

}  // namespace platform::audio
