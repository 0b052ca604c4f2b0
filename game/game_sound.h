#pragma once
// The three sounds of play: a ball into a pocket, a ball on a cushion, two
// balls together. The session drains the ball physics' events into it after
// each step; GameSound plays them while the sound switch is on.

#include <cstdint>

#include "physics/physics.h"
#include "sound/qvsound/sound_object.h"

namespace game {

class GameSound : public PhysicsEvents {
 public:
  GameSound() = default;
  GameSound(const GameSound&) = delete;
  GameSound& operator=(const GameSound&) = delete;
  ~GameSound() override { ReleaseSounds(); }
  // Makes and loads the pocket, cushion and ball sounds; 1, or 0 when one
  // cannot be opened or loaded. Throws the sound library's texts when an
  // object cannot be made at all.
  int Init(HWND window);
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
  ISoundObject* clips_[3] = {};
  int played_[3] = {};
  float sinceBort_ = 0.0f;
};

// Replaces TheGameSound with a new one; 1 when its Init succeeded.
int InitGameSound();

}  // namespace game
