// Button: a Label with a normal and a hover picture behind its caption,
// clicked with the left button or, once armed and highlighted, with Enter.
// ImageButton adds an icon placed beside, above or below the caption.
#pragma once

#include "ui/label.h"
#include "ui/sprite.h"

namespace ui {

// Creation record of a Button.
class ButtonDesc : public LabelDesc {
 public:
  ButtonDesc();
  ~ButtonDesc() override;

  int captionFills = 1;          // 1: caption in the whole rect; 0: in captionRect
  core::FloatRect captionRect;   // relative to the button's top-left corner
  int hasNormalPicture = 0;
  int hasHoverPicture = 0;
  D3DMATERIAL8 normalMaterial;
  int normalBlendMode = 0;
  core::FixedString normalFile;  // "data\textures\interface\..."
  int normalAlphaTexture = 0;
  D3DMATERIAL8 hoverMaterial;
  int hoverBlendMode = 0;
  core::FixedString hoverFile;
  int hoverAlphaTexture = 0;
};

// The enabled flag of Control is the hover state: set while the pointer is
// over the button (or by Enter), cleared by every HandleMouse and Render.
// So the caption is in colourHighlight when highlighted, colourEnabled while
// hovered and colourDisabled otherwise.
class Button : public Label {
 public:
  Button() = default;
  ~Button() override;

  // desc must be a ButtonDesc (or derived). 0 without a device, when the
  // font cannot be set up or a picture cannot be created.
  int Create(const ControlDesc& desc) override;
  // Picture, then caption; the OnRender result (0 when none).
  int Render(int keepTransforms) override;
  // The whole rect, or captionRect placed on it.
  core::FloatRect CaptionRect() const override;
  // Hover, click (highlights and arms), release, hold, double click. A press
  // outside disarms. The position is not changed.
  int HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                  const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
                  int* y, int* wheel, MouseCursor* cursor) override;
  // While armed and highlighted, Enter (28) or keypad Enter (156) in the
  // pressed list fires OnClick(button, 0, 0) once.
  void HandleKey(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                 const uint8_t* released, int length) override;
  void Move(float dx, float dy) override;
  void SetPos(float x, float y) override;
  void SetRect(const core::FloatRect& r) override;
  void SetAlpha(float alpha) override;
  void Release() override;

  int captionFills = 1;
  core::FloatRect captionRect;
  int armed = 0;
  Sprite* normalPicture = nullptr;  // owned
  Sprite* hoverPicture = nullptr;   // owned

 protected:
  void DeletePictures();
  // The Enter rule; true when it fired.
  bool HandleEnter(const uint8_t* pressed, int length);
};

// Creation record of an ImageButton. Create writes the caption layout it
// computed back into the record (captionFills 0 and captionRect), where
// owners that build several buttons from one record rely on finding it.
class ImageButtonDesc : public ButtonDesc {
 public:
  ImageButtonDesc();
  ~ImageButtonDesc() override;

  bool hasIcon = false;
  float margins[6] = {0.2f, 0.1f, 0.3f, 0.3f, 0.1f, 0.1f};
  int placement = 0;          // 0 icon left, 1 right, 2 above, 3 below
  SpriteDesc iconDesc;        // alphaTexture 1; Create fills device, rect and file
  core::FixedString hoverIconFile;
  core::FixedString normalIconFile;
  bool swapIcon = false;      // hover icon while hovered or focused
};

class ImageButton : public Button {
 public:
  ImageButton() = default;
  ~ImageButton() override;

  // desc must be an ImageButtonDesc; see ImageButtonDesc about the writes.
  int Create(const ControlDesc& desc) override;
  int Render(int keepTransforms) override;
  // Highlighted and armed exactly while the pointer is over it.
  int HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                  const uint8_t* released, const uint8_t* doubleClicked, int listLength, int* x,
                  int* y, int* wheel, MouseCursor* cursor) override;
  void HandleKey(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                 const uint8_t* released, int length) override;
  void Move(float dx, float dy) override;
  void SetPos(float x, float y) override;
  void SetRect(const core::FloatRect& r) override;
  void SetAlpha(float alpha) override;
  void Release() override;
  // Copies placement, text flags, margins, both icon files and swapIcon.
  virtual void ApplyIconDesc(const ImageButtonDesc& desc);

  // Icon and caption rectangles for a button of w x h, relative to its
  // top-left corner. An unknown placement gives empty rectangles.
  static void LayOut(float w, float h, const float margins[6], int placement,
                     core::FloatRect* icon, core::FloatRect* caption);

  float margins[6] = {};
  int placement = 0;
  core::FixedString hoverIconFile;
  core::FixedString normalIconFile;
  bool swapIcon = false;
  bool hasIcon = false;
  Sprite* icon = nullptr;  // owned

 private:
  // Shows the hover or the normal icon; both pictures stay loaded so that
  // switching every frame reads no file.
  void ShowIcon(bool hover);

  SpriteTexture normalIconTexture_;
  SpriteTexture hoverIconTexture_;
  int showingHover_ = -1;
};

}  // namespace ui
