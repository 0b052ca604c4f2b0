/*
 * Forwards each MusicOutput call to the matching Sonex function, keeping no state of its own, so
 * several objects would drive the same engine.
 */
#include "ui/mp3/music_output.h"

#include "sound/sonex/sonex.h"

namespace ui {

namespace {

// The cast is unchecked: a handle must be null or come from Load of this same class, not from
// another MusicOutput such as a test's fake.
wexlor::Mp3Stream* AsStream(void* stream) { return static_cast<wexlor::Mp3Stream*>(stream); }

class SonexOutput final : public MusicOutput {
 public:
  void Initialize() override { Sonex_InitializeMP3(); }
  void Shutdown() override { Sonex_ShutdownMP3(); }
  void* Load(const std::string& path) override { return Sonex_LoadMP3FromFile(path.c_str()); }
  void Delete(void* stream) override { Sonex_DeleteMP3(AsStream(stream)); }
  void SetVolume(void* stream, int volume) override {
    Sonex_SetVolumeMP3(AsStream(stream), volume);
  }
  void Play(void* stream) override { Sonex_PlayMP3(AsStream(stream)); }
  void Pause(void* stream) override { Sonex_PauseMP3(AsStream(stream)); }
  void Stop(void* stream) override { Sonex_StopMP3(AsStream(stream)); }
  int IsPlaying(void* stream) override { return Sonex_IsPlayingMP3(AsStream(stream)); }
};

}  // namespace

std::unique_ptr<MusicOutput> MakeSonexOutput() { return std::make_unique<SonexOutput>(); }

}  // namespace ui
