/*
 * Builds an on/off box from up to three parts, an optional frame, a mark and a caption, and keeps
 * them aligned with the box. Create places the mark and caption by rectangles stored relative to
 * the box's corner; SetPos and SetRect recompute screen positions from those same rectangles.
 * HandleMouse flips checked, and Render reads it on the next draw to decide whether the mark
 * appears.
 */
#include "ui/check_box.h"

#include <cstring>

#include "ui/widget_input.h"

namespace ui {

CheckBoxDesc::CheckBoxDesc() { std::memset(&markMaterial, 0, sizeof markMaterial); }

CheckBox::~CheckBox() { Release(); }

int CheckBox::Create(const ControlDesc& base) {
  // Runs before the record is checked, so a rejected record also leaves the box without parts.
  Release();
  const auto* desc = dynamic_cast<const CheckBoxDesc*>(&base);
  if (desc == nullptr || desc->device == nullptr) return 0;
  rect = desc->rect;

  SpriteDesc markDesc;
  markDesc.device = desc->device;
  markDesc.textureFile = desc->markFile;
  markDesc.blendMode = desc->markBlendMode;
  markDesc.material = desc->markMaterial;
  markDesc.alphaTexture = desc->markAlphaTexture;
  markDesc.visible = 1;
  // A mark at left 4 in a box whose left edge is 100 lands at 104 on screen.
  markDesc.rect = desc->markRect.OffsetBy(rect);
  mark = std::make_unique<Sprite>();
  if (!mark->Create(markDesc)) return 0;

  LabelDesc captionDesc;
  captionDesc.device = desc->device;
  captionDesc.face = desc->captionFace;
  captionDesc.size = desc->captionSize;
  captionDesc.bold = desc->captionBold;
  captionDesc.textFlags = desc->captionFlags;
  captionDesc.caption = desc->captionText;
  captionDesc.rect = desc->captionRect.OffsetBy(rect);
  captionDesc.visible = 1;
  caption = std::make_unique<Label>();
  if (!caption->Create(captionDesc)) return 0;

  callbacks = input::WithoutCreate(desc->callbacks);

  if (desc->hasFrame) {
    // The frame is the record's own picture, without the box's callbacks.
    SpriteDesc frameDesc = *desc;
    frameDesc.callbacks = ControlCallbacks{};
    frame = std::make_unique<Sprite>();
    if (!frame->Create(frameDesc)) return 0;
  }

  hint = desc->hint;
  hasHint = desc->hasHint;
  visible = desc->visible;
  checked = desc->checked;
  markRect = desc->markRect;
  captionRect = desc->captionRect;
  // Fired last, when the parts, rectangles and checked are in place, so the handler gets a
  // complete box.
  callbacks.onCreate = desc->callbacks.onCreate;
  if (callbacks.onCreate) callbacks.onCreate(this);
  return 1;
}

int CheckBox::Render(int keepTransforms) {
  if (!visible) return 0;
  if (frame) frame->Render(keepTransforms);
  if (mark && checked) mark->Render(keepTransforms);
  if (caption) caption->Render(keepTransforms);
  return callbacks.onRender ? callbacks.onRender(this) : 0;
}

int CheckBox::HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t*,
                          const uint8_t* released, const uint8_t* doubleClicked, int, int* x,
                          int* y, int*, MouseCursor* cursor) {
  if (!visible || x == nullptr || y == nullptr) return 0;
  const float px = static_cast<float>(*x);
  const float py = static_cast<float>(*y);
  int result = 0;
  if (input::Inside(rect, px, py)) {
    if (input::OfferHint(*this, cursor)) result = 1;
    // The second press of a double click does not toggle, so a double click changes the state
    // once.
    if (input::Inside(markRect.OffsetBy(rect), px, py) && input::Has(pressed) &&
        !input::Has(doubleClicked)) {
      checked = !checked;
    }
    // Comes after the toggle, so a handler called from here reads the new checked value.
    input::FirePointer(this, pressed, held, released, doubleClicked, px, py);
  }
  return result;
}

void CheckBox::Move(float dx, float dy) {
  Control::Move(dx, dy);
  if (frame) frame->Move(dx, dy);
  if (mark) mark->Move(dx, dy);
  if (caption) caption->Move(dx, dy);
}

void CheckBox::SetPos(float x, float y) {
  // Must come first: the mark and caption are placed from the updated rect.
  Control::SetPos(x, y);
  if (frame) frame->SetPos(x, y);
  if (mark) mark->SetRect(markRect.OffsetBy(rect));
  if (caption) caption->SetRect(captionRect.OffsetBy(rect));
}

void CheckBox::SetRect(const core::FloatRect& r) {
  Control::SetRect(r);
  if (frame) frame->SetRect(r);
  if (mark) mark->SetRect(markRect.OffsetBy(rect));
  if (caption) caption->SetRect(captionRect.OffsetBy(rect));
}

void CheckBox::SetAlpha(float alpha) {
  if (caption) caption->SetAlpha(alpha);
  if (frame) frame->SetAlpha(alpha);
  if (mark) mark->SetAlpha(alpha);
}

void CheckBox::Release() {
  frame.reset();
  mark.reset();
  caption.reset();
}

}  // namespace ui
