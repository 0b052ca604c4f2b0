// Shot-power indicator: a frame in the top-left corner of the screen with a
// cue picture in it that slides left as the power grows. The game makes one
// per game, sets the power every frame of aiming and draws it while aiming.
#pragma once

#include <memory>

#include "platform/d3d8/d3d8.h"

namespace ui {

class Sprite;

class PowerIndicator {
 public:
  // Design-unit layout (1024 x 768).
  static constexpr float kCueLeft = 0.0f;
  static constexpr float kCueRight = 385.0f;
  // At full power the cue has moved left by this share of its width.
  static constexpr float kTravel = 0.95f;

  PowerIndicator();
  PowerIndicator(const PowerIndicator&) = delete;
  PowerIndicator& operator=(const PowerIndicator&) = delete;

  // On the program's device at the program's scale. 1 when frame and cue
  // exist; 0 otherwise (what was made stays until Release).
  virtual int Create();
  virtual void Render();
  virtual void Release();
  virtual ~PowerIndicator();

  // The same on a given device and scale (design units to pixels).
  int Create(IDirect3DDevice8* device, float scaleX, float scaleY);
  // Power 0..1 (clamped) places the cue.
  void SetPower(float power);

  std::unique_ptr<Sprite> frame;
  std::unique_ptr<Sprite> cue;

 private:
  float scaleX_ = 1.0f;
};

}  // namespace ui
