// CheckBox: an on/off widget made of a frame picture, a check mark drawn
// while checked, and a caption. Clicking the mark toggles it.
#pragma once

#include <memory>

#include "ui/label.h"
#include "ui/sprite.h"

namespace ui {

// The SpriteDesc part is the frame picture (and the box's rect).
class CheckBoxDesc : public SpriteDesc {
 public:
  CheckBoxDesc();

  D3DMATERIAL8 markMaterial;
  int markBlendMode = 0;
  core::FixedString markFile;
  int markAlphaTexture = 0;
  core::FixedString captionFace = "Arial";
  core::FixedString captionText;
  int captionFlags = 5;
  int captionBold = 0;
  int captionSize = 18;
  core::FloatRect markRect;     // relative to the box's top-left corner
  core::FloatRect captionRect;  // relative to the box's top-left corner
  int hasFrame = 0;
  int checked = 0;
};

class CheckBox : public Control {
 public:
  CheckBox() = default;
  ~CheckBox() override;

  // desc must be a CheckBoxDesc; false without a device or when a part fails.
  int Create(const ControlDesc& desc) override;
  // Frame, the mark when checked, caption; the OnRender result.
  int Render(int keepTransforms) override;
  // Toggles on a press on the mark (not on a double click).
  int HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                  const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
                  int* y, int* wheel, MouseCursor* cursor) override;
  void Move(float dx, float dy) override;
  void SetPos(float x, float y) override;
  void SetRect(const core::FloatRect& r) override;
  void SetAlpha(float alpha) override;
  void Release() override;

  core::FloatRect markRect;     // relative
  core::FloatRect captionRect;  // relative
  std::unique_ptr<Sprite> frame;
  std::unique_ptr<Sprite> mark;
  std::unique_ptr<Label> caption;
  int checked = 0;  // owners read and set it directly
};

}  // namespace ui
