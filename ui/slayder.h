// Slayder: a slider holding a float value in [minimum, maximum], shown by a
// thumb along a track, changed by dragging the thumb, by two optional arrow
// buttons, by the wheel and, while it holds the keyboard, by the arrow keys.
// Also the scroll bar of the list box and the text area (value = first row).
#pragma once

#include <memory>

#include "ui/button.h"
#include "ui/sprite.h"

namespace ui {

// The SpriteDesc part is the background picture and the slider's rect.
class SlayderDesc : public SpriteDesc {
 public:
  SlayderDesc();

  core::FloatRect thumbRect;  // relative to the slider's top-left corner
  core::FloatRect trackRect;  // relative: the line the thumb's centre runs along
  D3DMATERIAL8 thumbMaterial;
  int thumbBlendMode = 0;
  core::FixedString thumbFile;
  int thumbAlphaTexture = 0;
  int hasBackground = 0;
  float value = 0.0f;
  float maximum = 0.0f;
  float minimum = 0.0f;
  int horizontal = 0;
  ButtonDesc decreaseArrow;  // rect relative to the slider
  ButtonDesc increaseArrow;  // rect relative to the slider
  int hasDecreaseArrow = 0;
  int hasIncreaseArrow = 0;
};

class Slayder : public Control {
 public:
  Slayder() = default;
  ~Slayder() override;

  // desc must be a SlayderDesc; false without a device or when a part fails.
  int Create(const ControlDesc& desc) override;
  int Render(int keepTransforms) override;
  // Drags, arrow clicks and the wheel. While dragging the pointer is put
  // back on the grabbed point of the thumb, so the drag survives leaving
  // the slider. OnHover doubles as the value-changed notice.
  int HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                  const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
                  int* y, int* wheel, MouseCursor* cursor) override;
  // Home, End and the two arrow keys of its direction, while it has focus.
  void HandleKey(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                 const uint8_t* released, int length) override;
  void Move(float dx, float dy) override;
  void SetPos(float x, float y) override;
  // Scales the parts by the change of size (the step stays).
  void SetRect(const core::FloatRect& r) override;
  void SetAlpha(float alpha) override;
  void Release() override;
  virtual void SetRange(float minimum, float maximum);

  // Clamps v into the range and places the thumb.
  void SetValue(float v);

  core::FloatRect thumbRect;  // screen pixels
  core::FloatRect trackRect;  // screen pixels
  core::FloatRect decreaseRect;        // relative
  core::FloatRect increaseRect;        // relative
  core::FloatRect relativeThumbRect;   // relative
  core::FloatRect relativeTrackRect;   // relative
  float maximum = 0.0f;
  float minimum = 0.0f;
  float anchorX = 0.0f, anchorY = 0.0f;
  float lastWheel = 0.0f;
  float grabX = 0.0f, grabY = 0.0f;
  float remainderX = 0.0f, remainderY = 0.0f;
  int horizontal = 0;
  int dragging = 0;
  float step = 0.0f;   // value per pixel
  float value = 0.0f;  // owners read it directly
  std::unique_ptr<Sprite> background;
  std::unique_ptr<Sprite> thumb;
  std::unique_ptr<Button> decrease;
  std::unique_ptr<Button> increase;
  bool keyboardFocus = false;

 private:
  void ComputeStep();
};

}  // namespace ui
