/*
 * Shows a scrolling list of text rows with an optional background, scroll bar, selection picture
 * and icons. The index top is the first row shown and rows is how many fit; drawing, picking and
 * key handling are all computed from these two, and the scroll bar's value mirrors top. Layout is
 * kept as rectangles relative to the box, from which Move and SetRect derive the screen rectangles
 * again. Create must come before items are added, because it empties the list and measures the row
 * height.
 */
#include "ui/list_box.h"

#include <cstring>

#include "ui/label.h"
#include "ui/widget_input.h"

namespace ui {
namespace {

constexpr int kScanHome = 199;
constexpr int kScanUp = 200;
constexpr int kScanEnd = 207;
constexpr int kScanDown = 208;
constexpr int kRowTextFlags = 4;  // vertically centred in the row

}  // namespace

ListBoxDesc::ListBoxDesc() {
  std::memset(&selectionMaterial, 0, sizeof selectionMaterial);
  font.size = 20;
}

ListBox::ListBox() = default;
ListBox::~ListBox() { Release(); }

void ListBox::SetScrollRange(float maximum) {
  if (scrollBar) scrollBar->SetRange(0.0f, maximum);
}

void ListBox::SetScrollValue(int v) {
  if (scrollBar) scrollBar->SetValue(static_cast<float>(v));
}

// The order matters when the list is shorter than the window: 3 items in 10 rows first give top
// -7, which the second test raises to 0. With 25 items the largest top is 15.
void ListBox::ClampTop() {
  if (top + rows >= count) top = count - rows;
  if (top < 0) top = 0;
}

int ListBox::Create(const ControlDesc& base) {
  const auto* desc = dynamic_cast<const ListBoxDesc*>(&base);
  // A wrong description or a null device is turned away before Release, so an existing box stays
  // as it was. A later failure leaves the parts made so far in place until the next Release.
  if (desc == nullptr || desc->device == nullptr) return 0;
  Release();
  count = 0;
  selection = -1;
  top = 0;
  rows = 0;
  keyboardFocus = 0;

  showIcons = desc->showIcons;
  rect = desc->rect;
  scrollBarRect = desc->scrollBar.rect;
  relativeSelectionRect = desc->selectionRect;
  relativeTextArea = desc->textArea;
  textArea = relativeTextArea.OffsetBy(rect);

  if (desc->hasScrollBar) {
    SlayderDesc bar = desc->scrollBar;
    bar.device = desc->device;
    bar.visible = 1;
    bar.rect = scrollBarRect.OffsetBy(rect);
    scrollBar = std::make_unique<Slayder>();
    if (!scrollBar->Create(bar)) return 0;
    scrollBar->SetValue(0.0f);
  }

  callbacks = input::WithoutCreate(desc->callbacks);
  onSelect = desc->onSelect;

  if (desc->hasBackground) {
    SpriteDesc back = *desc;
    // The background is built from the box's own description; without this it would carry the
    // box's callbacks as well.
    back.callbacks = ControlCallbacks{};
    background = std::make_unique<Sprite>();
    if (!background->Create(back)) return 0;
  }

  // This record is kept after Create: AddItemIcon builds each icon from it, as the selection
  // picture is built below.
  iconDesc = SpriteDesc();
  if (desc->hasSelectionPicture) {
    iconDesc.material = desc->selectionMaterial;
    iconDesc.blendMode = desc->selectionBlendMode;
    iconDesc.alphaTexture = desc->selectionAlphaTexture;
    iconDesc.textureFile = desc->selectionFile;
    selectionRect = relativeSelectionRect.OffsetBy(rect);
  }
  iconDesc.device = desc->device;
  iconDesc.visible = 1;

  font = std::make_unique<Font>();
  FontDesc fontDesc = desc->font;
  fontDesc.device = desc->device;
  if (!font->Create(fontDesc)) return 0;
  float w = 0.0f, h = 0.0f;
  font->renderer.MeasureText("T", &w, &h);
  rowHeight = h + 2.0f;
  // Only whole rows count: a text height of 18 makes rows of 20, and an area 205 high holds 10.
  rows = rowHeight > 0.0f ? static_cast<int>(textArea.height / rowHeight) : 0;

  if (!desc->hasSelectionPicture) {
    // Plain blue bar one row high when no picture is given.
    iconDesc.material.Diffuse.b = 1.0f;
    iconDesc.material.Ambient.b = 1.0f;
    selectionRect.Set(textArea.left, textArea.top, textArea.right, textArea.top + rowHeight);
  }
  iconDesc.rect = selectionRect;
  if (desc->hasSelectionPicture) {
    selectionPicture = std::make_unique<Sprite>();
    if (!selectionPicture->Create(iconDesc)) return 0;
  }

  hint = desc->hint;
  hasHint = desc->hasHint;
  rowHints = desc->rowHints;
  visible = desc->visible;
  textIndent = desc->textIndent;
  textColour = desc->textColour;
  markRow = desc->markRow;
  markedColour = desc->markedColour;
  // Set last, so onCreate sees a finished box and does not run when Create fails.
  callbacks.onCreate = desc->callbacks.onCreate;
  if (callbacks.onCreate) callbacks.onCreate(this);
  return 1;
}

// With top 5, rows of 20 and a text area starting at 100, item 7 begins at 140. Items above top
// get places above the area, so callers limit i to the window.
core::FloatRect ListBox::RowRect(int i) const {
  const float rowTop = static_cast<float>(i - top) * rowHeight + textArea.top;
  return core::FloatRect(textArea.left + static_cast<float>(textIndent), rowTop, textArea.right,
                         rowTop + rowHeight);
}

int ListBox::Render(int keepTransforms) {
  if (!visible) return 0;
  if (background) background->Render(keepTransforms);
  if (scrollBar) scrollBar->Render(keepTransforms);
  // For an empty list this gives -1, which means no selection.
  if (selection > count - 1) selection = count - 1;

  if (selectionPicture && selection >= top && selection < top + rows) {
    const float h = selectionRect.height;
    // A picture taller than the row is centred on it: at 30 high on a row of 20 it starts 5 pixels
    // above.
    const float t = static_cast<float>(selection - top) * rowHeight + textArea.top -
                    (h - rowHeight) * 0.5f;
    selectionRect.Set(selectionRect.left, t, selectionRect.right, t + h);
    selectionPicture->SetRect(selectionRect);
    selectionPicture->Render(keepTransforms);
  }

  for (int i = top; i < top + rows && i < count; ++i) {
    const uint32_t colour = (markRow && i == markedRow) ? markedColour : textColour;
    if (font) font->DrawText(texts[i], RowRect(i), colour, kRowTextFlags);
    // With showIcons set, an item's value is also the number of its icon, in the order AddItemIcon
    // was called. A value outside that range draws text alone.
    const int icon = values[i];
    if (showIcons && icon >= 0 && icon < kMaxItems && icon < iconCount && icons[icon]) {
      const float left = textArea.left + 5.0f;
      // The icon is half a row high and starts a quarter down, which centres it: 10 pixels high
      // and 5 down in a row of 20.
      const float iconTop = textArea.top + (static_cast<float>(i - top) + 0.25f) * rowHeight;
      icons[icon]->SetRect(
          core::FloatRect(left, iconTop, left + rowHeight * 0.5f, iconTop + rowHeight * 0.5f));
      icons[icon]->Render(keepTransforms);
    }
  }
  return callbacks.onRender ? callbacks.onRender(this) : 0;
}

void ListBox::PickRow(float x, float y) {
  if (!input::Inside(textArea, x, y) || count <= 0 || rowHeight <= 0.0f) return;
  // With the area starting at 100, rows of 20 and top 5, y 147 is the third row shown, item 7. A
  // point below the last item changes nothing, and picking the selected row again still calls
  // onSelect.
  const int index = static_cast<int>((y - textArea.top) / rowHeight) + top;
  if (index >= 0 && index < count) {
    selection = index;
    if (onSelect) onSelect(this, x, y, index);
  }
}

int ListBox::HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                         const uint8_t* released, const uint8_t* doubleClicked, int listLength,
                         int* x, int* y, int* wheel, MouseCursor* cursor) {
  if (!visible || x == nullptr || y == nullptr) return 0;
  float px = static_cast<float>(*x);
  float py = static_cast<float>(*y);
  int result = 0;
  if (scrollBar) {
    // The bar goes first and may move the pointer. Its change is taken over only in the case
    // below; otherwise px and py, written back at the end, restore the caller's position.
    result = scrollBar->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength,
                                    x, y, wheel, cursor);
    // While the thumb is dragged the pointer is held on it, which at the
    // ends of the bar lies on or past the bar's edge: follow the drag there too.
    if (input::StrictlyInside(scrollBar->rect, px, py) || scrollBar->dragging) {
      px = static_cast<float>(*x);
      py = static_cast<float>(*y);
      top = static_cast<int>(scrollBar->value);
    }
  }
  if (rowHints) {
    // Cleared on each call and set again only over a row, so a hint does not linger when the
    // pointer leaves the text. This has to come before OfferHint.
    hasHint = 0;
    for (int i = top; i < top + rows && i < count; ++i) {
      if (input::Inside(RowRect(i), px, py)) {
        hint = texts[i];
        hasHint = 1;
      }
    }
  }
  // Without a wheel pointer the last reading stands in, which makes the movement zero.
  const float wheelNow = wheel != nullptr ? static_cast<float>(*wheel) : lastWheel;
  if (!input::Inside(rect, px, py)) {
    if (input::Has(pressed) || input::Has(held) || input::Has(doubleClicked)) keyboardFocus = 0;
  } else {
    if (input::OfferHint(*this, cursor)) result = 1;
    if (input::Inside(textArea, px, py)) {
      // One wheel notch is 120: a rise from 0 to 120 gives -1 and scrolls up one row. A change of
      // less than 120 is cut to 0.
      top += static_cast<int>((lastWheel - wheelNow) / 120.0f);
      ClampTop();
      if (wheelNow != lastWheel) SetScrollValue(top);
    }
    if (callbacks.onHover) callbacks.onHover(this, px, py);
    // A press that is also a double click is left to the branch below, which picks with its own
    // offset.
    if (input::Has(pressed) && !input::Has(doubleClicked)) {
      keyboardFocus = 1;
      PickRow(px, py);
      if (callbacks.onClick) callbacks.onClick(this, px, py);
    }
    if (input::Has(released) && callbacks.onRelease) callbacks.onRelease(this, px, py);
    if (input::Has(held)) {
      keyboardFocus = 1;
      // This runs on each call while a button is held, so dragging moves the selection and
      // onSelect is called repeatedly.
      PickRow(px, py);
      if (callbacks.onHold) callbacks.onHold(this, px, py);
    }
    if (input::Has(doubleClicked)) {
      keyboardFocus = 1;
      // A double click lands a little below where the player aimed.
      PickRow(px, py - 3.0f);
      if (callbacks.onDoubleClick) callbacks.onDoubleClick(this, px, py);
    }
  }
  *x = static_cast<int>(px);
  *y = static_cast<int>(py);
  // Stored even when the pointer is outside, so turning the wheel elsewhere does not make the list
  // jump when the pointer comes back.
  lastWheel = wheelNow;
  return result;
}

void ListBox::HandleKey(const uint8_t* pressed, const uint8_t*, const uint8_t* repeated,
                        const uint8_t*, int length) {
  if (!keyboardFocus || count <= 0) return;
  auto key = [&](int code) {
    if (code != kScanHome && code != kScanUp && code != kScanEnd && code != kScanDown) return true;
    // The wheel or the bar may have scrolled the selection out of sight; the window is centred on
    // it before the key acts. Selection 40 with 10 rows gives top 35, if the list is long enough.
    if (selection < top || selection > top + rows) {
      top = selection - rows / 2;
      ClampTop();
    }
    switch (code) {
      case kScanHome:
        selection = 0;
        top = 0;
        SetScrollValue(0);
        break;
      case kScanUp:
        if (selection > 0) --selection;
        if (selection < top && top > 0) --top;
        SetScrollValue(top);
        break;
      case kScanEnd:
        selection = count - 1;
        if (top + rows < count - 1) top = count - rows < 0 ? 0 : count - rows;
        SetScrollValue(top);
        break;
      case kScanDown:
        // From no selection (-1) this picks the first item. The window moves only when the
        // selection passes its lower edge.
        if (selection < count - 1) ++selection;
        if (selection >= top + rows) ++top;
        SetScrollValue(top);
        break;
    }
    // Called for each of the four keys, even when the selection stayed where it was, as with Up on
    // the first item. The zeros stand for a pointer position, which a key does not have.
    if (onSelect) onSelect(this, 0.0f, 0.0f, selection);
    return true;
  };
  input::ForEachKey(pressed, length, key);
  input::ForEachKey(repeated, length, key);
}

void ListBox::Move(float dx, float dy) {
  // The base class moves rect first, because the screen rectangles below are worked out from it.
  Control::Move(dx, dy);
  selectionRect = relativeSelectionRect.OffsetBy(rect);
  textArea = relativeTextArea.OffsetBy(rect);
  if (background) background->Move(dx, dy);
  if (scrollBar) scrollBar->SetRect(scrollBarRect.OffsetBy(rect));
}

void ListBox::SetPos(float x, float y) { Move(x - rect.left, y - rect.top); }

void ListBox::SetRect(const core::FloatRect& r) {
  Control::SetRect(r);
  float sx = 1.0f, sy = 1.0f;
  // Without a background picture there is no old size to scale by.
  if (background && background->rect.width > 0.0f && background->rect.height > 0.0f) {
    // The background still has the old size here, so the factors must be taken before it is
    // resized: from 200 to 300 wide gives 1.5, and a relative left of 20 becomes 30. Row height is
    // not scaled, so a taller box shows more rows.
    sx = r.width / background->rect.width;
    sy = r.height / background->rect.height;
    background->SetRect(r);
  }
  auto scale = [sx, sy](core::FloatRect& q) {
    q.Set(q.left * sx, q.top * sy, q.right * sx, q.bottom * sy);
  };
  scale(relativeTextArea);
  scale(relativeSelectionRect);
  scale(scrollBarRect);
  rows = rowHeight > 0.0f ? static_cast<int>(relativeTextArea.height / rowHeight) : 0;
  textArea = relativeTextArea.OffsetBy(rect);
  selectionRect = relativeSelectionRect.OffsetBy(rect);
  if (scrollBar) {
    scrollBar->SetRect(scrollBarRect.OffsetBy(rect));
    SetScrollRange(count > rows ? static_cast<float>(count - rows) : 0.01f);
  }
}

void ListBox::SetAlpha(float alpha) {
  if (background) background->SetAlpha(alpha);
  if (scrollBar) scrollBar->SetAlpha(alpha);
  if (selectionPicture) selectionPicture->SetAlpha(alpha);
  for (int i = 0; i < iconCount; ++i) {
    if (icons[i]) icons[i]->SetAlpha(alpha);
  }
  // Remembered for icons added later, which AddItemIcon gives the same alpha.
  iconAlpha = alpha;
  textColour = WithAlpha(textColour, alpha);
}

void ListBox::Release() {
  background.reset();
  scrollBar.reset();
  font.reset();
  selectionPicture.reset();
  // Texts and values stay in place; Render tests each part's pointer because it may be gone.
  for (auto& icon : icons) icon.reset();
}

void ListBox::Clear() {
  for (int i = 0; i < count && i < kMaxItems; ++i) {
    texts[i] = "";
    iconFiles[i] = "";
  }
  count = 0;
  // The icon sprites themselves remain until AddItemIcon replaces them or Release frees them; the
  // zero count keeps them from being drawn.
  iconCount = 0;
  selection = -1;
  top = 0;
  SetScrollRange(0.0f);
}

void ListBox::AddItem(int value, const core::FixedString& text) {
  if (count >= kMaxItems) return;
  texts[count] = text;
  values[count] = value;
  ++count;
  // The range ends at the largest useful top: 25 items in 10 rows give 15, and a list that fits
  // gives 0.
  SetScrollRange(count > rows ? static_cast<float>(count - rows) : 0.0f);
}

void ListBox::AddItemIcon(const core::FixedString& file) {
  if (iconCount >= kMaxItems) return;
  auto& slot = icons[iconCount];
  slot = std::make_unique<Sprite>();
  if (slot->Create(iconDesc)) {
    slot->texture.Load(file.CStr());
    slot->SetAlpha(iconAlpha);
  }
  iconFiles[iconCount] = file;
  // The number is used up even when the sprite could not be created, so the icons after it keep
  // the numbers that item values refer to.
  ++iconCount;
}

}  // namespace ui
