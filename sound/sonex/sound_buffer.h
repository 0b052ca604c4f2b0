#pragma once
// Inside Sonex: one loaded sound (a handle of the sound exports) and the
// wave reader that fills it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/wave_reader.h"
#include "sound/sonex/output_device.h"

namespace sonex {

// Reads one wave file or RIFF/WAVE image during one load.
class WaveFile {
 public:
  HRESULT Open(const char* name);  // resolved in the start folder
  HRESULT OpenMemory(const void* block, size_t size);
  uint32_t GetSize() const { return dataSize_; }
  // Copies at most count sample bytes from the read position.
  HRESULT Read(uint8_t* destination, uint32_t count, uint32_t* read);
  const platform::WaveFormat* Format() const { return open_ ? &image_.format : nullptr; }
  void Close();

 private:
  platform::WaveImage image_;
  bool open_ = false;
  uint32_t dataSize_ = 0;
  uint32_t readPos_ = 0;
};

class SoundBuffer {
 public:
  explicit SoundBuffer(int with3D) : with3D_(with3D != 0) {}
  virtual ~SoundBuffer();
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  virtual HRESULT LoadFromMemory(std::shared_ptr<OutputDevice> device, const void* image,
                                 size_t size);
  virtual HRESULT LoadFromFile(std::shared_ptr<OutputDevice> device, const char* name);
  virtual SoundBuffer* Clone();
  virtual void SetLooped(int looped) { looped_ = looped; }
  virtual HRESULT Play();
  virtual HRESULT Resume();
  virtual HRESULT PlayAndWait();
  virtual HRESULT Stop();
  virtual void Pause();
  virtual HRESULT Rewind();
  virtual int IsPlaying();
  virtual HRESULT Enable3D(int enabled);
  virtual uint32_t GetLength() { return length_; }
  virtual HRESULT SetTime(uint32_t milliseconds);
  virtual HRESULT SetFrequencyPercent(int32_t percent);
  virtual HRESULT SetVolumePercent(int32_t percent);
  virtual HRESULT SetProgress(uint32_t percent);
  virtual uint32_t GetProgress();
  virtual void SetDistances(float minimum, float maximum);
  virtual void SetPosition(const D3DVECTOR& v);
  virtual HRESULT GetPosition(D3DVECTOR* out);
  virtual void SetVelocity(const D3DVECTOR& v);
  virtual HRESULT GetVelocity(D3DVECTOR* out);
  virtual int Get3DEnabled() { return enabled3D_; }

  // For the tests: the buffer's volume (hundredths of a decibel) and rate.
  LONG BufferVolume() const { return buffer_ ? buffer_->Volume() : 0; }
  DWORD BufferFrequency() const { return buffer_ ? buffer_->Frequency() : 0; }
  DWORD Cursor() { return buffer_ ? buffer_->CurrentPosition() : 0; }

 private:
  HRESULT Fill(WaveFile& reader);
  bool Has3DBuffer() const { return buffer_ && buffer_->Has3D(); }

  std::unique_ptr<Buffer> buffer_;
  std::shared_ptr<OutputDevice> device_;
  bool with3D_;
  int looped_ = 0;
  int enabled3D_ = 0;
  uint32_t savedCursor_ = 0;
  uint32_t length_ = 0;     // milliseconds
  uint32_t dataSize_ = 0;   // bytes
  uint32_t frequency_ = 0;  // the file's rate, base of percentages
};

}  // namespace sonex
