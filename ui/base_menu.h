// Screen base: the abstract BaseMenu of every menu screen, window and
// in-game screen. Its owner constructs it, calls Init, sets visible, then
// once a frame feeds it input (OnMouse, OnKeys), steps its slide (Animate)
// and draws it (Render); deleting it releases its widgets.
#pragma once

#include <cstdint>

namespace ui {

class Control;
class MouseCursor;

// Plays the interface's move sound (the owner of that sound sets it and
// checks the sound switch); null: silent. Every focus step calls it once.
extern void (*MenuMoveSoundPlayer)();

// Scan codes of the focus keys.
inline constexpr uint8_t kScanUp = 200;
inline constexpr uint8_t kScanDown = 208;

class BaseMenu {
 public:
  BaseMenu() = default;
  BaseMenu(const BaseMenu&) = delete;
  BaseMenu& operator=(const BaseMenu&) = delete;

  // Reads the screen's keys and creates its widgets; 0 on the first failure.
  virtual int Init() = 0;
  // Draws the widgets with Render(keepTransforms); nothing while not visible.
  virtual int Render(int keepTransforms) = 0;
  // The ten arguments of Control::HandleMouse; 0.
  virtual int OnMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                      const uint8_t* released, const uint8_t* doubleClicked, int listLength,
                      int* x, int* y, int* wheel, MouseCursor* cursor) = 0;
  // The four key lists and how many entries to read.
  virtual int OnKeys(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                     const uint8_t* released, int length) = 0;
  // Never called; kept for the slot order.
  virtual void Hook1(int, int) {}
  virtual void Hook2(int, int) {}
  // One slide step: 1 enter forward, 2 leave forward, -1 enter backward,
  // -2 leave backward; dt in slide units. Nonzero while still moving.
  virtual int Animate(int direction, float dt) {
    (void)direction;
    (void)dt;
    return 1;
  }
  // One opacity 0..1 for every widget.
  virtual void SetAlpha(float alpha) { (void)alpha; }
  // Releases and deletes every widget; Init may run again.
  virtual void Release() = 0;
  // Widgets to their start positions before a slide in from below / above.
  virtual void PrepareEnterForward() {}
  virtual void PrepareEnterBack() {}
  virtual ~BaseMenu() = default;

  int visible = 0;
  float slideTime = 0.0f;
  int focusIndex = 0;

 protected:
  // ---- Focus rules shared by the screens with a column of buttons ----
  // Up and Down in the pressed list, then in the repeated list (each up to
  // length entries, ending at a 0), move focusIndex over count entries,
  // wrapping at both ends, with one move sound a step. The steps taken.
  int StepFocus(const uint8_t* pressed, const uint8_t* repeated, int length, int count);
  // The OnHover rule of focusable button number index: a pointer resting
  // where this screen's last hover saw it only clears the button's hover
  // look, so it does not take the focus back from the keys; otherwise the
  // button takes the focus (move sound when it was not highlighted).
  void HoverFocus(Control* button, int index, float x, float y);
  // Each button's highlight := (focusIndex == its index); null entries skipped.
  void SyncHighlights(Control* const* buttons, int count) const;
  // The visible entries among buttons: hidden buttons take no focus.
  static int CountFocusable(Control* const* buttons, int count);

  // Where the last hover of this screen saw the pointer.
  float lastHoverX = -1.0e9f;
  float lastHoverY = -1.0e9f;
};

}  // namespace ui
