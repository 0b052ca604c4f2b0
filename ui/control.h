// Widget base: the abstract Control every widget derives from, its creation
// record ControlDesc and the seven callbacks a screen binds to a widget.
#pragma once

#include <cstdint>

#include "core/value_types.h"

namespace ui {

class Control;
class MouseCursor;

// Callback slots, in the order of the callback fields.
enum ControlCallback : int {
  OnCreate = 0,       // void(widget): end of a successful Create
  OnRender = 1,       // int(widget): during Render
  OnHover = 2,        // void(widget, x, y): every HandleMouse with the pointer inside
  OnClick = 3,        // left button went down inside, not a double click
  OnHold = 4,         // left button held inside
  OnRelease = 5,      // left button let go inside
  OnDoubleClick = 6,  // left button double-clicked inside
  CallbackCount = 7
};

using CreateCallback = void (*)(Control* widget);
using RenderCallback = int (*)(Control* widget);
// x and y are the pointer position in screen pixels.
using PointerCallback = void (*)(Control* widget, float x, float y);

// The seven handlers in ControlCallback order; null means none.
struct ControlCallbacks {
  CreateCallback onCreate = nullptr;
  RenderCallback onRender = nullptr;
  PointerCallback onHover = nullptr;
  PointerCallback onClick = nullptr;
  PointerCallback onHold = nullptr;
  PointerCallback onRelease = nullptr;
  PointerCallback onDoubleClick = nullptr;
};

// Creation record base. Records live on the owner's stack for one Create.
class ControlDesc {
 public:
  virtual ~ControlDesc() = default;

  ControlCallbacks callbacks;
  int visible = 1;
  int enabled = 1;
  int hasHint = 0;
  core::FixedString hint;
};

// Bit set in an event list byte when the button took part in the event.
inline constexpr uint8_t kButtonEvent = 0x80;

class Control {
 public:
  Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Builds the widget from its record; 1 on success, 0 on failure. Never throws.
  virtual int Create(const ControlDesc& desc) = 0;
  // Draws while visible; keepTransforms 1 saves and restores the device's
  // world, view and projection transforms around the draw.
  virtual int Render(int keepTransforms) = 0;
  // The frame's five mouse lists (8 bytes each, byte 0 the left button),
  // their length, the cursor position and wheel total by address, and the
  // cursor that takes hints (may be null). 1 when a hint was offered.
  virtual int HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                          const uint8_t* released, const uint8_t* doubleClicked, int listLength,
                          int* x, int* y, int* wheel, MouseCursor* cursor);
  // The frame's four zero-terminated key lists and how many entries to read.
  virtual void HandleKey(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                         const uint8_t* released, int length);
  // Stores a handler in slot index; a slot of another signature, or an index
  // outside 0..6, is ignored.
  virtual void SetCallback(CreateCallback fn, int index);
  virtual void SetCallback(RenderCallback fn, int index);
  virtual void SetCallback(PointerCallback fn, int index);
  // Rectangle changes, in screen pixels.
  virtual void Move(float dx, float dy);
  virtual void SetPos(float x, float y);
  virtual void GetRect(core::FloatRect* out) const;
  virtual void SetRect(const core::FloatRect& rect);
  // One opacity 0..1 for the whole widget.
  virtual void SetAlpha(float alpha) = 0;
  // Frees the device objects; Create may be called again.
  virtual void Release() = 0;
  virtual ~Control() = default;

  ControlCallbacks callbacks;
  core::FloatRect rect;
  int visible = 1;
  int enabled = 1;
  int highlight = 0;
  int hasHint = 0;
  core::FixedString hint;

 protected:
  // Copies hint and callbacks from the record and fires OnCreate; the last
  // step of every successful Create.
  void FinishCreate(const ControlDesc& desc);
};

}  // namespace ui
