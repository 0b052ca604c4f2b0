#include "outside/kinnel/kinnel.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/com/com_object.h"

namespace kinnel {

namespace {

// SDL scan code -> DirectInput scan code (set-1 values).
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> BuildScanCodeTable() {
  std::array<uint8_t, SDL_NUM_SCANCODES> t{};
  const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                               0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                               0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (int i = 0; i < 26; ++i) {
    t[SDL_SCANCODE_A + i] = letters[i];
  }
  for (int i = 0; i < 9; ++i) {
    t[SDL_SCANCODE_1 + i] = static_cast<uint8_t>(0x02 + i);
  }
  t[SDL_SCANCODE_0] = 0x0B;
  t[SDL_SCANCODE_RETURN] = 0x1C;
  t[SDL_SCANCODE_ESCAPE] = 0x01;
  t[SDL_SCANCODE_BACKSPACE] = 0x0E;
  t[SDL_SCANCODE_TAB] = 0x0F;
  t[SDL_SCANCODE_SPACE] = 0x39;
  t[SDL_SCANCODE_MINUS] = 0x0C;
  t[SDL_SCANCODE_EQUALS] = 0x0D;
  t[SDL_SCANCODE_LEFTBRACKET] = 0x1A;
  t[SDL_SCANCODE_RIGHTBRACKET] = 0x1B;
  t[SDL_SCANCODE_BACKSLASH] = 0x2B;
  t[SDL_SCANCODE_NONUSHASH] = 0x2B;
  t[SDL_SCANCODE_SEMICOLON] = 0x27;
  t[SDL_SCANCODE_APOSTROPHE] = 0x28;
  t[SDL_SCANCODE_GRAVE] = 0x29;
  t[SDL_SCANCODE_COMMA] = 0x33;
  t[SDL_SCANCODE_PERIOD] = 0x34;
  t[SDL_SCANCODE_SLASH] = 0x35;
  t[SDL_SCANCODE_CAPSLOCK] = 0x3A;
  for (int i = 0; i < 10; ++i) {
    t[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(0x3B + i);
  }
  t[SDL_SCANCODE_F11] = 0x57;
  t[SDL_SCANCODE_F12] = 0x58;
  t[SDL_SCANCODE_F13] = 0x64;
  t[SDL_SCANCODE_F14] = 0x65;
  t[SDL_SCANCODE_F15] = 0x66;
  t[SDL_SCANCODE_PRINTSCREEN] = 0xB7;
  t[SDL_SCANCODE_SCROLLLOCK] = 0x46;
  t[SDL_SCANCODE_PAUSE] = 0xC5;
  t[SDL_SCANCODE_INSERT] = 0xD2;
  t[SDL_SCANCODE_HOME] = 0xC7;
  t[SDL_SCANCODE_PAGEUP] = 0xC9;
  t[SDL_SCANCODE_DELETE] = 0xD3;
  t[SDL_SCANCODE_END] = 0xCF;
  t[SDL_SCANCODE_PAGEDOWN] = 0xD1;
  t[SDL_SCANCODE_RIGHT] = 0xCD;
  t[SDL_SCANCODE_LEFT] = 0xCB;
  t[SDL_SCANCODE_DOWN] = 0xD0;
  t[SDL_SCANCODE_UP] = 0xC8;
  t[SDL_SCANCODE_NUMLOCKCLEAR] = 0x45;
  t[SDL_SCANCODE_KP_DIVIDE] = 0xB5;
  t[SDL_SCANCODE_KP_MULTIPLY] = 0x37;
  t[SDL_SCANCODE_KP_MINUS] = 0x4A;
  t[SDL_SCANCODE_KP_PLUS] = 0x4E;
  t[SDL_SCANCODE_KP_ENTER] = 0x9C;
  t[SDL_SCANCODE_KP_1] = 0x4F;
  t[SDL_SCANCODE_KP_2] = 0x50;
  t[SDL_SCANCODE_KP_3] = 0x51;
  t[SDL_SCANCODE_KP_4] = 0x4B;
  t[SDL_SCANCODE_KP_5] = 0x4C;
  t[SDL_SCANCODE_KP_6] = 0x4D;
  t[SDL_SCANCODE_KP_7] = 0x47;
  t[SDL_SCANCODE_KP_8] = 0x48;
  t[SDL_SCANCODE_KP_9] = 0x49;
  t[SDL_SCANCODE_KP_0] = 0x52;
  t[SDL_SCANCODE_KP_PERIOD] = 0x53;
  t[SDL_SCANCODE_KP_EQUALS] = 0x8D;
  t[SDL_SCANCODE_NONUSBACKSLASH] = 0x56;
  t[SDL_SCANCODE_APPLICATION] = 0xDD;
  t[SDL_SCANCODE_LCTRL] = 0x1D;
  t[SDL_SCANCODE_LSHIFT] = 0x2A;
  t[SDL_SCANCODE_LALT] = 0x38;
  t[SDL_SCANCODE_LGUI] = 0xDB;
  t[SDL_SCANCODE_RCTRL] = 0x9D;
  t[SDL_SCANCODE_RSHIFT] = 0x36;
  t[SDL_SCANCODE_RALT] = 0xB8;
  t[SDL_SCANCODE_RGUI] = 0xDC;
  return t;
}

constexpr auto kScanCodes = BuildScanCodeTable();

// Shift, Ctrl and Alt: typing reads Shift from the repeated list, so held
// modifiers are reported there at every poll.
bool IsModifier(uint8_t code) {
  return code == 0x2A || code == 0x36 || code == 0x1D || code == 0x9D || code == 0x38 ||
         code == 0xB8;
}

// Event lists hold at most this many codes, so each fits a 256-byte list
// with its terminator.
constexpr size_t kMaxCodes = 255;

void AddCode(std::vector<uint8_t>& list, uint8_t code) {
  if (list.size() < kMaxCodes) {
    list.push_back(code);
  }
}

// What gathered since the devices' last polls.
struct Gathered {
  bool keyboardOn = false;  // a keyboard is acquired
  bool mouseOn = false;     // a mouse is acquired
  bool keyDown[256] = {};
  std::vector<uint8_t> pressed;
  std::vector<uint8_t> released;
  std::vector<uint8_t> letGo;  // released by the player, not by a focus loss
  std::vector<uint8_t> repeated;
  bool buttonDown[8] = {};
  bool buttonPressed[8] = {};
  bool buttonReleased[8] = {};
  bool buttonDoubleClicked[8] = {};
  double nextButtonRepeat[8] = {};  // s on the platform clock
  double repeatDelay = 0.5;
  double repeatInterval = 0.1;
  int64_t dx = 0;
  int64_t dy = 0;
  int64_t wheel = 0;
  bool focused = false;  // the program's window has the keyboard focus
};

Gathered& State() {
  static Gathered gathered;
  return gathered;
}

// The mouse is read as motion alone, as an exclusive mouse is: while it is
// acquired and the window has the focus the pointer is held and hidden, so
// aiming never stops at a screen edge. Without the focus the pointer is let
// go, so the player can use the other windows.
void UpdateCapture(const Gathered& s) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    return;
  }
  SDL_bool want = s.mouseOn && s.focused ? SDL_TRUE : SDL_FALSE;
  if (SDL_GetRelativeMouseMode() != want) {
    SDL_SetRelativeMouseMode(want);
  }
}

int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    case SDL_BUTTON_X2:
      return 4;
    default:
      return -1;
  }
}

void ReleaseEverything(Gathered& s) {
  // Keys dropped with the focus are not held for another frame.
  s.letGo.clear();
  for (int code = 1; code < 256; ++code) {
    if (s.keyDown[code]) {
      s.keyDown[code] = false;
      AddCode(s.released, static_cast<uint8_t>(code));
    }
  }
  for (int b = 0; b < 8; ++b) {
    if (s.buttonDown[b]) {
      s.buttonDown[b] = false;
      s.buttonReleased[b] = true;
    }
  }
}

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void RunKeyList(EventCallback callback, const std::vector<uint8_t>& codes) {
  if (!callback || codes.empty()) {
    return;
  }
  uint8_t data[kMaxCodes + 1] = {};
  std::memcpy(data, codes.data(), codes.size());
  callback(data, static_cast<int>(codes.size()));
}

void RunButtonList(EventCallback callback, const bool (&flags)[8]) {
  uint8_t data[8] = {};
  bool any = false;
  for (int b = 0; b < 8; ++b) {
    if (flags[b]) {
      data[b] = 0x80;
      any = true;
    }
  }
  if (callback && any) {
    callback(data, 8);
  }
}

class Device final : public platform::ComObject<InputDevice> {
 public:
  explicit Device(bool keyboard) : keyboard_(keyboard) {}
  ~Device() override { Unacquire(); }

  Result SetCooperativeLevel(void*, uint32_t) override { return kOk; }
  Result Acquire() override {
    Gathered& s = State();
    (keyboard_ ? s.keyboardOn : s.mouseOn) = true;
    acquired_ = true;
    if (!keyboard_) {
      s.focused = SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetKeyboardFocus() != nullptr;
      UpdateCapture(s);
    }
    return kOk;
  }
  Result Unacquire() override {
    if (acquired_) {
      Gathered& s = State();
      (keyboard_ ? s.keyboardOn : s.mouseOn) = false;
      acquired_ = false;
      UpdateCapture(s);
    }
    return kOk;
  }
  Result SetEventCallback(int event, EventCallback callback) override {
    int count = keyboard_ ? 4 : 5;
    if (event < 0 || event >= count) {
      return kInvalidArg;
    }
    callbacks_[event] = callback;
    return kOk;
  }
  Result GetState(uint32_t size, void* data) override {
    if (!data) {
      return kInvalidArg;
    }
    if (!acquired_) {
      return kNotAcquired;
    }
    return keyboard_ ? PollKeyboard(size, data) : PollMouse(size, data);
  }

 private:
  Result PollKeyboard(uint32_t size, void* data) {
    if (size != kKeyboardStateSize) {
      return kInvalidArg;
    }
    Gathered& s = State();
    auto* keys = static_cast<uint8_t*>(data);
    // A key that was down at any moment since the last poll counts as held
    // for this frame, as a quick click does: Shift typed with a letter within
    // one slow frame, or let go in the frame that sees the letter, must give
    // the capital, and a quick press must reach code that reads held keys.
    bool down[256];
    std::copy(std::begin(s.keyDown), std::end(s.keyDown), down);
    for (uint8_t code : s.pressed) {
      down[code] = true;
    }
    for (uint8_t code : s.letGo) {
      down[code] = true;
    }
    std::vector<uint8_t> held;
    std::vector<uint8_t> repeated = s.repeated;
    for (int code = 1; code < 256; ++code) {
      keys[code] = down[code] ? 0x80 : 0;
      if (down[code]) {
        AddCode(held, static_cast<uint8_t>(code));
        if (IsModifier(static_cast<uint8_t>(code)) &&
            std::find(repeated.begin(), repeated.end(), code) == repeated.end()) {
          AddCode(repeated, static_cast<uint8_t>(code));
        }
      }
    }
    keys[0] = 0;
    std::vector<uint8_t> released = std::move(s.released);
    std::vector<uint8_t> pressed = std::move(s.pressed);
    s.released.clear();
    s.letGo.clear();
    s.pressed.clear();
    s.repeated.clear();
    RunKeyList(callbacks_[kKeyReleased], released);
    RunKeyList(callbacks_[kKeyRepeated], repeated);
    RunKeyList(callbacks_[kKeyPressed], pressed);
    RunKeyList(callbacks_[kKeyHeld], held);
    return kOk;
  }

  Result PollMouse(uint32_t size, void* data) {
    if (size != sizeof(MouseState)) {
      return kInvalidArg;
    }
    Gathered& s = State();
    MouseState state{};
    state.dx = Saturate(s.dx);
    state.dy = Saturate(s.dy);
    state.wheel = Saturate(s.wheel);
    // A click that went down and up again since the last poll still counts
    // as held for this frame: code that waits for a held button (calling a
    // ball, the strike) would otherwise miss a quick click on a slow frame.
    bool held[8];
    for (int b = 0; b < 8; ++b) {
      held[b] = s.buttonDown[b] || s.buttonPressed[b];
      state.buttons[b] = held[b] ? 0x80 : 0;
    }
    std::memcpy(data, &state, sizeof state);
    bool released[8], pressed[8], doubleClicked[8];
    std::copy(std::begin(s.buttonReleased), std::end(s.buttonReleased), released);
    std::copy(std::begin(s.buttonPressed), std::end(s.buttonPressed), pressed);
    std::copy(std::begin(s.buttonDoubleClicked), std::end(s.buttonDoubleClicked), doubleClicked);
    bool repeated[8] = {};
    double now = platform::NowSeconds();
    for (int b = 0; b < 8; ++b) {
      if (held[b] && now >= s.nextButtonRepeat[b]) {
        repeated[b] = true;
        s.nextButtonRepeat[b] = now + s.repeatInterval;
      }
    }
    s.dx = s.dy = s.wheel = 0;
    std::fill(std::begin(s.buttonReleased), std::end(s.buttonReleased), false);
    std::fill(std::begin(s.buttonPressed), std::end(s.buttonPressed), false);
    std::fill(std::begin(s.buttonDoubleClicked), std::end(s.buttonDoubleClicked), false);
    RunButtonList(callbacks_[kButtonReleased], released);
    RunButtonList(callbacks_[kButtonRepeated], repeated);
    RunButtonList(callbacks_[kButtonPressed], pressed);
    RunButtonList(callbacks_[kButtonHeld], held);
    RunButtonList(callbacks_[kButtonDoubleClicked], doubleClicked);
    return kOk;
  }

  bool keyboard_;
  bool acquired_ = false;
  EventCallback callbacks_[5] = {};
};

class System final : public platform::ComObject<InputSystem> {
 public:
  Result CreateKeyboard(InputDevice** out) override { return Make(true, out); }
  Result CreateMouse(InputDevice** out) override { return Make(false, out); }

 private:
  static Result Make(bool keyboard, InputDevice** out) {
    if (!out) {
      return kInvalidArg;
    }
    *out = new Device(keyboard);
    return kOk;
  }
};

void FeedMotion(Gathered& s, const SDL_MouseMotionEvent& motion) {
  s.dx += motion.xrel;
  s.dy += motion.yrel;
}

}  // namespace

Result CreateInputSystem(void*, InputSystem** out) {
  if (!out) {
    return kInvalidArg;
  }
  *out = new System();
  return kOk;
}

uint8_t ScanCodeFromSdl(int sdlScancode) {
  if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) {
    return 0;
  }
  return kScanCodes[static_cast<size_t>(sdlScancode)];
}

void FeedEvent(const SDL_Event& event) {
  Gathered& s = State();
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (!s.keyboardOn) {
        return;
      }
      uint8_t code = ScanCodeFromSdl(event.key.keysym.scancode);
      if (code == 0) {
        return;
      }
      if (event.type == SDL_KEYUP) {
        if (s.keyDown[code]) {
          s.keyDown[code] = false;
          AddCode(s.released, code);
          AddCode(s.letGo, code);
        }
      } else if (event.key.repeat && s.keyDown[code]) {
        if (!IsModifier(code)) {
          AddCode(s.repeated, code);
        }
      } else if (!s.keyDown[code]) {
        s.keyDown[code] = true;
        AddCode(s.pressed, code);
      }
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = ButtonIndex(event.button.button);
      if (!s.mouseOn || b < 0) {
        return;
      }
      if (event.type == SDL_MOUSEBUTTONUP) {
        if (s.buttonDown[b]) {
          s.buttonDown[b] = false;
          s.buttonReleased[b] = true;
        }
      } else {
        s.buttonDown[b] = true;
        s.buttonPressed[b] = true;
        s.nextButtonRepeat[b] = platform::NowSeconds() + s.repeatDelay;
        if (event.button.clicks >= 2 && event.button.clicks % 2 == 0) {
          s.buttonDoubleClicked[b] = true;
        }
      }
      return;
    }
    case SDL_MOUSEMOTION:
      if (s.mouseOn) {
        FeedMotion(s, event.motion);
      }
      return;
    case SDL_MOUSEWHEEL: {
      if (!s.mouseOn) {
        return;
      }
      int notches = event.wheel.y;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        notches = -notches;
      }
      s.wheel += static_cast<int64_t>(notches) * 120;
      return;
    }
    case SDL_WINDOWEVENT:
      // Keys let go while another window had the focus would stay down.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        ReleaseEverything(s);
        s.focused = false;
        UpdateCapture(s);
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        s.focused = true;
        UpdateCapture(s);
      }
      return;
    default:
      return;
  }
}

void SetButtonRepeat(double delay, double interval) {
  Gathered& s = State();
  s.repeatDelay = std::max(delay, 0.0);
  s.repeatInterval = std::max(interval, 0.0);
}

void ResetInput() {
  Gathered& s = State();
  Gathered kept = s;
  s = Gathered{};
  s.keyboardOn = kept.keyboardOn;
  s.mouseOn = kept.mouseOn;
  s.focused = kept.focused;
}

}  // namespace kinnel
