// Mouse pointer picture with widget hints. Owned by the application core
// (TheCursor): created at start-up and after a device reset, moved to the
// input position and drawn last in every frame.
#pragma once

#include <cstdint>

#include "core/value_types.h"
#include "platform/d3d8/d3d8.h"

namespace ui {

// Creation record of the MouseCursor.
class MouseCursorDesc {
 public:
  MouseCursorDesc();
  virtual ~MouseCursorDesc();

  D3DMATERIAL8 pointerMaterial;
  int pointerBlendMode = 0;
  core::FloatRect pointerRect;          // pointer size in pixels, at (0, 0)
  core::FixedString pointerFile;
  IDirect3DDevice8* device = nullptr;   // required; not owned
  int pointerAlpha = 0;                 // blend the picture's alpha channel
  D3DMATERIAL8 hintMaterial;
  int hintBlendMode = 0;
  core::FixedString hintFile;
  int hintAlpha = 0;
  uint32_t hintColour = 0xFFFFFFFF;     // ARGB
  core::FixedString hintFace;           // "Arial"
  int hintSize = 10;                    // points
};

class MouseCursor {
 public:
  MouseCursor();
  MouseCursor(const MouseCursor&) = delete;
  MouseCursor& operator=(const MouseCursor&) = delete;

  // Builds pointer, hint box and hint font; 0 without a device. Not shown yet.
  virtual int Create(const MouseCursorDesc& desc);
  virtual void Release();
  // Draws pointer and hint while shown.
  virtual void Render();
  // A widget under the pointer offers its hint for this frame.
  virtual void SetHint(const core::FixedString& text);
  // Pointer top-left corner in pixels.
  virtual void SetPos(float x, float y);
  virtual ~MouseCursor();

  int shown = 0;  // set by the application core; nothing is drawn while 0
};

}  // namespace ui
