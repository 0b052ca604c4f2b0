/*
 * Loads a PCM wave into an output-device buffer and plays, seeks and tunes it in percent and
 * milliseconds, which are turned into bytes, hertz and hundredths of a decibel. A load goes
 * through a temporary WaveFile into Fill, which makes the clip and buffer_ and records the size,
 * length and rate that the later conversions use. Until that has succeeded buffer_ is null and
 * nothing can be played. Spatial mode is switched on by Play and Resume and off by Stop and Pause,
 * while positions and distances wait for the device's Commit.
 */
#include "sound/sonex/sound_buffer.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/paths.h"

namespace sonex {

// ---- WaveFile -------------------------------------------------------------------

HRESULT WaveFile::Open(const char* name) {
  if (name == nullptr) return E_INVALIDARG;
  Close();
  // Executables carry no wave resources here: a name is a file or nothing.
  if (!platform::ReadWaveFile(platform::ResolvePath(name), &image_)) return E_FAIL;
  open_ = true;
  dataSize_ = static_cast<uint32_t>(image_.samples.size());
  return S_OK;
}

HRESULT WaveFile::OpenMemory(const void* block, size_t size) {
  Close();
  // The block is a whole RIFF/WAVE image, read like a file.
  if (block == nullptr || size == 0 || size > platform::kMaxWaveFileBytes) return E_INVALIDARG;
  if (!platform::ParseWave(static_cast<const uint8_t*>(block), size, &image_)) return E_FAIL;
  open_ = true;
  dataSize_ = static_cast<uint32_t>(image_.samples.size());
  return S_OK;
}

HRESULT WaveFile::Read(uint8_t* destination, uint32_t count, uint32_t* read) {
  if (destination == nullptr || read == nullptr) return E_INVALIDARG;
  *read = 0;
  if (!open_) return static_cast<HRESULT>(0x800401F0u);  // not initialised
  // readPos_ never passes dataSize_, so the subtraction cannot wrap; at the end n is 0 and the
  // call still succeeds.
  const uint32_t n = std::min(count, dataSize_ - readPos_);
  std::memcpy(destination, image_.samples.data() + readPos_, n);
  readPos_ += n;
  *read = n;
  return S_OK;
}

void WaveFile::Close() {
  image_ = {};
  open_ = false;
  dataSize_ = 0;
  readPos_ = 0;
}

// ---- SoundBuffer --------------------------------------------------------------

SoundBuffer::~SoundBuffer() = default;

HRESULT SoundBuffer::LoadFromFile(std::shared_ptr<OutputDevice> device, const char* name) {
  if (!device || name == nullptr || name[0] == '\0') return E_INVALIDARG;
  device_ = std::move(device);
  WaveFile reader;
  const HRESULT hr = reader.Open(name);
  if (FAILED(hr)) return hr;
  return Fill(reader);
}

HRESULT SoundBuffer::LoadFromMemory(std::shared_ptr<OutputDevice> device, const void* image,
                                    size_t size) {
  if (!device || image == nullptr || size == 0) return E_INVALIDARG;
  device_ = std::move(device);
  WaveFile reader;
  const HRESULT hr = reader.OpenMemory(image, size);
  if (FAILED(hr)) return hr;
  return Fill(reader);
}

HRESULT SoundBuffer::Fill(WaveFile& reader) {
  const uint32_t n = reader.GetSize();
  if (n == 0) return E_FAIL;
  std::vector<uint8_t> block(n);
  uint32_t got = 0;
  const HRESULT hr = reader.Read(block.data(), n, &got);
  if (FAILED(hr)) return hr;
  const platform::WaveFormat* format = reader.Format();
  // Tag 1 is PCM, the only encoding accepted.
  if (format == nullptr || format->tag != 1 || got == 0) return E_FAIL;
  auto clip = platform::audio::MakeClip(
      {format->channels, format->bitsPerSample, static_cast<int>(format->samplesPerSec)},
      block.data(), got);
  if (!clip) return E_FAIL;
  buffer_ = Buffer::Create(device_, std::move(clip), with3D_);
  // Create refuses a 3D buffer whose clip does not have exactly one channel.
  if (!buffer_) return sonex::kInvalidParam;
  // A loaded 3D sound stays unspatialised until Play or Resume switches it to Normal.
  if (buffer_->Has3D()) buffer_->SetMode(Mode3D::Disable, Apply::Immediate);
  // The size comes from the finished clip, because Buffer checks seeks against the same number. At
  // 88200 bytes per second, 44100 bytes give a length of 500 ms.
  dataSize_ = buffer_->Bytes();
  // 64-bit products: long sounds would wrap in 32.
  length_ = format->avgBytesPerSec == 0
                ? 0
                : static_cast<uint32_t>(uint64_t{dataSize_} * 1000 / format->avgBytesPerSec);
  frequency_ = buffer_->Frequency();
  return S_OK;
}

// The samples are shared through Duplicate; the 3D position, velocity and distances are not copied
// and start at their defaults. The caller owns the result.
SoundBuffer* SoundBuffer::Clone() {
  if (!buffer_) return nullptr;
  auto duplicate = buffer_->Duplicate();
  if (!duplicate) return nullptr;
  auto* copy = new (std::nothrow) SoundBuffer(with3D_ ? 1 : 0);
  if (copy == nullptr) return nullptr;
  copy->buffer_ = std::move(duplicate);
  copy->device_ = device_;
  if (copy->buffer_->Has3D()) copy->buffer_->SetMode(Mode3D::Disable, Apply::Immediate);
  copy->looped_ = looped_;
  copy->savedCursor_ = savedCursor_;
  copy->length_ = length_;
  copy->dataSize_ = dataSize_;
  copy->frequency_ = frequency_;
  copy->enabled3D_ = enabled3D_;
  return copy;
}

HRESULT SoundBuffer::Play() {
  if (!buffer_) return E_FAIL;
  // Stop rewinds, so a playing sound restarts from the beginning, while a paused one goes on from
  // where it was halted.
  if (IsPlaying() == 1) Stop();
  if (Has3DBuffer()) {
    buffer_->SetMode(Mode3D::Normal, Apply::Immediate);
    // Leaves the settings marked dirty, so the next Commit sends them to the voice again.
    buffer_->SetMode(Mode3D::Normal, Apply::Deferred);
  }
  return buffer_->Play(looped_ != 0);
}

HRESULT SoundBuffer::Resume() {
  if (!buffer_) return E_FAIL;
  if (IsPlaying() == 1) return 1;
  if (Has3DBuffer()) {
    buffer_->SetMode(Mode3D::Normal, Apply::Immediate);
    buffer_->SetMode(Mode3D::Normal, Apply::Deferred);
  }
  buffer_->SetCurrentPosition(savedCursor_);
  return buffer_->Play(looped_ != 0);
}

HRESULT SoundBuffer::PlayAndWait() {
  if (!buffer_) return 0;
  if (IsPlaying() == 1) Stop();
  buffer_->Play(false);
  // The sound ends by itself; the limit only guards against an output that
  // stopped moving, so the caller is never held for ever.
  const double seconds =
      double(length_) / 1000.0 * double(frequency_) / double(buffer_->Frequency());
  // The length is scaled by file rate over current rate: 2000 ms of a 22050 Hz file played at
  // 44100 Hz takes 1.0 s, and with the 5000 ms margin the limit is 6 s.
  const auto limit = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000) + 5000);
  int playing = IsPlaying();
  while (playing == 1 && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    playing = IsPlaying();
  }
  if (playing == 1) buffer_->Stop();
  return 0;
}

HRESULT SoundBuffer::Stop() {
  if (!buffer_) return E_FAIL;
  // The cursor must be read before the rewind below, or Resume would find 0.
  savedCursor_ = buffer_->CurrentPosition();
  buffer_->Stop();
  if (Has3DBuffer()) buffer_->SetMode(Mode3D::Disable, Apply::Immediate);
  return buffer_->SetCurrentPosition(0);
}

// Keeps the cursor where it is and leaves savedCursor_ alone; a following Resume therefore goes to
// the place saved by the last Stop.
void SoundBuffer::Pause() {
  if (!buffer_) return;
  buffer_->Stop();
  if (Has3DBuffer()) buffer_->SetMode(Mode3D::Disable, Apply::Immediate);
}

HRESULT SoundBuffer::Rewind() { return buffer_ ? buffer_->SetCurrentPosition(0) : E_FAIL; }

int SoundBuffer::IsPlaying() { return buffer_ && buffer_->IsPlaying() ? 1 : 0; }

HRESULT SoundBuffer::Enable3D(int enabled) {
  enabled3D_ = enabled;
  if (Has3DBuffer() && IsPlaying() == 1) {
    return buffer_->SetMode(enabled ? Mode3D::Normal : Mode3D::Disable, Apply::Immediate);
  }
  return S_OK;
}

HRESULT SoundBuffer::SetTime(uint32_t milliseconds) {
  if (!buffer_) return E_FAIL;
  const uint64_t at = length_ == 0 ? 0 : uint64_t{milliseconds} * dataSize_ / length_;
  // 500 ms of a 1000 ms, 88200-byte sound is byte 44100. Clamping keeps a huge time beyond the
  // end, where SetCurrentPosition refuses it, instead of letting the cast wrap to a valid offset.
  return buffer_->SetCurrentPosition(static_cast<DWORD>(std::min<uint64_t>(at, 0xFFFFFFFFu)));
}

HRESULT SoundBuffer::SetFrequencyPercent(int32_t percent) {
  if (!buffer_) return E_FAIL;
  return buffer_->SetFrequency(int64_t{percent} * frequency_ / 100);
}

HRESULT SoundBuffer::SetVolumePercent(int32_t percent) {
  if (!buffer_) return E_FAIL;
  // 100 gives 0 and 50 gives -5000, which is -50 dB. Without the check below, 42949673 percent
  // would wrap to -9996 and be accepted.
  const int64_t v = int64_t{percent} * 10000 / 100 - 10000;
  if (v < INT32_MIN || v > INT32_MAX) return sonex::kInvalidParam;
  return buffer_->SetVolume(static_cast<LONG>(v));
}

HRESULT SoundBuffer::SetProgress(uint32_t percent) {
  if (!buffer_) return E_FAIL;
  // 100 percent lands on dataSize_, one past the last byte, and is refused by the buffer.
  const uint64_t at = uint64_t{percent} * dataSize_ / 100;
  return buffer_->SetCurrentPosition(static_cast<DWORD>(std::min<uint64_t>(at, 0xFFFFFFFFu)));
}

uint32_t SoundBuffer::GetProgress() {
  if (!buffer_ || dataSize_ == 0) return 0;
  return static_cast<uint32_t>(uint64_t{buffer_->CurrentPosition()} * 100 / dataSize_);
}

void SoundBuffer::SetDistances(float minimum, float maximum) {
  if (!with3D_ || !Has3DBuffer()) return;
  buffer_->SetMinDistance(minimum, Apply::Deferred);
  buffer_->SetMaxDistance(maximum, Apply::Deferred);
}

void SoundBuffer::SetPosition(const D3DVECTOR& v) {
  if (with3D_ && Has3DBuffer()) buffer_->SetPosition(v, Apply::Deferred);
}

void SoundBuffer::SetVelocity(const D3DVECTOR& v) {
  if (with3D_ && Has3DBuffer()) buffer_->SetVelocity(v, Apply::Deferred);
}

// Reads the wanted value, so a position not yet committed is returned too; without 3D the answer
// is the origin.
HRESULT SoundBuffer::GetPosition(D3DVECTOR* out) {
  if (with3D_ && Has3DBuffer()) {
    *out = buffer_->Position();
    return S_OK;
  }
  *out = {0, 0, 0};
  return S_OK;
}

HRESULT SoundBuffer::GetVelocity(D3DVECTOR* out) {
  if (with3D_ && Has3DBuffer()) {
    *out = buffer_->Velocity();
    return S_OK;
  }
  *out = {0, 0, 0};
  return S_OK;
}

}  // namespace sonex
