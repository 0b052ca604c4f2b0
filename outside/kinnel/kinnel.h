#pragma once
// Kinnel: the input system with its keyboard and mouse devices. Keys are
// reported as DirectInput scan codes, the mouse as movement deltas and eight
// button bytes (0x80 = the button took part).
//
// Kinnel reads no window events itself: the window's owner hands every event
// it polls to FeedEvent, and each device's GetState delivers what gathered
// since that device's previous poll and runs the event callbacks.

#include <cstdint>

#include "platform/com/com.h"

union SDL_Event;

namespace kinnel {

using Result = int32_t;  // same values as an HRESULT
constexpr Result kOk = 0;
constexpr Result kFail = static_cast<Result>(0x80004005u);
constexpr Result kInvalidArg = static_cast<Result>(0x80070057u);
constexpr Result kNotAcquired = static_cast<Result>(0x8007000Cu);

// Event callback: data and its length in bytes; the result is ignored.
using EventCallback = int (*)(const void* data, int length);

// Keyboard events (SetEventCallback index).
constexpr int kKeyReleased = 0;  // keys let go since the last poll
constexpr int kKeyRepeated = 1;  // auto-repeats, plus held modifier keys
constexpr int kKeyPressed = 2;   // keys gone down, one entry per press
constexpr int kKeyHeld = 3;      // keys down at the poll or since the last
// Mouse events.
constexpr int kButtonReleased = 0;
constexpr int kButtonRepeated = 1;  // held past the repeat delay
constexpr int kButtonPressed = 2;
constexpr int kButtonHeld = 3;
constexpr int kButtonDoubleClicked = 4;

constexpr int kKeyboardStateSize = 256;
// What the mouse's GetState fills.
struct MouseState {
  int32_t dx;
  int32_t dy;
  int32_t wheel;       // 120 per notch, positive away from the user
  uint8_t buttons[8];  // 0 left, 1 right, 2 middle, 3-4 side buttons
};
static_assert(sizeof(MouseState) == 20);

// Both objects are reference counted: query, add reference and release are
// the first three operations of their tables, the device's own operations
// follow in the order below. QueryInterface answers IID_IUnknown only.
class InputDevice : public IUnknown {
 public:
  virtual Result SetCooperativeLevel(void* window, uint32_t flags) = 0;
  // Input is gathered only between Acquire and Unacquire.
  virtual Result Acquire() = 0;
  virtual Result Unacquire() = 0;
  // Callback for one event index (keyboard 0-3, mouse 0-4); null removes it.
  virtual Result SetEventCallback(int event, EventCallback callback) = 0;
  // Keyboard: size 256, a byte per scan code (0x80 = down).
  // Mouse: size sizeof(MouseState). Runs the callbacks of this poll
  // before it returns.
  virtual Result GetState(uint32_t size, void* data) = 0;

 protected:
  ~InputDevice() = default;
};

class InputSystem : public IUnknown {
 public:
  virtual Result CreateKeyboard(InputDevice** out) = 0;
  virtual Result CreateMouse(InputDevice** out) = 0;

 protected:
  ~InputSystem() = default;
};

// The factory. The instance handle is not used.
Result CreateInputSystem(void* instance, InputSystem** out);

// Hands one polled window event to the input system (key, button, motion,
// wheel and focus events are used, the rest ignored).
void FeedEvent(const SDL_Event& event);

// A held mouse button repeats `delay` s after it went down, then every
// `interval` s (checked at each poll). Defaults 0.5 and 0.1.
void SetButtonRepeat(double delay, double interval);

// DirectInput scan code of an SDL scan code; 0 when the key has none.
uint8_t ScanCodeFromSdl(int sdlScancode);

// Forgets all gathered input and held keys (tests, focus loss).
void ResetInput();

}  // namespace kinnel
