// What the menu screens share: the device, picture names, scaled rects,
// widgets made from menu.xml keys, and the slide of a panel with buttons
// that come in from the right edge.
#pragma once

#include <vector>

#include "core/value_types.h"
#include "platform/d3d8/d3d8.h"

namespace ui {
class Button;
class ButtonDesc;
class Control;
class Sprite;
}  // namespace ui

namespace screens {

// The device of the Direct3D interface, or null.
IDirect3DDevice8* MenuDevice();
// "data\textures\interface\" + name.
core::FixedString InterfacePicture(const char* name);
// A design-unit rect (1024 x 768) in screen pixels.
core::FloatRect Scaled(float left, float top, float right, float bottom);
core::FloatRect Scaled(const core::FloatRect& design);

// A sprite of the picture over rect; null (nothing left) when it cannot be made.
ui::Sprite* MakeSprite(const char* picture, const core::FloatRect& rect, int alphaTexture,
                       int blendMode = 0);
// A button from the record; null when Create fails.
ui::Button* MakeButton(const ui::ButtonDesc& desc);
// The record of a focusable menu button: bold, "but001.tga" blended by its
// alpha, hint on; face, size and colours from propertyKey (enabledKey gives
// ColorEnable when it is not propertyKey); caption and hint filled later.
void FillMenuButton(ui::ButtonDesc* desc, const char* propertyKey, const char* enabledKey);
// Caption and hint of a button key into the record.
void FillCaptionAndHint(ui::ButtonDesc* desc, const char* key);
// A caption plate: picture, caption, face, size and Color of key; no input.
ui::Button* MakePlate(const char* key, const char* picture, const core::FloatRect& rect,
                      ui::ButtonDesc* desc);

// The slide of a screen: a group (the panel first, then what sits on it)
// moves vertically 500 pixels per time unit; the buttons come in from the
// right edge after half the panel's way and leave to the right, each after
// its rank of delay units.
class MenuSlide {
 public:
  // Home positions are the widgets' rects now; call after building them.
  // homeLeft is the buttons' home left edge.
  void Setup(std::vector<ui::Control*> group, std::vector<ui::Control*> buttons,
             std::vector<int> ranks, float homeLeft);
  void Clear();
  // Group to start at y (its panel's top), buttons just off the right edge.
  void PrepareEnter(float startTop);
  // One step; direction 1, -1 enter, 2, -2 leave. slideTime accumulates dt.
  // Nonzero while the panel is on its way in; 0 on arrival and when leaving.
  int Animate(int direction, float dt, float* slideTime);
  float HalfTimeForward() const { return hf_; }

 private:
  std::vector<ui::Control*> group_;
  std::vector<ui::Control*> buttons_;
  std::vector<int> ranks_;
  std::vector<core::FloatRect> groupHome_;
  std::vector<core::FloatRect> buttonHome_;
  float top_ = 0, left_ = 0, width_ = 0;
  float hf_ = 1, hb_ = 1, vf_ = 0, vb_ = 0, df_ = 0, db_ = 0;
};

// Up (200) and Down (208) in the pressed, then the repeated list move the
// focus over count buttons with wrap, each with the move sound.
void MoveFocusByKeys(const uint8_t* pressed, const uint8_t* repeated, int length, int count,
                     int* focusIndex);

// A hover handler's test: true, and the position kept, when the pointer has
// moved since the last call with the same memory.
bool PointerMoved(float x, float y, float* lastX, float* lastY);

}  // namespace screens
