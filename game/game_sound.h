#pragma once
// The three sounds of play: a ball into a pocket, a ball on a cushion, two
// balls together. The ball physics reports them through PhysicsEvents
// after each step; GameSound plays them while the sound switch is on.

#include <cstdint>

#include "game/physics/physics.h"

namespace game {

// One loaded sound as the session uses it.
class SoundClip {
 public:
  virtual ~SoundClip() = default;
  virtual void SetVolume(int32_t hundredthsOfDecibel) = 0;
  virtual void Play() = 0;
};
// Makes a clip from a wave file named as the game names it ("data\...");
// null when it cannot. Until one is set no sound plays (every call succeeds).
using SoundClipMaker = SoundClip* (*)(const char* path);
void SetSoundClipMaker(SoundClipMaker maker);

class GameSound : public PhysicsEvents {
 public:
  GameSound() = default;
  GameSound(const GameSound&) = delete;
  GameSound& operator=(const GameSound&) = delete;
  ~GameSound() override { ReleaseSounds(); }
  // Loads the pocket, cushion and ball sounds; 1, or 0 when a clip maker is
  // set and a file cannot be loaded.
  int Init();
  void PlayShar(int32_t volume) override;
  void PlayLusa(int32_t volume) override;
  // At most one cushion knock per 0.1 s; every call restarts the count.
  void PlayBort(int32_t volume) override;
  // Adds frame time to the seconds since the last cushion sound (at most 1).
  void AddBortTime(float seconds);
  void ReleaseSounds();
  float SinceBort() const { return sinceBort_; }
  // How many sounds each call actually played (pocket, cushion, ball).
  int Played(int which) const { return which >= 0 && which < 3 ? played_[which] : 0; }

 private:
  void Play(int which, int32_t volume);
  SoundClip* clips_[3] = {};
  int played_[3] = {};
  float sinceBort_ = 0.0f;
};

// Replaces TheGameSound with a new one; 1 when its Init succeeded.
int InitGameSound();

}  // namespace game
