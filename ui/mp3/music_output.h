#pragma once
// What the MP3 player needs of the MP3 engine: the nine MP3 functions of
// libSonex.so, behind an interface so the playback steps run in a test with a
// fake engine.

#include <memory>
#include <string>

namespace ui {

class MusicOutput {
 public:
  virtual ~MusicOutput() = default;
  virtual void Initialize() = 0;
  virtual void Shutdown() = 0;
  // Null for a file that cannot be played; the other calls accept null.
  virtual void* Load(const std::string& path) = 0;
  virtual void Delete(void* stream) = 0;
  virtual void SetVolume(void* stream, int volume) = 0;  // 0..10000
  virtual void Play(void* stream) = 0;
  virtual void Pause(void* stream) = 0;
  virtual void Stop(void* stream) = 0;
  virtual int IsPlaying(void* stream) = 0;
};

// The engine of libSonex.so.
std::unique_ptr<MusicOutput> MakeSonexOutput();

}  // namespace ui
