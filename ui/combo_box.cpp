/*
 * Joins a value field, an arrow button and a drop-down list into one choice widget. The list holds
 * the selection; Render copies its text and icon into the value field every frame, so adding,
 * clearing or choosing items needs no extra update. Mouse input goes to the three parts first,
 * then the combo decides whether to open or close the list. Keys reach the parts while the combo
 * is active or highlighted.
 */
#include "ui/combo_box.h"

#include "ui/widget_input.h"

namespace ui {
namespace {

constexpr int kScanEsc = 1;
// The two Enter keys have separate codes, so HandleKey tests for both.
constexpr int kScanEnter = 28;
constexpr int kScanKeypadEnter = 156;
constexpr int kScanDown = 208;

}  // namespace

// Unlike other records, this one starts hidden; the owner sets visible to show the combo.
ComboBoxDesc::ComboBoxDesc() { visible = 0; }

ComboBox::~ComboBox() { Release(); }

int ComboBox::Create(const ControlDesc& base) {
  const auto* desc = dynamic_cast<const ComboBoxDesc*>(&base);
  if (desc == nullptr || desc->device == nullptr) return 0;
  // Comes after the checks, so a record of the wrong type or without a device leaves the existing
  // combo intact.
  Release();
  rect = desc->rect;
  visible = desc->visible;
  const ControlCallbacks partCallbacks = input::WithoutCreate(desc->callbacks);

  // Works on a copy because ImageButton's Create writes its caption layout back into the record it
  // is given.
  ImageButtonDesc field = desc->valueField;
  field.visible = visible;
  field.device = desc->device;
  field.callbacks = partCallbacks;
  field.hasHint = desc->partsHint;
  field.hint = desc->hint;
  field.rect = desc->valueField.rect.OffsetBy(rect);
  // Kept in screen pixels for the hit test in HandleMouse; Move refreshes it.
  valueRect = field.rect;
  valueField = std::make_unique<ImageButton>();
  if (!valueField->Create(field)) return 0;

  ButtonDesc arrowDesc = desc->arrow;
  arrowDesc.visible = visible;
  arrowDesc.device = desc->device;
  arrowDesc.callbacks = partCallbacks;
  arrowDesc.hasHint = desc->partsHint;
  arrowDesc.hint = desc->hint;
  arrowDesc.rect = desc->arrow.rect.OffsetBy(rect);
  arrowRect = arrowDesc.rect;
  arrow = std::make_unique<Button>();
  if (!arrow->Create(arrowDesc)) return 0;

  // The list's rect is already in screen pixels, so it is not offset like the other two.
  ListBoxDesc listDesc = desc->list;
  listDesc.visible = visible;
  listDesc.device = desc->device;
  listDesc.callbacks = partCallbacks;
  listDesc.onSelect = desc->onSelect;
  listDesc.hasHint = desc->partsHint;
  listDesc.hint = desc->hint;
  list = std::make_unique<ListBox>();
  if (!list->Create(listDesc)) return 0;

  // The list starts closed even when the combo is visible.
  list->visible = 0;
  list->selection = desc->initialSelection;
  onSelect = desc->onSelect;
  hint = desc->hint;
  hasHint = desc->hasHint;
  return 1;
}

void ComboBox::Open() {
  // The focus is set along with visible because HandleMouse closes an open list that has no focus
  // while neither button is armed.
  list->visible = 1;
  list->keyboardFocus = 1;
}

void ComboBox::Close() {
  list->visible = 0;
  list->keyboardFocus = 0;
}

int ComboBox::Render(int keepTransforms) {
  if (!visible || !list || !valueField || !arrow) return 0;
  const int chosen = list->selection;
  Sprite* icon = valueField->icon;
  // A selection of -1, or one past the last item, shows an empty caption and no icon.
  if (chosen < 0 || chosen >= list->count) {
    valueField->caption = "";
    if (icon) icon->visible = 0;
  } else {
    valueField->caption = list->texts[chosen];
    // Icons are looked up by the item's value, not its row: row 2 with value 5 uses iconFiles[5],
    // and with an iconCount of 4 the icon is hidden.
    const int number = list->values[chosen];
    if (icon && list->iconCount > 0) {
      if (number >= 0 && number < list->iconCount) {
        const core::FixedString& file = list->iconFiles[number];
        if (file.NotEquals(shownIcon)) {
          icon->texture.Load(file.CStr());
          shownIcon = file;
        }
        icon->visible = 1;
      } else {
        icon->visible = 0;
      }
    }
  }
  valueField->Render(keepTransforms);
  arrow->Render(keepTransforms);
  // Drawn last so that the open list lies over the other parts.
  list->Render(keepTransforms);
  return 0;
}

int ComboBox::HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                          const uint8_t* released, const uint8_t* doubleClicked, int listLength,
                          int* x, int* y, int* wheel, MouseCursor* cursor) {
  if (!list || !valueField || !arrow || x == nullptr || y == nullptr) return 0;
  valueField->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y,
                          wheel, cursor);
  arrow->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel,
                     cursor);
  // The list sees the press before the combo can close it below, so the clicked row is taken
  // first.
  int result = list->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x,
                                 y, wheel, cursor);
  if (!visible) return 0;
  const float px = static_cast<float>(*x);
  const float py = static_cast<float>(*y);
  const bool press = input::Has(pressed);
  const bool partArmed = valueField->armed || arrow->armed;

  if (!input::Inside(rect, px, py)) {
    // An open list may lie outside the combo's rect; while it has focus, a press there keeps the
    // combo active, so keys still reach it.
    if (press && !partArmed && !list->keyboardFocus) {
      highlight = 0;
      active = 0;
    }
  } else {
    highlight = 1;
    active = 1;
    if (input::OfferHint(*this, cursor)) result = 1;
  }
  if (input::Inside(arrowRect, px, py)) {
    valueField->highlight = 1;
    if (press) Open();
  }
  if (input::Inside(valueRect, px, py) && press) Open();
  // A press on the arrow has just set visible and focus, so the list stays open in this same call
  // unless the pointer is already over its text area.
  if (list->visible) {
    valueField->highlight = 1;
    if (input::Inside(list->textArea, px, py)) {
      // The list has already taken the row and reported it.
      if (press) Close();
    } else if (!list->keyboardFocus && !valueField->armed && !arrow->armed) {
      Close();
    }
  }
  return result;
}

void ComboBox::HandleKey(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                         const uint8_t* released, int length) {
  if (!visible || !(active || highlight) || !list || !valueField || !arrow) return;
  valueField->HandleKey(pressed, held, repeated, released, length);
  arrow->HandleKey(pressed, held, repeated, released, length);
  if (list->visible) {
    list->keyboardFocus = 1;
    // The list handles the keys first, so the selection reported below includes a move made in the
    // same frame.
    list->HandleKey(pressed, held, repeated, released, length);
    input::ForEachKey(pressed, length, [&](int code) {
      if (code != kScanEsc && code != kScanEnter && code != kScanKeypadEnter) return true;
      // Reported before Close, so the handler still finds the list open. Esc reports the current
      // selection just as Enter does; it does not restore an earlier one.
      if (onSelect) onSelect(this, 0.0f, 0.0f, list->selection);
      Close();
      return false;
    });
  } else {
    input::ForEachKey(pressed, length, [&](int code) {
      if (code != kScanDown) return true;
      Open();
      return false;
    });
  }
}

void ComboBox::Move(float dx, float dy) {
  Control::Move(dx, dy);
  if (!list || !valueField || !arrow) return;
  list->Move(dx, dy);
  valueField->Move(dx, dy);
  arrow->Move(dx, dy);
  // The hit rectangles are read back from the moved parts so that clicks follow them.
  arrow->GetRect(&arrowRect);
  valueField->GetRect(&valueRect);
  if (list->visible && onSelect) onSelect(this, 0.0f, 0.0f, list->selection);
  Close();
}

// Goes through Move, so it also closes an open list: from left 200 to x 250 is a move by 50.
void ComboBox::SetPos(float x, float y) { Move(x - rect.left, y - rect.top); }

void ComboBox::SetRect(const core::FloatRect&) {}

void ComboBox::SetAlpha(float alpha) {
  if (list) list->SetAlpha(alpha);
  if (valueField) valueField->SetAlpha(alpha);
  if (arrow) arrow->SetAlpha(alpha);
}

void ComboBox::Release() {
  list.reset();
  valueField.reset();
  arrow.reset();
  // The next Create makes a new icon sprite; a remembered name could make Render skip loading its
  // texture.
  shownIcon = "";
}

void ComboBox::Clear() {
  if (list) list->Clear();
}

void ComboBox::AddItem(int value, const core::FixedString& text) {
  if (list) list->AddItem(value, text);
}

void ComboBox::AddItemIcon(const core::FixedString& file) {
  if (list) list->AddItemIcon(file);
}

}  // namespace ui
