/*
 * Builds a yes/no panel out of a background sprite and three buttons, and passes drawing, input,
 * movement and alpha on to them. Create keeps the buttons' panel-relative rects in the panel
 * before placing them on screen, and PlaceParts later derives screen rects from those copies and
 * the panel's current rect. HandleMouse must have run on the visible panel before HandleKey
 * reacts, because it sets keysActive. Focus has no field of its own: it is the highlight flag of
 * the two answer buttons.
 */
#include "ui/yes_no_menu.h"

#include "core/globals.h"
#include "sound/qvsound/make_sound.h"
#include "ui/mouse_cursor.h"

namespace ui {
namespace {

// A null list reads as no event, so callers can pass the lists on unchecked.
bool Has(const uint8_t* list) { return list != nullptr && (list[0] & kButtonEvent) != 0; }

}  // namespace

YesNoMenuDesc::YesNoMenuDesc() = default;
YesNoMenuDesc::~YesNoMenuDesc() = default;

YesNoMenu::YesNoMenu() = default;
YesNoMenu::~YesNoMenu() { Release(); }

void YesNoMenu::ReleaseSounds() {
  sound::ReleaseSoundObject(clickSound);
  sound::ReleaseSoundObject(moveSound);
}

int YesNoMenu::Create(const ControlDesc& base) {
  // A record of another type or one without a device is refused before the panel changes.
  const auto* constDesc = dynamic_cast<const YesNoMenuDesc*>(&base);
  if (constDesc == nullptr || constDesc->device == nullptr) return 0;
  // The placed button rects are written back into the owner's record.
  auto* desc = const_cast<YesNoMenuDesc*>(constDesc);
  keysActive = 0;
  background.reset();
  yesButton.reset();
  noButton.reset();
  captionButton.reset();

  rect = desc->rect;
  visible = desc->visible;
  hasHint = desc->hasHint;
  hint = desc->hint;
  // Copied before make() shifts the record's rects, because PlaceParts needs the unshifted values.
  captionRect = desc->caption.rect;
  yesRect = desc->yes.rect;
  noRect = desc->no.rect;

  if (desc->hasBackground) {
    SpriteDesc sd;
    sd.device = desc->device;
    sd.alphaTexture = desc->alphaTexture;
    sd.textureFile = desc->textureFile;
    sd.blendMode = desc->blendMode;
    sd.material = desc->material;
    sd.rect = desc->rect;
    sd.visible = 1;
    background = std::make_unique<Sprite>();
    if (!background->Create(sd)) return 0;
  }
  auto make = [&](ButtonDesc& record, std::unique_ptr<Button>& out) {
    record.device = desc->device;
    record.visible = 1;
    // With the panel's corner at (100, 50), a button at (20, 30) lands at (120, 80). The record
    // then holds the placed rect, so it needs relative rects again before it is reused.
    record.rect = record.rect.OffsetBy(desc->rect);
    out = std::make_unique<Button>();
    return out->Create(record) != 0;
  };
  // Stops at the first failure; parts already built stay until Release or the next Create.
  if (!make(desc->yes, yesButton) || !make(desc->no, noButton) ||
      !make(desc->caption, captionButton))
    return 0;

  callbacks = desc->callbacks;
  if (!sound::MakeSoundObject(clickSound, "data\\sound\\click.wav", core::MainWindow)) return 0;
  if (!sound::MakeSoundObject(moveSound, "data\\sound\\move.wav", core::MainWindow)) return 0;
  // Runs last, so the handler finds all parts and sounds in place.
  if (callbacks.onCreate) callbacks.onCreate(this);
  return 1;
}

int YesNoMenu::Render(int keepTransforms) {
  if (!visible) return 0;
  if (background) background->Render(keepTransforms);
  if (yesButton) yesButton->Render(keepTransforms);
  if (noButton) noButton->Render(keepTransforms);
  if (captionButton) captionButton->Render(keepTransforms);
  return callbacks.onRender ? callbacks.onRender(this) : 0;
}

int YesNoMenu::HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                           const uint8_t* released, const uint8_t* doubleClicked, int listLength,
                           int* x, int* y, int* wheel, MouseCursor* cursor) {
  if (!visible || x == nullptr || y == nullptr) return 0;
  int result = 0;
  // The caption is left out, so it gets no mouse events.
  for (Button* b : {yesButton.get(), noButton.get()}) {
    if (b == nullptr) continue;
    if (b->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel,
                       cursor))
      result = 1;
    b->armed = 1;
  }
  const float px = static_cast<float>(*x);
  const float py = static_cast<float>(*y);
  // Edges count as inside. A click on the bare panel fires its callbacks but leaves result at 0;
  // only a button or a hint makes it 1.
  if (rect.left <= px && px <= rect.right && rect.top <= py && py <= rect.bottom) {
    if (cursor != nullptr && hasHint && hint.Length() > 0) {
      cursor->SetHint(hint);
      result = 1;
    }
    if (callbacks.onHover) callbacks.onHover(this, px, py);
    if (Has(pressed) && !Has(doubleClicked)) {
      // Set before the callback, so the handler sees the new state and can override highlight and
      // enabled.
      highlight = keysActive = enabled = 1;
      if (callbacks.onClick) callbacks.onClick(this, px, py);
    }
    if (Has(released) && callbacks.onRelease) callbacks.onRelease(this, px, py);
    if (Has(held) && callbacks.onHold) callbacks.onHold(this, px, py);
    if (Has(doubleClicked)) {
      highlight = keysActive = enabled = 1;
      if (callbacks.onDoubleClick) callbacks.onDoubleClick(this, px, py);
    }
  }
  // Outside the rect test: the pointer need not be over the panel for keys to start working.
  keysActive = 1;
  return result;
}

void YesNoMenu::HandleKey(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                          const uint8_t* released, int length) {
  if (!keysActive) return;
  for (const uint8_t* list : {pressed, repeated}) {
    if (list == nullptr) continue;
    for (int i = 0; i < length && list[i] != 0; ++i) {
      if (list[i] != kScanTab || !yesButton || !noButton) continue;
      sound::PlaySoundObject(moveSound, core::SoundOn, core::SoundVolume);
      // With neither button highlighted, the first Tab picks Yes. Each Tab entry toggles, so one
      // in both lists moves the focus away and back.
      const int yesFocused = yesButton->highlight;
      yesButton->highlight = yesFocused ? 0 : 1;
      noButton->highlight = yesFocused ? 1 : 0;
    }
  }
  // Passed on after the toggling, so the buttons see the new focus in the same call.
  if (yesButton) yesButton->HandleKey(pressed, held, repeated, released, length);
  if (noButton) noButton->HandleKey(pressed, held, repeated, released, length);
}

void YesNoMenu::PlaceParts() {
  if (background) background->SetRect(rect);
  if (yesButton) yesButton->SetRect(yesRect.OffsetBy(rect));
  if (noButton) noButton->SetRect(noRect.OffsetBy(rect));
  if (captionButton) captionButton->SetRect(captionRect.OffsetBy(rect));
}

void YesNoMenu::Move(float dx, float dy) {
  Control::Move(dx, dy);
  if (background) background->Move(dx, dy);
  if (yesButton) yesButton->Move(dx, dy);
  if (noButton) noButton->Move(dx, dy);
  if (captionButton) captionButton->Move(dx, dy);
}

void YesNoMenu::SetPos(float x, float y) {
  // Goes first because PlaceParts reads the panel's rect.
  Control::SetPos(x, y);
  PlaceParts();
}

void YesNoMenu::SetRect(const core::FloatRect& r) {
  Control::SetRect(r);
  PlaceParts();
}

void YesNoMenu::SetAlpha(float alpha) {
  // The panel stores no alpha itself, so only parts that exist now receive it.
  if (background) background->SetAlpha(alpha);
  if (yesButton) yesButton->SetAlpha(alpha);
  if (noButton) noButton->SetAlpha(alpha);
  if (captionButton) captionButton->SetAlpha(alpha);
}

void YesNoMenu::Release() {
  background.reset();
  noButton.reset();
  yesButton.reset();
  captionButton.reset();
  ReleaseSounds();
}

}  // namespace ui
