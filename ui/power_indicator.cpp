/*
 * Draws a gauge from two sprites, a fixed frame and a cue that SetPower slides left as power
 * grows. Create must come first, as it makes the sprites and stores the horizontal scale SetPower
 * needs.
 */
#include "ui/power_indicator.h"

#include "core/globals.h"
#include "outside/lumetra/lumetra.h"
#include "ui/sprite.h"

namespace ui {

PowerIndicator::PowerIndicator() = default;
PowerIndicator::~PowerIndicator() { Release(); }

int PowerIndicator::Create() {
  IDirect3DDevice8* device =
      core::Direct3DUnit != nullptr ? core::Direct3DUnit->GetDevice() : nullptr;
  return Create(device, core::ScaleX, core::ScaleY);
}

int PowerIndicator::Create(IDirect3DDevice8* device, float scaleX, float scaleY) {
  Release();
  scaleX_ = scaleX;
  auto make = [&](const char* file, const core::FloatRect& design) {
    SpriteDesc d;
    d.device = device;
    d.textureFile = core::FixedString("data\\textures\\interface\\").ConcatText(file);
    d.rect = design.Scale(scaleX, scaleY);
    d.alphaTexture = 1;
    d.blendMode = 0;
    d.visible = 1;
    auto sprite = std::make_unique<Sprite>();
    const int ok = sprite->Create(d);
    return std::make_pair(std::move(sprite), ok);
  };
  auto [f, frameOk] = make("indik001.tga", core::FloatRect(0, 0, 400, 64));
  frame = std::move(f);
  // A failed frame ends here with no cue, so SetPower does nothing; Render still draws the frame
  // sprite it has.
  if (!frameOk) return 0;
  auto [c, cueOk] = make("kiy001.tga", core::FloatRect(kCueLeft, 15, kCueRight, 44));
  cue = std::move(c);
  return cueOk ? 1 : 0;
}

void PowerIndicator::Render() {
  if (frame) frame->Render(1);
  if (cue) cue->Render(1);
}

void PowerIndicator::Release() {
  frame.reset();
  cue.reset();
}

void PowerIndicator::SetPower(float power) {
  if (!cue) return;
  // NaN counts as no power.
  if (!(power >= 0.0f)) power = 0.0f;
  if (power > 1.0f) power = 1.0f;
  // Computed from the resting position, not the current one, so repeated calls do not add up: 0.5
  // always gives half the full shift, and 0 brings the cue back.
  const float shift = power * (kCueRight - kCueLeft) * kTravel * scaleX_;
  core::FloatRect r;
  cue->GetRect(&r);
  cue->SetRect(
      core::FloatRect(scaleX_ * kCueLeft - shift, r.top, scaleX_ * kCueRight - shift, r.bottom));
}

}  // namespace ui
