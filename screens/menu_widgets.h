// What the menu screens share: the device, picture names, scaled rects,
// widgets made from menu.xml keys, and the slide of a panel with buttons
// that come in from the right edge.
#pragma once

#include <vector>

#include "core/value_types.h"
#include "platform/d3d8/d3d8.h"

namespace ui {
class BaseMenu;
class Button;
class ButtonDesc;
class CheckBoxDesc;
class Control;
class ControlDesc;
class EditBoxDesc;
class ListBoxDesc;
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

// A sprite of the picture over rect ("" for none: it shows a shared texture);
// null (nothing left) when it cannot be made.
ui::Sprite* MakeSprite(const char* picture, const core::FloatRect& rect, int alphaTexture,
                       int blendMode = 0);
// A button from the record; null when Create fails.
ui::Button* MakeButton(const ui::ButtonDesc& desc);
// The record of a focusable menu button: bold, "but001.tga" blended by its
// alpha, hint on; face, size and colours from propertyKey (enabledKey gives
// ColorEnable when it is not propertyKey); caption and hint filled later.
void FillMenuButton(ui::ButtonDesc* desc, const char* propertyKey, const char* enabledKey);
// Colours of a button lit by the keyboard focus alone: ColorEnable of
// propertyKey while highlighted, its ColorDisable otherwise, hovered or not.
void FillFocusLitColours(ui::ButtonDesc* desc, const char* propertyKey);
// Caption and hint of a button key into the record.
void FillCaptionAndHint(ui::ButtonDesc* desc, const char* key);
// A caption plate: picture, caption, face, size and Color of key; no input.
ui::Button* MakePlate(const char* key, const char* picture, const core::FloatRect& rect,
                      ui::ButtonDesc* desc);

// A widget of type W from the record; null (nothing left) when Create fails.
template <class W>
W* MakeWidget(const ui::ControlDesc& desc) {
  auto* widget = new W();
  if (!widget->Create(desc)) {
    delete widget;
    return nullptr;
  }
  return widget;
}

// One of the two buttons at a menu's right edge: the button key for its
// caption and hint, its design rect and its handlers.
struct SideButton {
  const char* key;
  core::FloatRect rect;
  void (*onClick)(ui::Control*, float, float);
  void (*onHover)(ui::Control*, float, float);
};
// Both side buttons from one record (see FillMenuButton); false when one
// cannot be made, the second then not tried.
bool MakeSideButtons(const char* propertyKey, const char* enabledKey, const SideButton& first,
                     const SideButton& second, ui::Button** firstButton,
                     ui::Button** secondButton);

// The frame of a menu check box: "chbb001.tga" with the mark "chbc001.tga",
// both blended by their alpha, hint on; rect, mark rect and hint left to fill.
void FillMenuCheckBox(ui::CheckBoxDesc* desc);
// The frame of a menu edit box: bold, "ebox001.tga" blended by its alpha,
// hint on; rects and texts left to fill.
void FillMenuEditBox(ui::EditBoxDesc* desc);
// Hint, face, size and the editing and idle colours of an edit box from key.
void FillEditBoxTexts(ui::EditBoxDesc* desc, const char* key);

// Where the parts of a menu list box sit: the box in design units, the rest
// relative to it.
struct MenuListLayout {
  core::FloatRect rect, text, row, scroll, thumb, track, decrease, increase;
};
// A menu list box: "lb001.tga", the row picture "sel001.tga", a scroll bar
// with both arrows, face, size and Color of propertyKey, text indented by
// indent design units.
void FillMenuList(ui::ListBoxDesc* desc, const MenuListLayout& layout, const char* propertyKey,
                  float indent);

// The pointer over one of a menu's two buttons: the move sound when it newly
// lights, and the menu's focus to index. A pointer that has not moved since
// the last call with the same memory disables the widget for this frame.
void HoverMenuButton(ui::Control* widget, float x, float y, float* lastX, float* lastY,
                     ui::BaseMenu* menu, int index);
// Starts the backward slide from the screen from to the screen menu; false
// (nothing changed) when that screen does not exist.
bool SlideBackTo(int menu, ui::BaseMenu* from);
// The two buttons of a menu lit by focus (first at 0, second at 1); armed
// too when arm.
void LightMenuButtons(ui::Button* first, ui::Button* second, bool arm, int focusIndex);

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
  // Nonzero while the panel is on its way; 0 on arrival, on reaching the
  // top start point when leaving forward, and always when leaving backward.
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

// Deletes a screen's widget or window and forgets it, so a second release
// finds nothing to free.
template <class T>
void Delete(T*& p) {
  delete p;
  p = nullptr;
}

}  // namespace screens
