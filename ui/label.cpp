#include "ui/label.h"

namespace ui {

LabelDesc::LabelDesc() { face.Assign("Arial"); }
LabelDesc::~LabelDesc() = default;

D3DCOLOR WithAlpha(D3DCOLOR colour, float alpha) {
  // Out-of-range alphas are clamped rather than wrapped into the colour bits.
  if (!(alpha > 0.0f)) alpha = 0.0f;
  if (alpha > 1.0f) alpha = 1.0f;
  const auto a = static_cast<DWORD>(static_cast<int>(alpha * 255.0f));
  return (colour & 0x00FFFFFF) | (a << 24);
}

Label::~Label() { Release(); }

int Label::Create(const ControlDesc& base) {
  const auto* desc = dynamic_cast<const LabelDesc*>(&base);
  if (desc == nullptr || desc->device == nullptr) return 0;
  Release();
  device = desc->device;
  colourEnabled = desc->colourEnabled;
  colourDisabled = desc->colourDisabled;
  colourHighlight = desc->colourHighlight;
  hasHint = desc->hasHint;
  hint = desc->hint;
  if (!renderer.Init(device, desc->face, desc->size, desc->bold, desc->italic, desc->codePage)) return 0;
  enabled = desc->enabled;
  visible = desc->visible;
  caption = desc->caption;
  rect = desc->rect;
  textFlags = desc->textFlags;
  FinishCreate(*desc);
  return 1;
}

D3DCOLOR Label::CurrentColour() const {
  if (highlight) return colourHighlight;
  return enabled ? colourEnabled : colourDisabled;
}

void Label::DrawCaption(const core::FloatRect& where) {
  renderer.DrawText(where, caption, CurrentColour(), textFlags);
}

int Label::Render(int /*keepTransforms*/) {
  if (!visible || device == nullptr) return 0;
  DrawCaption(rect);
  return callbacks.onRender ? callbacks.onRender(this) : 0;
}

int Label::RenderShaded(float offset) {
  if (visible && device != nullptr)
    renderer.DrawText(rect.Translate(offset, offset), caption, CurrentColour() & 0xFF000000u, textFlags);
  return Render(1);
}

void Label::SetAlpha(float alpha) {
  colourEnabled = WithAlpha(colourEnabled, alpha);
  colourDisabled = WithAlpha(colourDisabled, alpha);
  colourHighlight = WithAlpha(colourHighlight, alpha);
}

void Label::Release() {
  renderer.Release();
  device = nullptr;
  highlight = 0;
}

}  // namespace ui
