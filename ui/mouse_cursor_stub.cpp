// Placeholder until the cursor widget is written: keeps the interface the
// application core uses and draws nothing.
#include "ui/mouse_cursor.h"

#include <cstring>

namespace ui {

MouseCursorDesc::MouseCursorDesc() {
  std::memset(&pointerMaterial, 0, sizeof pointerMaterial);
  std::memset(&hintMaterial, 0, sizeof hintMaterial);
  hintFace.Assign("Arial");
}
MouseCursorDesc::~MouseCursorDesc() = default;

MouseCursor::MouseCursor() = default;
MouseCursor::~MouseCursor() { Release(); }

int MouseCursor::Create(const MouseCursorDesc& desc) {
  shown = 0;
  return desc.device != nullptr ? 1 : 0;
}

void MouseCursor::Release() { shown = 0; }
void MouseCursor::Render() {}
void MouseCursor::SetHint(const core::FixedString&) {}
void MouseCursor::SetPos(float, float) {}

}  // namespace ui
