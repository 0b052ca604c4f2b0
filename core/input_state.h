#pragma once
// The frame's keyboard and mouse input, gathered once per frame from the
// input devices by the nine event callbacks and read by every screen.

#include <cstdint>

#include "outside/kinnel/kinnel.h"

namespace core {

using InputEventCallback = kinnel::EventCallback;

// ---- Key lists: zero-terminated DirectInput scan codes of this frame ----
constexpr int kKeyListSize = 256;
extern uint8_t KeysReleased[kKeyListSize];
extern uint8_t KeysRepeated[kKeyListSize];
extern uint8_t KeysPressed[kKeyListSize];
extern uint8_t KeysHeld[kKeyListSize];
// Bytes the input library reported with each list's event.
extern int KeysReleasedLength;
extern int KeysRepeatedLength;
extern int KeysPressedLength;
extern int KeysHeldLength;

// ---- Mouse button lists: one byte per button, 0x80 = took part ----
constexpr int kButtonListSize = 8;
extern uint8_t MouseButtonsReleased[kButtonListSize];
extern uint8_t MouseButtonsRepeated[kButtonListSize];
extern uint8_t MouseButtonsPressed[kButtonListSize];
extern uint8_t MouseButtonsHeld[kButtonListSize];
extern uint8_t MouseButtonsDoubleClicked[kButtonListSize];
extern int MouseButtonsReleasedLength;
extern int MouseButtonsRepeatedLength;
extern int MouseButtonsPressedLength;
extern int MouseButtonsHeldLength;
extern int MouseButtonsDoubleClickedLength;

// ---- Device state and cursor ----
extern uint8_t KeyboardState[256];  // the keyboard poll's buffer
extern int32_t MouseDelta[3];       // dx, dy, wheel of the last poll
extern uint8_t MouseButtons[8];     // the mouse poll's button bytes
extern int CursorX;                 // pixels, 0..ScreenWidth - 32
extern int CursorY;                 // pixels, 0..ScreenHeight - 32
extern int WheelTotal;              // sum of all wheel movements

// ---- The nine callbacks: copy the event's bytes into their list (cut to
// the list's size, a key list keeps its terminator), store the length, 0 ----
int OnKeysReleased(const void* data, int length);
int OnKeysRepeated(const void* data, int length);
int OnKeysPressed(const void* data, int length);
int OnKeysHeld(const void* data, int length);
int OnButtonsReleased(const void* data, int length);
int OnButtonsRepeated(const void* data, int length);
int OnButtonsPressed(const void* data, int length);
int OnButtonsHeld(const void* data, int length);
int OnButtonsDoubleClicked(const void* data, int length);

// 1 when scanCode occurs among the first n bytes of list before its first
// zero byte, else 0. A null list or n <= 0 gives 0.
int IsKeyInList(int scanCode, const uint8_t* list, int n);
// This frame's key lists asked for one key: gone down, held, let go.
bool KeyPressed(int scanCode);
bool KeyHeld(int scanCode);
bool KeyReleased(int scanCode);

// ---- The cycle ----
// Start-up: every list, state buffer, delta and length zero.
void ClearInputState();
// Each frame before the poll: the lists, KeyboardState and MouseButtons
// zero; lengths and MouseDelta kept.
void ClearFrameInput();
// Registers the callbacks: keyboard events 0, 2, 3, 1, then mouse 0, 2, 1, 3, 4.
void RegisterInputCallbacks(kinnel::InputDevice* keyboard, kinnel::InputDevice* mouse);
// Moves the cursor by the last poll's movement and adds the wheel to
// WheelTotal; the cursor stays within 0..screenWidth - 32, 0..screenHeight - 32.
void MoveCursor(int screenWidth, int screenHeight);
// Polls the keyboard into KeyboardState, then the mouse into MouseDelta and
// MouseButtons; either device may be null.
void PollInput(kinnel::InputDevice* keyboard, kinnel::InputDevice* mouse);

// Scan codes the program tests.
constexpr int DIK_ESCAPE = 0x01;
constexpr int DIK_TAB = 0x0F;
constexpr int DIK_R = 0x13;
constexpr int DIK_T = 0x14;
constexpr int DIK_U = 0x16;
constexpr int DIK_RETURN = 0x1C;
constexpr int DIK_L = 0x26;
constexpr int DIK_GRAVE = 0x29;
constexpr int DIK_LSHIFT = 0x2A;
constexpr int DIK_RSHIFT = 0x36;
constexpr int DIK_SPACE = 0x39;
constexpr int DIK_CAPITAL = 0x3A;
constexpr int DIK_F1 = 0x3B;
constexpr int DIK_F2 = 0x3C;
constexpr int DIK_F3 = 0x3D;
constexpr int DIK_F4 = 0x3E;
constexpr int DIK_SUBTRACT = 0x4A;
constexpr int DIK_ADD = 0x4E;
constexpr int DIK_NUMPADENTER = 0x9C;
constexpr int DIK_HOME = 0xC7;
constexpr int DIK_UP = 0xC8;
constexpr int DIK_LEFT = 0xCB;
constexpr int DIK_RIGHT = 0xCD;
constexpr int DIK_END = 0xCF;
constexpr int DIK_DOWN = 0xD0;

}  // namespace core
