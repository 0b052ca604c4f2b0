/*
 * Supplies the default behaviour widgets inherit: hit testing with callback dispatch, handler
 * slots and rectangle changes. A derived Create ends with FinishCreate, which installs the
 * handlers that HandleMouse later calls.
 */
#include "ui/control.h"

#include "ui/mouse_cursor.h"

namespace ui {

int Control::HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* /*repeated*/,
                         const uint8_t* released, const uint8_t* doubleClicked, int /*listLength*/,
                         int* x, int* y, int* /*wheel*/, MouseCursor* cursor) {
  if (!visible || x == nullptr || y == nullptr) return 0;
  // Read once, so all handlers get the same position even if one changes the caller's coordinates;
  // the values are written back at the end.
  const float px = static_cast<float>(*x);
  const float py = static_cast<float>(*y);
  int offered = 0;
  // Edges count as inside: a rect from 10 to 20 accepts both 10 and 20.
  const bool inside = rect.left <= px && px <= rect.right && rect.top <= py && py <= rect.bottom;
  if (inside) {
    auto has = [](const uint8_t* list) { return list != nullptr && (list[0] & kButtonEvent) != 0; };
    if (cursor != nullptr && hasHint && hint.Length() > 0) {
      cursor->SetHint(hint);
      offered = 1;
    }
    if (callbacks.onHover) callbacks.onHover(this, px, py);
    // A press that is also a double click goes to onDoubleClick alone, not to onClick.
    if (callbacks.onClick && has(pressed) && !has(doubleClicked)) callbacks.onClick(this, px, py);
    if (callbacks.onRelease && has(released)) callbacks.onRelease(this, px, py);
    if (callbacks.onHold && has(held)) callbacks.onHold(this, px, py);
    if (callbacks.onDoubleClick && has(doubleClicked)) callbacks.onDoubleClick(this, px, py);
  }
  *x = static_cast<int>(px);
  *y = static_cast<int>(py);
  return offered;
}

void Control::HandleKey(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int) {}

void Control::SetCallback(CreateCallback fn, int index) {
  // A handler of this signature fits slot 0 alone; any other index leaves the callbacks unchanged.
  if (index == OnCreate) callbacks.onCreate = fn;
}

void Control::SetCallback(RenderCallback fn, int index) {
  if (index == OnRender) callbacks.onRender = fn;
}

void Control::SetCallback(PointerCallback fn, int index) {
  switch (index) {
    case OnHover: callbacks.onHover = fn; break;
    case OnClick: callbacks.onClick = fn; break;
    case OnHold: callbacks.onHold = fn; break;
    case OnRelease: callbacks.onRelease = fn; break;
    case OnDoubleClick: callbacks.onDoubleClick = fn; break;
    default: break;
  }
}

void Control::Move(float dx, float dy) { rect = rect.Translate(dx, dy); }

void Control::SetPos(float x, float y) {
  // Keeps the size: width 40 moved to x 100 gives a right edge of 140.
  rect.Set(x, y, x + rect.width, y + rect.height);
}

void Control::GetRect(core::FloatRect* out) const {
  if (out != nullptr) *out = rect;
}

void Control::SetRect(const core::FloatRect& r) { rect = r; }

void Control::FinishCreate(const ControlDesc& desc) {
  hint = desc.hint;
  hasHint = desc.hasHint;
  callbacks.onCreate = desc.callbacks.onCreate;
  // Runs before the other six handlers are copied, so one of those set inside onCreate is
  // overwritten by the record's.
  if (callbacks.onCreate) callbacks.onCreate(this);
  callbacks.onRender = desc.callbacks.onRender;
  callbacks.onHover = desc.callbacks.onHover;
  callbacks.onClick = desc.callbacks.onClick;
  callbacks.onHold = desc.callbacks.onHold;
  callbacks.onRelease = desc.callbacks.onRelease;
  callbacks.onDoubleClick = desc.callbacks.onDoubleClick;
}

}  // namespace ui
