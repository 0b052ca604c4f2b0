/*
 * Builds menu widgets from shared settings and moves them through a screen's entry and exit. The
 * Fill functions write parts of a descriptor, the caller adds the rest, and the Make functions
 * create the widget from it; later calls overwrite earlier fields, so their order matters.
 * MenuSlide records home positions in Setup, puts the widgets at their start in PrepareEnter and
 * advances them in Animate, with the elapsed time kept by the caller. It does not own the widgets.
 * The remaining helpers keep focus, highlight and pointer position in step.
 */
#include "screens/menu_widgets.h"

#include <string>
#include <utility>

#include "core/globals.h"
#include "core/settings_tree.h"
#include "outside/lumetra/lumetra.h"
#include "screens/interface_manager.h"
#include "ui/base_menu.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/sprite.h"

namespace screens {

IDirect3DDevice8* MenuDevice() {
  return core::Direct3DUnit != nullptr ? core::Direct3DUnit->GetDevice() : nullptr;
}

core::FixedString InterfacePicture(const char* name) {
  return core::FixedString("data\\textures\\interface\\").ConcatText(name);
}

core::FloatRect Scaled(float left, float top, float right, float bottom) {
  return core::FloatRect(left, top, right, bottom).Scale(core::ScaleX, core::ScaleY);
}

core::FloatRect Scaled(const core::FloatRect& design) {
  return design.Scale(core::ScaleX, core::ScaleY);
}

ui::Sprite* MakeSprite(const char* picture, const core::FloatRect& rect, int alphaTexture,
                       int blendMode) {
  ui::SpriteDesc desc;
  desc.device = MenuDevice();
  // An empty name must stay empty, or the folder path alone would be passed as the texture file.
  // The name itself must not be null.
  desc.textureFile = picture[0] != '\0' ? InterfacePicture(picture) : core::FixedString("");
  desc.rect = rect;
  desc.visible = 1;
  desc.alphaTexture = alphaTexture;
  desc.blendMode = blendMode;
  return MakeWidget<ui::Sprite>(desc);
}

ui::Button* MakeButton(const ui::ButtonDesc& desc) { return MakeWidget<ui::Button>(desc); }

void FillMenuButton(ui::ButtonDesc* desc, const char* propertyKey, const char* enabledKey) {
  desc->device = MenuDevice();
  desc->visible = 1;
  desc->bold = 1;
  desc->hasNormalPicture = 1;
  desc->normalFile = InterfacePicture("but001.tga");
  desc->normalAlphaTexture = 1;
  desc->hasHint = 1;
  core::GetMenuString(propertyKey, "FontName", &desc->face);
  core::GetMenuInt(propertyKey, "FontSize", &desc->size);
  // Only the enabled and disabled colours are set here; colourHighlight keeps what the record held
  // unless FillFocusLitColours follows.
  core::GetMenuColour(enabledKey, "ColorEnable", &desc->colourEnabled);
  core::GetMenuColour(propertyKey, "ColorDisable", &desc->colourDisabled);
}

void FillFocusLitColours(ui::ButtonDesc* desc, const char* propertyKey) {
  core::GetMenuColour(propertyKey, "ColorEnable", &desc->colourHighlight);
  // colourEnabled takes the ColorDisable value on purpose: an enabled button without focus then
  // looks the same as a disabled one.
  core::GetMenuColour(propertyKey, "ColorDisable", &desc->colourEnabled);
  core::GetMenuColour(propertyKey, "ColorDisable", &desc->colourDisabled);
}

void FillCaptionAndHint(ui::ButtonDesc* desc, const char* key) {
  core::GetMenuString(key, "Caption", &desc->caption);
  core::GetMenuString(key, "HintText", &desc->hint);
}

ui::Button* MakePlate(const char* key, const char* picture, const core::FloatRect& rect,
                      ui::ButtonDesc* desc) {
  desc->device = MenuDevice();
  desc->visible = 1;
  desc->bold = 1;
  desc->hasNormalPicture = 1;
  desc->normalFile = InterfacePicture(picture);
  desc->normalAlphaTexture = 1;
  // The rect is taken as it is, so the caller passes screen pixels, already scaled.
  desc->rect = rect;
  core::GetMenuString(key, "Caption", &desc->caption);
  core::GetMenuString(key, "FontName", &desc->face);
  core::GetMenuInt(key, "FontSize", &desc->size);
  uint32_t colour = desc->colourEnabled;
  core::GetMenuColour(key, "Color", &colour);
  // One colour for all three states keeps the plate's text the same whatever its state. The
  // caller's record is changed and carries these values into its next use.
  desc->colourEnabled = desc->colourDisabled = desc->colourHighlight = colour;
  return MakeButton(*desc);
}

bool MakeSideButtons(const char* propertyKey, const char* enabledKey, const SideButton& first,
                     const SideButton& second, ui::Button** firstButton,
                     ui::Button** secondButton) {
  ui::ButtonDesc desc;
  FillMenuButton(&desc, propertyKey, enabledKey);
  // Both buttons share one record, so every field that differs between them is set again on each
  // pass.
  for (auto [side, out] : {std::pair{&first, firstButton}, std::pair{&second, secondButton}}) {
    FillCaptionAndHint(&desc, side->key);
    desc.rect = Scaled(side->rect);
    desc.callbacks.onClick = side->onClick;
    desc.callbacks.onHover = side->onHover;
    // The result is stored before the test: on failure the caller's pointer is null, and a first
    // button already made remains the caller's to delete.
    if ((*out = MakeButton(desc)) == nullptr) return false;
  }
  return true;
}

void FillMenuCheckBox(ui::CheckBoxDesc* desc) {
  desc->device = MenuDevice();
  desc->visible = 1;
  desc->hasFrame = 1;
  desc->textureFile = InterfacePicture("chbb001.tga");
  desc->alphaTexture = 1;
  desc->markFile = InterfacePicture("chbc001.tga");
  desc->markAlphaTexture = 1;
  desc->hasHint = 1;
}

void FillMenuEditBox(ui::EditBoxDesc* desc) {
  desc->device = MenuDevice();
  desc->visible = 1;
  desc->hasBackground = 1;
  desc->textureFile = InterfacePicture("ebox001.tga");
  desc->alphaTexture = 1;
  desc->bold = 1;
  desc->hasHint = 1;
}

void FillEditBoxTexts(ui::EditBoxDesc* desc, const char* key) {
  core::GetMenuString(key, "HintText", &desc->hint);
  core::GetMenuString(key, "FontName", &desc->face);
  core::GetMenuInt(key, "FontSize", &desc->size);
  core::GetMenuColour(key, "ColorEnable", &desc->editingColour);
  core::GetMenuColour(key, "ColorDisable", &desc->idleColour);
}

void FillMenuList(ui::ListBoxDesc* desc, const MenuListLayout& layout, const char* propertyKey,
                  float indent) {
  desc->device = MenuDevice();
  desc->visible = 1;
  desc->rect = Scaled(layout.rect);
  desc->hasBackground = 1;
  desc->textureFile = InterfacePicture("lb001.tga");
  desc->alphaTexture = 1;
  // Relative parts are scaled but not shifted by the box's corner, so layout values must stay
  // relative to the box.
  desc->textArea = Scaled(layout.text);
  desc->hasSelectionPicture = 1;
  desc->selectionFile = InterfacePicture("sel001.tga");
  desc->selectionAlphaTexture = 1;
  desc->selectionRect = Scaled(layout.row);
  desc->hasScrollBar = 1;
  desc->scrollBar.device = MenuDevice();
  desc->scrollBar.visible = 1;
  desc->scrollBar.rect = Scaled(layout.scroll);
  desc->scrollBar.thumbFile = InterfacePicture("slay001.tga");
  desc->scrollBar.thumbAlphaTexture = 1;
  desc->scrollBar.thumbRect = Scaled(layout.thumb);
  desc->scrollBar.trackRect = Scaled(layout.track);
  desc->scrollBar.hasDecreaseArrow = 1;
  desc->scrollBar.hasIncreaseArrow = 1;
  desc->scrollBar.decreaseArrow.rect = Scaled(layout.decrease);
  desc->scrollBar.increaseArrow.rect = Scaled(layout.increase);
  // The cast drops the fraction: an indent of 10 at a ScaleX of 1.25 gives 12.5 and is stored as
  // 12.
  desc->textIndent = static_cast<int>(indent * core::ScaleX);
  desc->font.device = MenuDevice();
  core::GetMenuString(propertyKey, "FontName", &desc->font.face);
  core::GetMenuInt(propertyKey, "FontSize", &desc->font.size);
  core::GetMenuColour(propertyKey, "Color", &desc->textColour);
}

void HoverMenuButton(ui::Control* widget, float x, float y, float* lastX, float* lastY,
                     ui::BaseMenu* menu, int index) {
  if (!PointerMoved(x, y, lastX, lastY)) {
    widget->enabled = 0;
    return;
  }
  if (!widget->highlight) PlayMenuMove();
  widget->highlight = 1;
  if (menu != nullptr) menu->focusIndex = index;
}

bool SlideBackTo(int menu, ui::BaseMenu* from) {
  ui::BaseMenu* target = ScreenFor(menu);
  // Checked before anything is written, so a missing target leaves the transition state untouched.
  if (target == nullptr) return false;
  MenuTransition = -1;
  target->PrepareEnterBack();
  target->slideTime = 0.0f;
  TargetMenu = menu;
  // Both screens restart their slide time, since Animate adds to it and times the buttons by it.
  if (from != nullptr) from->slideTime = 0.0f;
  return true;
}

// Without arm the armed flags stay as they were. A focusIndex other than 0 or 1 leaves both
// buttons unlit.
void LightMenuButtons(ui::Button* first, ui::Button* second, bool arm, int focusIndex) {
  if (arm) {
    if (first != nullptr) first->armed = 1;
    if (second != nullptr) second->armed = 1;
  }
  if (first != nullptr) first->highlight = focusIndex == 0;
  if (second != nullptr) second->highlight = focusIndex == 1;
}

// ranks needs an entry for each button, as Animate indexes it without a check. A null widget still
// gets a home rect, which keeps the lists aligned.
void MenuSlide::Setup(std::vector<ui::Control*> group, std::vector<ui::Control*> buttons,
                      std::vector<int> ranks, float homeLeft) {
  group_ = std::move(group);
  buttons_ = std::move(buttons);
  ranks_ = std::move(ranks);
  groupHome_.clear();
  buttonHome_.clear();
  for (ui::Control* c : group_) {
    core::FloatRect r;
    if (c != nullptr) c->GetRect(&r);
    groupHome_.push_back(r);
  }
  for (ui::Control* c : buttons_) {
    core::FloatRect r;
    if (c != nullptr) c->GetRect(&r);
    buttonHome_.push_back(r);
  }
  top_ = groupHome_.empty() ? 0.0f : groupHome_[0].top;
  left_ = homeLeft;
  width_ = static_cast<float>(core::ScreenWidth);
  // Half the time the panel needs from its start to its home: 1000 pixels at a speed of 500 take 2
  // units, so the half is 1.
  hf_ = (SlideStartBelow - top_) / SlideSpeed * 0.5f;
  hb_ = (top_ - SlideStartAbove) / SlideSpeed * 0.5f;
  // A start level with home, or beyond it, would give zero or a negative time; 1 keeps the
  // divisions below valid.
  if (hf_ <= 0.0f) hf_ = 1.0f;
  if (hb_ <= 0.0f) hb_ = 1.0f;
  // At 2.2 times the plain speed a button crosses in about 0.45 of the half time. Delays are a
  // twelfth of it per rank, so rank 6 starts at 0.5 and is home at about 0.95, just before the
  // panel lands.
  vf_ = 1.1f * 2.0f * (width_ - left_) / hf_;
  vb_ = 1.1f * 2.0f * (width_ - left_) / hb_;
  df_ = hf_ / 12.0f;
  db_ = hb_ / 12.0f;
}

void MenuSlide::Clear() {
  group_.clear();
  buttons_.clear();
  ranks_.clear();
  groupHome_.clear();
  buttonHome_.clear();
}

void MenuSlide::PrepareEnter(float startTop) {
  for (size_t i = 0; i < group_.size(); ++i) {
    // The offset from the panel is kept: with the panel's home top at 81, a widget at 181 and a
    // startTop of 768, they go to 768 and 868.
    if (group_[i] != nullptr)
      group_[i]->SetPos(groupHome_[i].left, groupHome_[i].top - top_ + startTop);
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i] != nullptr) buttons_[i]->SetPos(width_, buttonHome_[i].top);
  }
}

int MenuSlide::Animate(int direction, float dt, float* slideTime) {
  // Without a panel there is nothing to time the slide by, so it counts as finished at once.
  if (group_.empty() || group_[0] == nullptr) return 0;
  float step = SlideSpeed * dt;
  int result = 0;
  core::FloatRect panel;
  group_[0]->GetRect(&panel);
  float dy = 0.0f;
  switch (direction) {
    case 1:
      // The last step is shortened to land exactly on home: with home 81, the panel at 85 and a
      // step of 10, it moves 4 and reports 0.
      if (panel.top - step >= top_)
        result = 1;
      else
        step = panel.top - top_;
      dy = -step;
      break;
    case -1:
      if (panel.top + step <= top_)
        result = 1;
      else
        step = top_ - panel.top;
      dy = step;
      break;
    case 2:
      // Leaving forward the panel stops just above the screen, where a
      // backward entry starts it again; a wait for the network leaves this way.
      if (panel.top - step >= SlideStartAbove)
        result = 1;
      else
        step = panel.top - SlideStartAbove;
      dy = -step;
      break;
    // No stop is applied here, so the group keeps moving down for as long as it is called.
    case -2:
      dy = step;
      break;
    default:
      return 0;
  }
  for (ui::Control* c : group_) {
    if (c != nullptr) c->Move(0.0f, dy);
  }

  bool forward = direction == 1 || direction == 2;
  float v = forward ? vf_ : vb_;
  float d = forward ? df_ : db_;
  float h = forward ? hf_ : hb_;
  float t = *slideTime + dt;
  *slideTime = t;
  bool leaving = direction == 2 || direction == -2;
  // Entering buttons wait for half the panel's way; leaving ones start at once, held back only by
  // their rank.
  if (!leaving && t < h) return result;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    ui::Control* button = buttons_[i];
    if (button == nullptr) continue;
    core::FloatRect r;
    button->GetRect(&r);
    // With a half time of 1.2 the delay unit is 0.1, so an entering button of rank 3 starts at 1.5
    // and a leaving one at 0.3.
    float threshold = ranks_[i] * d + (leaving ? 0.0f : h);
    bool started = leaving ? t > threshold : t >= threshold;
    float move = 0.0f;
    // In the step that crosses the threshold only the time past it counts, so travel does not
    // depend on frame length. With threshold 1.5, t 1.54 and dt 0.1, the button moves 0.04 * v.
    if (started) move = t - dt < threshold ? (t - threshold) * v : v * dt;
    if (leaving) {
      // Stops the button with its left edge at the screen's right edge; the second test keeps one
      // already beyond it from being pulled back.
      if (r.left + move > width_) move = width_ - r.left;
      if (move < 0.0f) move = 0.0f;
      button->Move(move, 0.0f);
    } else {
      // All buttons stop at the common left_; their recorded home rects supply only the height, in
      // PrepareEnter.
      if (r.left - move < left_) move = r.left - left_;
      if (move < 0.0f) move = 0.0f;
      button->Move(-move, 0.0f);
    }
  }
  // The result speaks for the group alone; buttons still moving do not keep it nonzero.
  return result;
}

void MoveFocusByKeys(const uint8_t* pressed, const uint8_t* repeated, int length, int count,
                     int* focusIndex) {
  if (count <= 0) return;
  for (const uint8_t* list : {pressed, repeated}) {
    if (list == nullptr) continue;
    // A list ends at its first zero or at length, whichever comes first. A key found in both lists
    // moves the focus twice.
    for (int i = 0; i < length && list[i] != 0; ++i) {
      if (list[i] == 200) {
        PlayMenuMove();
        if (--*focusIndex < 0) *focusIndex = count - 1;
      } else if (list[i] == 208) {
        PlayMenuMove();
        if (++*focusIndex > count - 1) *focusIndex = 0;
      }
    }
  }
}

bool PointerMoved(float x, float y, float* lastX, float* lastY) {
  // Exact comparison is enough because only a repeat of the same position counts as unmoved. The
  // memory is rewritten on a change, so a second widget tested at that position gets false.
  if (x == *lastX && y == *lastY) return false;
  *lastX = x;
  *lastY = y;
  return true;
}

}  // namespace screens
