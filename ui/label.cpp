/*
 * Draws a caption through a FontRenderer in a colour chosen by the label's state. Create copies
 * the description and sets up the font; Render then picks the colour, and DrawCaption asks
 * ShownCaption for the text, which is fitted anew only when something it depends on has changed.
 * Release clears the device, which stops drawing until the next Create.
 */
#include "ui/label.h"

namespace ui {

LabelDesc::LabelDesc() { face.Assign("Arial"); }
LabelDesc::~LabelDesc() = default;

D3DCOLOR WithAlpha(D3DCOLOR colour, float alpha) {
  // Out-of-range alphas are clamped rather than wrapped into the colour bits.
  if (!(alpha > 0.0f)) alpha = 0.0f;
  if (alpha > 1.0f) alpha = 1.0f;
  // 0.5 gives 127.5, cut to 127, so opaque white becomes 0x7FFFFFFF. A NaN fails the first
  // comparison above and ends as 0.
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
  fitCaption = desc->fitCaption;
  // No real rectangle has a negative size, so the first ShownCaption after Create fits the text
  // again with the new font.
  fittedWidth_ = fittedHeight_ = -1.0f;
  FinishCreate(*desc);
  return 1;
}

D3DCOLOR Label::CurrentColour() const {
  if (highlight) return colourHighlight;
  return enabled ? colourEnabled : colourDisabled;
}

// Size, code page and text decide whether the stored result still holds; position does not, so
// moving a label costs no new fit. The renderer follows the player's code page before the
// comparison, so that the page compared is the current one.
core::FixedString Label::ShownCaption() {
  if (!fitCaption) return caption;
  renderer.FollowPlayerCodePage();
  const core::FloatRect where = CaptionRect();
  if (where.width != fittedWidth_ || where.height != fittedHeight_ || renderer.CodePage() != fittedPage_ ||
      caption.NotEquals(fittedFrom_)) {
    fitted_ = FitText(renderer, caption, where.width, where.height);
    fittedFrom_ = caption;
    fittedWidth_ = where.width;
    fittedHeight_ = where.height;
    fittedPage_ = renderer.CodePage();
  }
  return fitted_;
}

core::FixedString Label::FitName(const core::FixedString& name, const core::FixedString& rest) {
  const core::FloatRect where = CaptionRect();
  return ui::FitName(renderer, name, rest, where.width, where.height);
}

void Label::DrawCaption(D3DCOLOR colour, float dx, float dy) {
  renderer.DrawText(CaptionRect().Translate(dx, dy), ShownCaption(), colour, textFlags);
}

int Label::Render(int /*keepTransforms*/) {
  if (!visible || device == nullptr) return 0;
  DrawCaption(CurrentColour());
  return callbacks.onRender ? callbacks.onRender(this) : 0;
}

int Label::RenderShaded(float offset) {
  // The mask blackens the colour but keeps its alpha, so the shadow fades with the caption:
  // 0x80FFCC00 becomes 0x80000000. It is drawn first, to lie beneath.
  if (visible && device != nullptr) DrawCaption(CurrentColour() & 0xFF000000u, offset, offset);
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
