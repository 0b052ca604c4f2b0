/*
 * Keeps one frame's input in global arrays. The callbacks replace the lists with the bytes of each
 * event, PollInput fills the state buffers and the mouse delta, and MoveCursor turns that delta
 * into the cursor position and the wheel total. The key queries scan the lists and take no part in
 * filling them. All of this is shared without a lock, so the calls that fill, clear and read it
 * must not overlap.
 */
#include "core/input_state.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace core {

uint8_t KeysReleased[kKeyListSize];
uint8_t KeysRepeated[kKeyListSize];
uint8_t KeysPressed[kKeyListSize];
uint8_t KeysHeld[kKeyListSize];
int KeysReleasedLength;
int KeysRepeatedLength;
int KeysPressedLength;
int KeysHeldLength;

uint8_t MouseButtonsReleased[kButtonListSize];
uint8_t MouseButtonsRepeated[kButtonListSize];
uint8_t MouseButtonsPressed[kButtonListSize];
uint8_t MouseButtonsHeld[kButtonListSize];
uint8_t MouseButtonsDoubleClicked[kButtonListSize];
int MouseButtonsReleasedLength;
int MouseButtonsRepeatedLength;
int MouseButtonsPressedLength;
int MouseButtonsHeldLength;
int MouseButtonsDoubleClickedLength;

uint8_t KeyboardState[256];
int32_t MouseDelta[3];
uint8_t MouseButtons[8];
int CursorX;
int CursorY;
int WheelTotal;

namespace {

// A key list keeps its last byte zero so readers always find the end; a
// longer event is cut.
int CopyKeys(uint8_t* list, int* length, const void* data, int bytes) {
  // A null pointer or a negative length counts as an empty event. A 300-byte event is cut to 255
  // bytes, so list[255] stays zero.
  int n = data ? std::clamp(bytes, 0, kKeyListSize - 1) : 0;
  // The whole list is wiped first: after an event of five keys, one of two would otherwise leave
  // three old codes behind it.
  std::memset(list, 0, kKeyListSize);
  if (n > 0) {
    std::memcpy(list, data, static_cast<size_t>(n));
  }
  *length = n;
  return 0;
}

int CopyButtons(uint8_t* list, int* length, const void* data, int bytes) {
  // All 8 bytes may be filled, because a button list is read by position and needs no terminator.
  int n = data ? std::clamp(bytes, 0, kButtonListSize) : 0;
  std::memset(list, 0, kButtonListSize);
  if (n > 0) {
    std::memcpy(list, data, static_cast<size_t>(n));
  }
  *length = n;
  return 0;
}

// Leaves the lengths alone, so between this and the next event a length can be nonzero while its
// list is all zero.
void ClearLists() {
  std::memset(KeysReleased, 0, sizeof KeysReleased);
  std::memset(KeysRepeated, 0, sizeof KeysRepeated);
  std::memset(KeysPressed, 0, sizeof KeysPressed);
  std::memset(KeysHeld, 0, sizeof KeysHeld);
  std::memset(KeyboardState, 0, sizeof KeyboardState);
  std::memset(MouseButtonsReleased, 0, sizeof MouseButtonsReleased);
  std::memset(MouseButtonsRepeated, 0, sizeof MouseButtonsRepeated);
  std::memset(MouseButtonsPressed, 0, sizeof MouseButtonsPressed);
  std::memset(MouseButtonsHeld, 0, sizeof MouseButtonsHeld);
  std::memset(MouseButtonsDoubleClicked, 0, sizeof MouseButtonsDoubleClicked);
  std::memset(MouseButtons, 0, sizeof MouseButtons);
}

}  // namespace

int OnKeysReleased(const void* data, int length) {
  return CopyKeys(KeysReleased, &KeysReleasedLength, data, length);
}
int OnKeysRepeated(const void* data, int length) {
  return CopyKeys(KeysRepeated, &KeysRepeatedLength, data, length);
}
int OnKeysPressed(const void* data, int length) {
  return CopyKeys(KeysPressed, &KeysPressedLength, data, length);
}
int OnKeysHeld(const void* data, int length) {
  return CopyKeys(KeysHeld, &KeysHeldLength, data, length);
}
int OnButtonsReleased(const void* data, int length) {
  return CopyButtons(MouseButtonsReleased, &MouseButtonsReleasedLength, data, length);
}
int OnButtonsRepeated(const void* data, int length) {
  return CopyButtons(MouseButtonsRepeated, &MouseButtonsRepeatedLength, data, length);
}
int OnButtonsPressed(const void* data, int length) {
  return CopyButtons(MouseButtonsPressed, &MouseButtonsPressedLength, data, length);
}
int OnButtonsHeld(const void* data, int length) {
  return CopyButtons(MouseButtonsHeld, &MouseButtonsHeldLength, data, length);
}
int OnButtonsDoubleClicked(const void* data, int length) {
  return CopyButtons(MouseButtonsDoubleClicked, &MouseButtonsDoubleClickedLength, data, length);
}

// The zero byte ends the search, so scan code 0 is never found, and n bounds a list that has no
// terminator. In {0x1C, 0x39, 0} the code 0x39 matches at i = 1.
int IsKeyInList(int scanCode, const uint8_t* list, int n) {
  if (!list) {
    return 0;
  }
  for (int i = 0; i < n && list[i] != 0; ++i) {
    if (list[i] == scanCode) {
      return 1;
    }
  }
  return 0;
}

// These pass the full list size, not the stored length: the terminator ends the scan, and the
// lengths are stale after ClearFrameInput.
bool KeyPressed(int scanCode) { return IsKeyInList(scanCode, KeysPressed, kKeyListSize) != 0; }
bool KeyHeld(int scanCode) { return IsKeyInList(scanCode, KeysHeld, kKeyListSize) != 0; }
bool KeyReleased(int scanCode) { return IsKeyInList(scanCode, KeysReleased, kKeyListSize) != 0; }

// CursorX, CursorY and WheelTotal keep their values, so the pointer does not jump.
void ClearInputState() {
  ClearLists();
  std::memset(MouseDelta, 0, sizeof MouseDelta);
  KeysReleasedLength = KeysRepeatedLength = KeysPressedLength = KeysHeldLength = 0;
  MouseButtonsReleasedLength = MouseButtonsRepeatedLength = MouseButtonsPressedLength = 0;
  MouseButtonsHeldLength = MouseButtonsDoubleClickedLength = 0;
}

void ClearFrameInput() { ClearLists(); }

// A null device is skipped; its lists then stay as the last clear left them.
void RegisterInputCallbacks(kinnel::InputDevice* keyboard, kinnel::InputDevice* mouse) {
  if (keyboard) {
    keyboard->SetEventCallback(kinnel::kKeyReleased, OnKeysReleased);
    keyboard->SetEventCallback(kinnel::kKeyPressed, OnKeysPressed);
    keyboard->SetEventCallback(kinnel::kKeyHeld, OnKeysHeld);
    keyboard->SetEventCallback(kinnel::kKeyRepeated, OnKeysRepeated);
  }
  if (mouse) {
    mouse->SetEventCallback(kinnel::kButtonReleased, OnButtonsReleased);
    mouse->SetEventCallback(kinnel::kButtonPressed, OnButtonsPressed);
    mouse->SetEventCallback(kinnel::kButtonRepeated, OnButtonsRepeated);
    mouse->SetEventCallback(kinnel::kButtonHeld, OnButtonsHeld);
    mouse->SetEventCallback(kinnel::kButtonDoubleClicked, OnButtonsDoubleClicked);
  }
}

void MoveCursor(int screenWidth, int screenHeight) {
  // Wide sums: a wild delta must clamp, not overflow.
  WheelTotal = static_cast<int>(
      std::clamp<int64_t>(int64_t{WheelTotal} + MouseDelta[2], INT32_MIN, INT32_MAX));
  // The delta is added on every call and not used up here, so a second call without a new poll
  // moves the cursor twice.
  int64_t x = int64_t{CursorX} + MouseDelta[0];
  int64_t y = int64_t{CursorY} + MouseDelta[1];
  // With a width of 1024, x = 1000 and dx = 50 give 1050, cut to 992. The upper bound is applied
  // last; std::clamp would be undefined for a screen under 32 pixels, where the bounds cross.
  x = std::min<int64_t>(std::max<int64_t>(x, 0), screenWidth - 32);
  y = std::min<int64_t>(std::max<int64_t>(y, 0), screenHeight - 32);
  CursorX = static_cast<int>(x);
  CursorY = static_cast<int>(y);
}

void PollInput(kinnel::InputDevice* keyboard, kinnel::InputDevice* mouse) {
  if (keyboard) {
    keyboard->GetState(sizeof KeyboardState, KeyboardState);
  }
  if (mouse) {
    kinnel::MouseState state{};
    if (mouse->GetState(sizeof state, &state) == kinnel::kOk) {
      MouseDelta[0] = state.dx;
      MouseDelta[1] = state.dy;
      MouseDelta[2] = state.wheel;
      std::memcpy(MouseButtons, state.buttons, sizeof MouseButtons);
    } else {
      // Without this a failed poll would leave the last movement in place, and MoveCursor would go
      // on drifting by it each frame.
      std::memset(MouseDelta, 0, sizeof MouseDelta);
    }
  }
}

}  // namespace core
