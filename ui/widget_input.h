// Small helpers the composite widgets share for reading a frame's input.
// Private to ui/.
#pragma once

#include <cstdint>

#include "core/value_types.h"
#include "ui/control.h"
#include "ui/mouse_cursor.h"

namespace ui::input {

// The left button's byte of a mouse event list has the event bit.
inline bool Has(const uint8_t* list) { return list != nullptr && (list[0] & kButtonEvent) != 0; }

// Edges count as inside.
inline bool Inside(const core::FloatRect& r, float x, float y) {
  return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

// Edges count as outside.
inline bool StrictlyInside(const core::FloatRect& r, float x, float y) {
  return r.left < x && x < r.right && r.top < y && y < r.bottom;
}

// Hands the widget's hint to the cursor when it has one; true when it did.
inline bool OfferHint(const Control& widget, MouseCursor* cursor) {
  if (cursor == nullptr || !widget.hasHint || widget.hint.Length() == 0) return false;
  cursor->SetHint(widget.hint);
  return true;
}

// Calls fn(scanCode) for each entry of a zero-terminated key list, up to
// length entries; fn returns false to stop.
template <typename Fn>
void ForEachKey(const uint8_t* list, int length, Fn fn) {
  if (list == nullptr) return;
  for (int i = 0; i < length && list[i] != 0; ++i) {
    if (!fn(static_cast<int>(list[i]))) return;
  }
}

// The widget's callbacks in their usual order: hover; click (not in a
// double-click frame); release; hold; double click.
inline void FirePointer(Control* w, const uint8_t* pressed, const uint8_t* held,
                        const uint8_t* released, const uint8_t* doubleClicked, float x, float y) {
  const ControlCallbacks& cb = w->callbacks;
  if (cb.onHover) cb.onHover(w, x, y);
  if (Has(pressed) && !Has(doubleClicked) && cb.onClick) cb.onClick(w, x, y);
  if (Has(released) && cb.onRelease) cb.onRelease(w, x, y);
  if (Has(held) && cb.onHold) cb.onHold(w, x, y);
  if (Has(doubleClicked) && cb.onDoubleClick) cb.onDoubleClick(w, x, y);
}

// Record callbacks without OnCreate (the parts of a composite get these).
inline ControlCallbacks WithoutCreate(const ControlCallbacks& cb) {
  ControlCallbacks out = cb;
  out.onCreate = nullptr;
  return out;
}

}  // namespace ui::input
