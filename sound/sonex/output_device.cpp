/*
 * Checks volumes, rates and 3D settings against their ranges and passes them to the platform
 * mixer, for one listener and for voices that each play a clip. Range checks come before anything
 * is stored, so a refused value leaves the old one in force. Deferred 3D changes stay in wanted_
 * and in the listener fields until Commit walks the registered 3D buffers. Commit holds the
 * device's mutex while it takes each buffer's, so code that holds a registered buffer's mutex3D_
 * must not take the device's.
 */
#include "sound/sonex/output_device.h"

#include <cmath>

namespace sonex {

namespace {

platform::audio::Vec3 ToVec(const D3DVECTOR& v) { return {v.x, v.y, v.z}; }

// Speed of sound in metres per second.
constexpr float kSpeedOfSound = 343.3f;

}  // namespace

// ---- OutputDevice ---------------------------------------------------------------

OutputDevice::OutputDevice() { platform::audio::Open(); }

HRESULT OutputDevice::SetPrimaryVolume(LONG volume) {
  if (volume < kVolumeMin || volume > kVolumeMax) return kInvalidParam;
  primaryVolume_ = volume;
  platform::audio::SetListenerGain(platform::audio::GainFromHundredthsDb(volume));
  return S_OK;
}

// The new position is kept even when applied at once, because Commit resends all three listener
// vectors from these fields. The dirty flag is set in both cases: position and orientation share
// it, so clearing it here could lose a deferred orientation.
void OutputDevice::SetListenerPosition(const D3DVECTOR& v, Apply apply) {
  std::lock_guard lock(mutex_);
  position_ = v;
  listenerDirty_ = true;
  if (apply == Apply::Immediate) platform::audio::SetListenerPosition(ToVec(v));
}

void OutputDevice::SetListenerOrientation(const D3DVECTOR& front, const D3DVECTOR& top,
                                          Apply apply) {
  std::lock_guard lock(mutex_);
  front_ = front;
  top_ = top;
  listenerDirty_ = true;
  if (apply == Apply::Immediate) platform::audio::SetListenerOrientation(ToVec(front), ToVec(top));
}

HRESULT OutputDevice::SetRolloffFactor(float factor) {
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // as well.
  if (!(factor >= 0.0f && factor <= 10.0f)) return kInvalidParam;
  std::lock_guard lock(mutex_);
  rolloff_ = factor;
  // Rolloff is a setting of each voice, so the buffers already registered get it here and later
  // ones in Register.
  for (Buffer* b : buffers3D_) b->ApplyRolloff(factor);
  return S_OK;
}

float OutputDevice::RolloffFactor() {
  std::lock_guard lock(mutex_);
  return rolloff_;
}

HRESULT OutputDevice::SetDopplerFactor(float factor) {
  if (!(factor >= 0.0f && factor <= 10.0f)) return kInvalidParam;
  platform::audio::SetDopplerFactor(factor);
  return S_OK;
}

HRESULT OutputDevice::SetDistanceFactor(float factor) {
  // Metres per unit; the mixer wants the speed of sound in units.
  if (!(factor > 0.0f) || std::isinf(factor)) return kInvalidParam;
  // With 0.5 metres per unit, sound covers 343.3 / 0.5 = 686.6 units per second.
  platform::audio::SetSpeedOfSound(kSpeedOfSound / factor);
  return S_OK;
}

void OutputDevice::Commit() {
  std::lock_guard lock(mutex_);
  if (listenerDirty_) {
    platform::audio::SetListenerPosition(ToVec(position_));
    platform::audio::SetListenerOrientation(ToVec(front_), ToVec(top_));
    listenerDirty_ = false;
  }
  for (Buffer* b : buffers3D_) b->CommitDeferred();
}

// Stores a plain pointer, so a buffer must call Unregister before it dies. ApplyRolloff takes no
// lock, which lets the constructor call this while it holds mutex3D_.
void OutputDevice::Register(Buffer* buffer) {
  std::lock_guard lock(mutex_);
  buffers3D_.insert(buffer);
  buffer->ApplyRolloff(rolloff_);
}

void OutputDevice::Unregister(Buffer* buffer) {
  std::lock_guard lock(mutex_);
  buffers3D_.erase(buffer);
}

// ---- Buffer -------------------------------------------------------------------

Buffer::Buffer(std::shared_ptr<OutputDevice> device,
               std::shared_ptr<const platform::audio::Clip> clip, bool with3D)
    : device_(std::move(device)),
      voice_(clip),
      with3D_(with3D),
      frequency_(static_cast<DWORD>(platform::audio::ClipFormat(*clip).sampleRate)) {
  if (with3D_) {
    std::lock_guard lock(mutex3D_);
    // The voice gets the default 3D settings before Register makes the buffer reachable for
    // Commit.
    ApplyLocked();
    device_->Register(this);
  }
}

std::unique_ptr<Buffer> Buffer::Create(std::shared_ptr<OutputDevice> device,
                                       std::shared_ptr<const platform::audio::Clip> clip,
                                       bool with3D) {
  if (!device || !clip) return nullptr;
  if (with3D && platform::audio::ClipFormat(*clip).channels != 1) return nullptr;
  return std::unique_ptr<Buffer>(new Buffer(std::move(device), std::move(clip), with3D));
}

Buffer::~Buffer() {
  // Taken out under the device's lock before the members go, so Commit cannot reach a
  // half-destroyed buffer.
  if (with3D_) device_->Unregister(this);
}

// Builds a new voice on the same clip. Volume and rate are carried over; the cursor and the 3D
// settings are not.
std::unique_ptr<Buffer> Buffer::Duplicate() {
  auto copy = Create(device_, voice_.GetClip(), with3D_);
  if (!copy) return nullptr;
  copy->SetVolume(volume_);
  copy->SetFrequency(frequency_);
  return copy;
}

HRESULT Buffer::Play(bool looping) {
  voice_.Play(looping);
  return S_OK;
}

HRESULT Buffer::Stop() {
  voice_.Halt();
  return S_OK;
}

bool Buffer::IsPlaying() { return voice_.Playing(); }

DWORD Buffer::CurrentPosition() { return static_cast<DWORD>(voice_.Cursor()); }

HRESULT Buffer::SetCurrentPosition(DWORD bytes) {
  // An offset equal to the size is already past the last byte, so an empty clip refuses even 0.
  if (bytes >= Bytes()) return kInvalidParam;
  voice_.SetCursor(bytes);
  return S_OK;
}

DWORD Buffer::Bytes() const {
  return static_cast<DWORD>(platform::audio::ClipBytes(*voice_.GetClip()));
}

HRESULT Buffer::SetVolume(LONG volume) {
  if (volume < kVolumeMin || volume > kVolumeMax) return kInvalidParam;
  volume_ = volume;
  voice_.SetGain(platform::audio::GainFromHundredthsDb(volume));
  return S_OK;
}

HRESULT Buffer::SetFrequency(int64_t samplesPerSecond) {
  if (samplesPerSecond < kFrequencyMin || samplesPerSecond > kFrequencyMax) return kInvalidParam;
  frequency_ = static_cast<DWORD>(samplesPerSecond);
  const int rate = platform::audio::ClipFormat(*voice_.GetClip()).sampleRate;
  // Pitch is relative to the clip's own rate: 44100 asked of a 22050 Hz clip gives 2.0.
  voice_.SetPitch(static_cast<float>(samplesPerSecond) / static_cast<float>(rate));
  return S_OK;
}

void Buffer::ApplyLocked() {
  voice_.SetSpatial(wanted_.mode == Mode3D::Normal);
  voice_.SetPosition(ToVec(wanted_.position));
  voice_.SetVelocity(ToVec(wanted_.velocity));
  voice_.SetDistances(wanted_.minDistance, wanted_.maxDistance);
  dirty_ = false;
}

// Shared path of the 3D setters: edit wanted_ under the lock, then either send it or leave it
// dirty for CommitDeferred. An Immediate call sends the whole of wanted_, so it also brings
// forward changes deferred earlier.
template <class Edit>
HRESULT Buffer::Change(Apply apply, Edit edit) {
  if (!with3D_) return E_FAIL;
  std::lock_guard lock(mutex3D_);
  edit(wanted_);
  dirty_ = true;
  if (apply == Apply::Immediate) ApplyLocked();
  return S_OK;
}

HRESULT Buffer::SetMode(Mode3D mode, Apply apply) {
  return Change(apply, [&](Settings3D& s) { s.mode = mode; });
}
HRESULT Buffer::SetPosition(const D3DVECTOR& v, Apply apply) {
  return Change(apply, [&](Settings3D& s) { s.position = v; });
}
HRESULT Buffer::SetVelocity(const D3DVECTOR& v, Apply apply) {
  return Change(apply, [&](Settings3D& s) { s.velocity = v; });
}
HRESULT Buffer::SetMinDistance(float d, Apply apply) {
  if (!(d > 0.0f)) return kInvalidParam;
  return Change(apply, [&](Settings3D& s) { s.minDistance = d; });
}
HRESULT Buffer::SetMaxDistance(float d, Apply apply) {
  if (!(d > 0.0f)) return kInvalidParam;
  return Change(apply, [&](Settings3D& s) { s.maxDistance = d; });
}

Mode3D Buffer::GetMode() {
  std::lock_guard lock(mutex3D_);
  return wanted_.mode;
}
D3DVECTOR Buffer::Position() {
  std::lock_guard lock(mutex3D_);
  return wanted_.position;
}
D3DVECTOR Buffer::Velocity() {
  std::lock_guard lock(mutex3D_);
  return wanted_.velocity;
}
float Buffer::MinDistance() {
  std::lock_guard lock(mutex3D_);
  return wanted_.minDistance;
}
float Buffer::MaxDistance() {
  std::lock_guard lock(mutex3D_);
  return wanted_.maxDistance;
}

void Buffer::CommitDeferred() {
  std::lock_guard lock(mutex3D_);
  if (dirty_) ApplyLocked();
}

void Buffer::ApplyRolloff(float factor) { voice_.SetRolloff(factor); }

}  // namespace sonex
