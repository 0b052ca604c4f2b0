/*
 * Loads three wave files into sound objects and plays them on request, handing the volume on as
 * given. The public play calls reach Play only while core::SoundOn is set. PlayBort also needs 0.1
 * s gathered through AddBortTime since the call before it.
 */
#include "game/game_sound.h"

#include "core/globals.h"
#include "game/session_state.h"
#include "sound/qvsound/make_sound.h"

namespace game {

namespace {

const char* const kSoundFiles[3] = {"data\\sound\\game\\Lusa.wav", "data\\sound\\game\\Bort.wav",
                                    "data\\sound\\game\\Shar.wav"};
enum { kPocket = 0, kCushion = 1, kBall = 2 };

}  // namespace

int GameSound::Init(HWND window) {
  ReleaseSounds();
  for (int i = 0; i < 3; ++i) {
    if (!sound::MakeSoundObject(clips_[i], kSoundFiles[i], window)) return 0;
  }
  sinceBort_ = 0.0f;
  return 1;
}

void GameSound::Play(int which, int32_t volume) {
  ++played_[which];
  if (clips_[which] == nullptr) return;
  clips_[which]->SetVolume(volume);
  clips_[which]->Play();
}

void GameSound::PlayShar(int32_t volume) {
  if (core::SoundOn) Play(kBall, volume);
}

void GameSound::PlayLusa(int32_t volume) {
  if (core::SoundOn) Play(kPocket, volume);
}

void GameSound::PlayBort(int32_t volume) {
  if (!core::SoundOn) return;
  const float since = sinceBort_;
  // Restarted even when the knock is dropped: calls 0.06 s apart stay silent until a gap of 0.1 s
  // opens.
  sinceBort_ = 0.0f;
  if (since >= 0.1f) Play(kCushion, volume);
}

void GameSound::AddBortTime(float seconds) {
  // Written as a negation so that NaN is turned away along with zero and negative times.
  if (!(seconds > 0.0f)) return;
  sinceBort_ += seconds;
  if (sinceBort_ > 1.0f) sinceBort_ = 1.0f;
}

void GameSound::ReleaseSounds() {
  for (ISoundObject*& clip : clips_) sound::ReleaseSoundObject(clip);
}

int InitGameSound() {
  if (TheGameSound != nullptr) TheGameSound->ReleaseSounds();
  delete TheGameSound;
  TheGameSound = new GameSound();
  return TheGameSound->Init(core::MainWindow);
}

}  // namespace game
