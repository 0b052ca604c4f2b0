/*
 * Draws clickable buttons and turns mouse and key lists into callbacks. Button extends the label
 * with a normal and a hover picture; ImageButton adds an icon and works out where icon and caption
 * go. HandleMouse sets enabled while the pointer is inside, and Render picks the picture by it and
 * then clears it. Enter triggers a click only while armed and highlight are both set.
 */
#include "ui/button.h"

#include <cstring>

#include "ui/mouse_cursor.h"

namespace ui {
namespace {

constexpr uint8_t kScanEnter = 28;
constexpr uint8_t kScanPadEnter = 156;

bool Has(const uint8_t* list) { return list != nullptr && (list[0] & kButtonEvent) != 0; }

}  // namespace

// ---- Button ------------------------------------------------------------------

ButtonDesc::ButtonDesc() {
  std::memset(&normalMaterial, 0, sizeof normalMaterial);
  std::memset(&hoverMaterial, 0, sizeof hoverMaterial);
}
ButtonDesc::~ButtonDesc() = default;

Button::~Button() { Release(); }

void Button::DeletePictures() {
  delete normalPicture;
  normalPicture = nullptr;
  delete hoverPicture;
  hoverPicture = nullptr;
}

int Button::Create(const ControlDesc& base) {
  const auto* desc = dynamic_cast<const ButtonDesc*>(&base);
  if (desc == nullptr || desc->device == nullptr) return 0;
  armed = 0;
  captionFills = desc->captionFills;
  captionRect = desc->captionRect;

  // The label part; OnCreate waits until the whole button is built.
  LabelDesc label = *desc;
  // The label part must not announce creation, since the pictures do not exist yet. When the
  // caption has its own area, the label is created with that area placed inside the button, so
  // rect is set back to the full button afterwards for the hit test.
  label.callbacks.onCreate = nullptr;
  if (captionFills == 0) label.rect = desc->captionRect.OffsetBy(desc->rect);
  if (!Label::Create(label)) return 0;
  rect = desc->rect;
  callbacks.onCreate = desc->callbacks.onCreate;

  DeletePictures();
  auto make = [&](int has, const D3DMATERIAL8& material, int blendMode,
                  const core::FixedString& file, int alphaTexture, Sprite** out) {
    if (!has) return true;
    SpriteDesc sd;
    sd.device = desc->device;
    sd.textureFile = file;
    sd.blendMode = blendMode;
    sd.material = material;
    sd.alphaTexture = alphaTexture;
    sd.rect = desc->rect;
    sd.visible = 1;
    *out = new Sprite();
    // The sprite is already stored in its member, so if Create fails the button still owns it and
    // Release deletes it.
    return (*out)->Create(sd) != 0;
  };
  if (!make(desc->hasNormalPicture, desc->normalMaterial, desc->normalBlendMode, desc->normalFile,
            desc->normalAlphaTexture, &normalPicture))
    return 0;
  if (!make(desc->hasHoverPicture, desc->hoverMaterial, desc->hoverBlendMode, desc->hoverFile,
            desc->hoverAlphaTexture, &hoverPicture))
    return 0;

  enabled = 0;
  if (callbacks.onCreate) callbacks.onCreate(this);
  return 1;
}

core::FloatRect Button::CaptionRect() const { return captionFills ? rect : captionRect.OffsetBy(rect); }

int Button::Render(int keepTransforms) {
  if (!visible || device == nullptr) return 0;
  // Without a hover picture the normal one is drawn in both states.
  if (enabled && hoverPicture != nullptr)
    hoverPicture->Render(keepTransforms);
  else if (normalPicture != nullptr)
    normalPicture->Render(keepTransforms);
  DrawCaption(CurrentColour());
  // Cleared after drawing, so the hover look lasts one frame unless input sets it again.
  enabled = 0;
  return callbacks.onRender ? callbacks.onRender(this) : 0;
}

int Button::HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* /*repeated*/,
                        const uint8_t* released, const uint8_t* doubleClicked, int /*listLength*/,
                        int* x, int* y, int* /*wheel*/, MouseCursor* cursor) {
  if (!visible || x == nullptr || y == nullptr) return 0;
  enabled = 0;
  const float px = static_cast<float>(*x);
  const float py = static_cast<float>(*y);
  const bool inside = rect.left <= px && px <= rect.right && rect.top <= py && py <= rect.bottom;
  if (!inside) {
    // Moving the pointer away keeps the button armed; it takes a press, hold or double click
    // outside to disarm it.
    if (Has(pressed) || Has(held) || Has(doubleClicked)) armed = 0;
    return 0;
  }
  int offered = 0;
  if (cursor != nullptr && hasHint && hint.Length() > 0) {
    cursor->SetHint(hint);
    offered = 1;
  }
  // Set before onHover so that the callback can clear it again, as BaseMenu::HoverFocus does.
  enabled = 1;
  if (callbacks.onHover) callbacks.onHover(this, px, py);
  // When a press and a double click arrive together, onDoubleClick runs and onClick does not.
  if (Has(pressed) && !Has(doubleClicked)) {
    highlight = armed = enabled = 1;
    if (callbacks.onClick) callbacks.onClick(this, px, py);
  }
  if (Has(released) && callbacks.onRelease) callbacks.onRelease(this, px, py);
  if (Has(held) && callbacks.onHold) callbacks.onHold(this, px, py);
  if (Has(doubleClicked)) {
    highlight = armed = enabled = 1;
    if (callbacks.onDoubleClick) callbacks.onDoubleClick(this, px, py);
  }
  return offered;
}

bool Button::HandleEnter(const uint8_t* pressed, int length) {
  if (!armed || !highlight || pressed == nullptr) return false;
  for (int i = 0; i < length && pressed[i] != 0; ++i) {
    if (pressed[i] == kScanEnter || pressed[i] == kScanPadEnter) {
      // There is no pointer position for a key, so 0, 0 is passed. enabled is written after the
      // callback, so onClick must not delete this button.
      if (callbacks.onClick) callbacks.onClick(this, 0.0f, 0.0f);
      enabled = 1;
      return true;
    }
  }
  return false;
}

void Button::HandleKey(const uint8_t* pressed, const uint8_t*, const uint8_t*, const uint8_t*,
                       int length) {
  HandleEnter(pressed, length);
}

void Button::Move(float dx, float dy) {
  Label::Move(dx, dy);
  if (normalPicture != nullptr) normalPicture->Move(dx, dy);
  if (hoverPicture != nullptr) hoverPicture->Move(dx, dy);
}

void Button::SetPos(float x, float y) {
  Label::SetPos(x, y);
  if (normalPicture != nullptr) normalPicture->SetPos(x, y);
  if (hoverPicture != nullptr) hoverPicture->SetPos(x, y);
}

void Button::SetRect(const core::FloatRect& r) {
  Label::SetRect(r);
  if (normalPicture != nullptr) normalPicture->SetRect(r);
  if (hoverPicture != nullptr) hoverPicture->SetRect(r);
}

void Button::SetAlpha(float alpha) {
  Label::SetAlpha(alpha);
  if (normalPicture != nullptr) normalPicture->SetAlpha(alpha);
  if (hoverPicture != nullptr) hoverPicture->SetAlpha(alpha);
}

void Button::Release() {
  Label::Release();
  DeletePictures();
  armed = 0;
}

// ---- ImageButton -------------------------------------------------------------

ImageButtonDesc::ImageButtonDesc() {
  iconDesc.alphaTexture = 1;
  textFlags = kAlignCentreX | kAlignCentreY;
}
ImageButtonDesc::~ImageButtonDesc() = default;

ImageButton::~ImageButton() { Release(); }

// Both rectangles are relative to the button's top left corner, and the entries of m are fractions
// of its width or height. In placements 0 and 1 the icon stands left or right, centred vertically;
// in 2 and 3 it stands at the top or bottom, centred horizontally. The caption takes what the icon
// and margins leave.
void ImageButton::LayOut(float w, float h, const float m[6], int placement,
                         core::FloatRect* icon, core::FloatRect* caption) {
  core::FloatRect i;
  core::FloatRect c;
  switch (placement) {
    case 0: {
      const float top = (1.0f - m[3]) * 0.5f * h;
      // With w = 200, h = 50, m[1] = m[5] = 0.05, m[2] = 0.2, m[3] = 0.8 and m[4] = 0.1, the icon
      // spans x 10..50 and y 5..45, and the caption x 60..190 and y 5..45.
      i.Set(w * m[1], top, w * m[1] + w * m[2], top + h * m[3]);
      c.Set(i.right + w * m[5], h * m[4], w - w * m[1], h - h * m[4]);
      break;
    }
    case 1: {
      const float top = (1.0f - m[3]) * 0.5f * h;
      i.Set(w - w * m[1] - w * m[2], top, w - w * m[1], top + h * m[3]);
      c.Set(w * m[1], h * m[4], i.left - w * m[5], h - h * m[4]);
      break;
    }
    case 2: {
      const float left = (1.0f - m[2]) * 0.5f * w;
      i.Set(left, h * m[0], left + w * m[2], h * m[0] + h * m[3]);
      c.Set(w * m[5], i.bottom + h * m[4], w - w * m[5], h - h * m[0]);
      break;
    }
    case 3: {
      const float left = (1.0f - m[2]) * 0.5f * w;
      i.Set(left, h - h * m[0] - h * m[3], left + w * m[2], h - h * m[0]);
      c.Set(w * m[5], h * m[0], w - w * m[5], i.top - h * m[4]);
      break;
    }
    default:
      // An unlisted placement leaves the icon where the caller's rectangle has it.
      if (icon != nullptr) i = *icon;
      break;
  }
  if (icon != nullptr) *icon = i;
  if (caption != nullptr) *caption = c;
}

void ImageButton::ApplyIconDesc(const ImageButtonDesc& desc) {
  placement = desc.placement;
  textFlags = desc.textFlags;
  std::memcpy(margins, desc.margins, sizeof margins);
  hoverIconFile = desc.hoverIconFile;
  normalIconFile = desc.normalIconFile;
  swapIcon = desc.swapIcon;
}

int ImageButton::Create(const ControlDesc& base) {
  const auto* constDesc = dynamic_cast<const ImageButtonDesc*>(&base);
  if (constDesc == nullptr) return 0;
  // The layout is written back into the caller's record on purpose (see the
  // record's comment).
  auto* desc = const_cast<ImageButtonDesc*>(constDesc);
  rect = desc->rect;
  // Must come before LayOut, which is given margins and placement from the members.
  ApplyIconDesc(*desc);
  core::FloatRect iconRect;
  if (desc->hasIcon) {
    core::FloatRect captionArea;
    LayOut(rect.width, rect.height, margins, placement, &iconRect, &captionArea);
    // Switching off captionFills makes Button::Create use the computed caption area and not the
    // whole button.
    desc->captionFills = 0;
    desc->captionRect = captionArea;
  }
  if (!Button::Create(*desc)) return 0;
  hasIcon = desc->hasIcon;
  if (!hasIcon) return 1;

  delete icon;
  icon = new Sprite();
  desc->iconDesc.device = desc->device;
  desc->iconDesc.rect = iconRect.OffsetBy(desc->rect);
  desc->iconDesc.textureFile = normalIconFile;
  if (!icon->Create(desc->iconDesc)) return 0;
  showingHover_ = 0;
  SetRect(desc->rect);
  return 1;
}

// Swaps the icon's texture, loading each variant on first use and keeping it until Release. If
// loading fails, the old icon stays and showingHover_ is unchanged, so the next call is not
// skipped.
void ImageButton::ShowIcon(bool hover) {
  if (!swapIcon || icon == nullptr || !hasIcon) return;
  if (showingHover_ == (hover ? 1 : 0)) return;
  SpriteTexture& t = hover ? hoverIconTexture_ : normalIconTexture_;
  if (t.device == nullptr) {
    SpriteTextureDesc td;
    td.device = icon->device;
    td.alphaTexture = icon->texture.alphaTexture;
    const core::FixedString& file = hover ? hoverIconFile : normalIconFile;
    std::memcpy(td.fileName, file.CStr(), static_cast<size_t>(file.Length()));
    if (!t.Create(td)) return;
  }
  icon->ShareTexture(t.Get());
  showingHover_ = hover ? 1 : 0;
}

int ImageButton::Render(int keepTransforms) {
  const int result = Button::Render(keepTransforms);
  // Drawn last so that the icon lies over the button's pictures and caption.
  if (visible && hasIcon && icon != nullptr) icon->Render(keepTransforms);
  return result;
}

int ImageButton::HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                             const uint8_t* released, const uint8_t* doubleClicked, int listLength,
                             int* x, int* y, int* wheel, MouseCursor* cursor) {
  // A hidden button takes no focus: it would otherwise answer Enter.
  if (!visible || x == nullptr || y == nullptr) return 0;
  const float px = static_cast<float>(*x);
  const float py = static_cast<float>(*y);
  if (rect.left <= px && px <= rect.right && rect.top <= py && py <= rect.bottom) {
    if (!highlight && !armed) ShowIcon(true);
    // Hovering alone arms an image button, whereas Button arms on a press, so Enter works here
    // without an earlier click.
    highlight = armed = 1;
  } else {
    if (highlight && armed) ShowIcon(false);
    highlight = armed = 0;
  }
  return Button::HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y,
                             wheel, cursor);
}

void ImageButton::HandleKey(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                            const uint8_t* released, int length) {
  // Armed and highlight may have changed since the last mouse call, so the icon is matched to them
  // here.
  ShowIcon(armed && highlight);
  Button::HandleKey(pressed, held, repeated, released, length);
}

void ImageButton::Move(float dx, float dy) {
  Button::Move(dx, dy);
  if (icon != nullptr) icon->Move(dx, dy);
}

// Moving by the difference keeps the icon's offset inside the button; giving it the same x and y
// would put it in the corner.
void ImageButton::SetPos(float x, float y) { Move(x - rect.left, y - rect.top); }

void ImageButton::SetRect(const core::FloatRect& r) {
  rect = r;
  core::FloatRect iconRect;
  // The icon's place is made relative to the new corner. LayOut replaces it in placements 0 to 3
  // and otherwise hands it back, so the offset below returns it to where it was.
  if (icon != nullptr) iconRect = icon->rect.Translate(-r.left, -r.top);
  LayOut(r.width, r.height, margins, placement, &iconRect, &captionRect);
  Button::SetRect(r);
  if (icon != nullptr) icon->SetRect(iconRect.OffsetBy(r));
}

void ImageButton::SetAlpha(float alpha) {
  Button::SetAlpha(alpha);
  if (icon != nullptr) icon->SetAlpha(alpha);
}

void ImageButton::Release() {
  Button::Release();
  // The icon may be showing one of the shared textures, so it goes before they are released.
  delete icon;
  icon = nullptr;
  hasIcon = false;
  normalIconTexture_.Release();
  hoverIconTexture_.Release();
  // -1 matches neither state, so the next ShowIcon call is not skipped as already done.
  showingHover_ = -1;
}

}  // namespace ui
