/*
 * Feeds made-up SDL events into kinnel and checks what reaches the input state in core. Events
 * gather in kinnel until PollInput, which passes them through the registered callbacks into global
 * lists of keys and buttons, the keyboard and button arrays and the mouse delta. The InputFrame
 * fixture sets up the devices and runs frames in the program's order, and that order decides when
 * a key counts as held and when the cursor moves. Tests without the fixture check the scan code
 * table, the list search and the callbacks directly.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include <cstring>
#include <vector>

#include "core/input_state.h"
#include "outside/kinnel/kinnel.h"

namespace {

// The event is a union, so it is zeroed as a whole before the few fields in use are set. Only the
// scan code is filled in, not the key symbol. The repeat flag marks a key-down that the system
// sends again while the key stays down.
SDL_Event Key(Uint32 type, SDL_Scancode code, bool repeat = false) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// A click count of 2 marks the second press of a double click.
SDL_Event Button(Uint32 type, Uint8 button, Uint8 clicks = 1) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.button.button = button;
  e.button.clicks = clicks;
  return e;
}

// Takes position and movement separately so that tests can show that only the movement counts.
SDL_Event Motion(int x, int y, int xrel, int yrel) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = xrel;
  e.motion.yrel = yrel;
  return e;
}

// Counts whole notches; each arrives in the mouse delta as 120.
SDL_Event Wheel(int y) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return e;
}

// Stops at the first zero, which ends a list, or at the list's full size. The matching length
// variables can't be used instead, because a frame doesn't reset them.
std::vector<int> ListOf(const uint8_t* list) {
  std::vector<int> codes;
  for (int i = 0; i < core::kKeyListSize && list[i]; ++i) {
    codes.push_back(list[i]);
  }
  return codes;
}

// The program's frame: clear, poll, with the callbacks registered as at start-up.
class InputFrame : public ::testing::Test {
 protected:
  // ResetInput goes first to drop what an earlier test left in kinnel. The callbacks are
  // registered before the devices are acquired, so they are in place for the first poll. ASSERT
  // stops the setup before a device that was not created is used.
  void SetUp() override {
    kinnel::ResetInput();
    ASSERT_EQ(kinnel::CreateInputSystem(nullptr, &system_), kinnel::kOk);
    ASSERT_EQ(system_->CreateKeyboard(&keyboard_), kinnel::kOk);
    ASSERT_EQ(system_->CreateMouse(&mouse_), kinnel::kOk);
    keyboard_->SetCooperativeLevel(nullptr, 10);
    mouse_->SetCooperativeLevel(nullptr, 10);
    core::ClearInputState();
    core::RegisterInputCallbacks(keyboard_, mouse_);
    keyboard_->Acquire();
    mouse_->Acquire();
    // MoveCursor adds to these globals, so each test needs them back at zero to expect fixed
    // positions.
    core::CursorX = core::CursorY = core::WheelTotal = 0;
  }
  // Undoes SetUp from the inside out: the devices are let go and released before the system that
  // made them.
  void TearDown() override {
    keyboard_->Unacquire();
    mouse_->Unacquire();
    mouse_->Release();
    keyboard_->Release();
    system_->Release();
    kinnel::ResetInput();
  }
  // MoveCursor runs before PollInput and so uses the movement of the previous poll, which
  // ClearFrameInput must leave in place. A movement fed now reaches MouseDelta in this frame and
  // the cursor in the next, which is why the cursor tests run two frames for each movement.
  void Frame() {
    core::ClearFrameInput();
    core::MoveCursor(1024, 768);
    core::PollInput(keyboard_, mouse_);
  }

  kinnel::InputSystem* system_ = nullptr;
  kinnel::InputDevice* keyboard_ = nullptr;
  kinnel::InputDevice* mouse_ = nullptr;
};

}  // namespace

// A quick sample of the table, including an unknown key, which gives 0.
TEST(Kinnel, ScanCodeTable) {
  struct Case {
    SDL_Scancode sdl;
    int dik;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01},   {SDL_SCANCODE_RETURN, 0x1C},   {SDL_SCANCODE_SPACE, 0x39},
      {SDL_SCANCODE_UP, 0xC8},       {SDL_SCANCODE_DOWN, 0xD0},     {SDL_SCANCODE_LEFT, 0xCB},
      {SDL_SCANCODE_RIGHT, 0xCD},    {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_KP_PLUS, 0x4E},
      {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_F1, 0x3B},       {SDL_SCANCODE_F4, 0x3E},
      {SDL_SCANCODE_F12, 0x58},      {SDL_SCANCODE_Q, 0x10},        {SDL_SCANCODE_A, 0x1E},
      {SDL_SCANCODE_L, 0x26},        {SDL_SCANCODE_M, 0x32},        {SDL_SCANCODE_1, 0x02},
      {SDL_SCANCODE_0, 0x0B},        {SDL_SCANCODE_GRAVE, 0x29},    {SDL_SCANCODE_TAB, 0x0F},
      {SDL_SCANCODE_LSHIFT, 0x2A},   {SDL_SCANCODE_RSHIFT, 0x36},   {SDL_SCANCODE_HOME, 0xC7},
      {SDL_SCANCODE_KP_7, 0x47},     {SDL_SCANCODE_KP_0, 0x52},     {SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kinnel::ScanCodeFromSdl(c.sdl), c.dik) << SDL_GetScancodeName(c.sdl);
  }
  // Numbers outside SDL's range must give 0 as well, not read past either end of the table.
  EXPECT_EQ(kinnel::ScanCodeFromSdl(-5), 0);
  EXPECT_EQ(kinnel::ScanCodeFromSdl(100000), 0);
}

// Every key the game or a widget reads, with its keyboard code written out
// (the codes the game's key constants and the edit box's tables use), and
// the game's own constants checked against the same values.
TEST(Kinnel, WholeScanCodeTable) {
    // A pair of an SDL scan code and the keyboard code it must turn into.
    struct Row {
        SDL_Scancode sdl;
        int code;
    };
    const Row letters[] = {
        {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_D, 0x20},
        {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_F, 0x21}, {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23},
        {SDL_SCANCODE_I, 0x17}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25}, {SDL_SCANCODE_L, 0x26},
        {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19},
        {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_R, 0x13}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_T, 0x14},
        {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_X, 0x2D},
        {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_Z, 0x2C},
    };
    const Row digits[] = {
        {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05},
        {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
        {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B},
    };
    // The codes are not one run: F1 to F10 are 0x3B to 0x44, F11 jumps to 0x57 and F13 to 0x64.
    // Working them out from F1 would fail.
    const Row functionKeys[] = {
        {SDL_SCANCODE_F1, 0x3B},  {SDL_SCANCODE_F2, 0x3C},  {SDL_SCANCODE_F3, 0x3D},  {SDL_SCANCODE_F4, 0x3E},
        {SDL_SCANCODE_F5, 0x3F},  {SDL_SCANCODE_F6, 0x40},  {SDL_SCANCODE_F7, 0x41},  {SDL_SCANCODE_F8, 0x42},
        {SDL_SCANCODE_F9, 0x43},  {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_F13, 0x64}, {SDL_SCANCODE_F14, 0x65}, {SDL_SCANCODE_F15, 0x66},
    };
    // The navigation keys carry the code of their keypad twin plus 0x80: Home is 0xC7 and keypad 7
    // is 0x47. Without the high bit the two could not be told apart.
    const Row editing[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},   {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
        {SDL_SCANCODE_RETURN, 0x1C},   {SDL_SCANCODE_SPACE, 0x39},     {SDL_SCANCODE_CAPSLOCK, 0x3A},
        {SDL_SCANCODE_INSERT, 0xD2},   {SDL_SCANCODE_DELETE, 0xD3},    {SDL_SCANCODE_HOME, 0xC7},
        {SDL_SCANCODE_END, 0xCF},      {SDL_SCANCODE_PAGEUP, 0xC9},    {SDL_SCANCODE_PAGEDOWN, 0xD1},
        {SDL_SCANCODE_UP, 0xC8},       {SDL_SCANCODE_DOWN, 0xD0},      {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},    {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
        {SDL_SCANCODE_PAUSE, 0xC5},    {SDL_SCANCODE_APPLICATION, 0xDD},
    };
    // Two SDL keys share 0x2B here, the backslash and the non-US hash, so the table can't be
    // turned round into a one-to-one map.
    const Row punctuation[] = {
        {SDL_SCANCODE_MINUS, 0x0C},      {SDL_SCANCODE_EQUALS, 0x0D},     {SDL_SCANCODE_LEFTBRACKET, 0x1A},
        {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_NONUSHASH, 0x2B},
        {SDL_SCANCODE_SEMICOLON, 0x27},  {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_COMMA, 0x33},      {SDL_SCANCODE_PERIOD, 0x34},     {SDL_SCANCODE_SLASH, 0x35},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    };
    const Row keypad[] = {
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_KP_MULTIPLY, 0x37},
        {SDL_SCANCODE_KP_MINUS, 0x4A},     {SDL_SCANCODE_KP_PLUS, 0x4E},   {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_KP_1, 0x4F},         {SDL_SCANCODE_KP_2, 0x50},      {SDL_SCANCODE_KP_3, 0x51},
        {SDL_SCANCODE_KP_4, 0x4B},         {SDL_SCANCODE_KP_5, 0x4C},      {SDL_SCANCODE_KP_6, 0x4D},
        {SDL_SCANCODE_KP_7, 0x47},         {SDL_SCANCODE_KP_8, 0x48},      {SDL_SCANCODE_KP_9, 0x49},
        {SDL_SCANCODE_KP_0, 0x52},         {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_KP_EQUALS, 0x8D},
    };
    const Row modifiers[] = {
        {SDL_SCANCODE_LCTRL, 0x1D}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_LGUI, 0xDB},
        {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_RGUI, 0xDC},
    };
    // Remembers which SDL codes the rows cover, so that the loop below can demand 0 for the rest.
    // A key added to the table in kinnel needs a row here too, or that loop fails.
    bool listed[SDL_NUM_SCANCODES] = {};
    auto check = [&](const Row* rows, size_t n) {
        for (size_t k = 0; k < n; ++k) {
            EXPECT_EQ(kinnel::ScanCodeFromSdl(rows[k].sdl), rows[k].code) << SDL_GetScancodeName(rows[k].sdl);
            listed[rows[k].sdl] = true;
        }
    };
    check(letters, std::size(letters));
    check(digits, std::size(digits));
    check(functionKeys, std::size(functionKeys));
    check(editing, std::size(editing));
    check(punctuation, std::size(punctuation));
    check(keypad, std::size(keypad));
    check(modifiers, std::size(modifiers));
    // Keys the game has no code for give none, rather than another key's.
    for (int sdl = 0; sdl < SDL_NUM_SCANCODES; ++sdl) {
        if (!listed[sdl]) {
            EXPECT_EQ(kinnel::ScanCodeFromSdl(sdl), 0) << "scan code " << sdl << " "
                                                        << SDL_GetScancodeName(static_cast<SDL_Scancode>(sdl));
        }
    }
    // The game's key constants are the same codes.
    const std::pair<int, int> constants[] = {
        {core::DIK_ESCAPE, 0x01}, {core::DIK_TAB, 0x0F},    {core::DIK_R, 0x13},      {core::DIK_T, 0x14},
        {core::DIK_U, 0x16},      {core::DIK_RETURN, 0x1C}, {core::DIK_L, 0x26},      {core::DIK_GRAVE, 0x29},
        {core::DIK_LSHIFT, 0x2A}, {core::DIK_RSHIFT, 0x36}, {core::DIK_SPACE, 0x39},  {core::DIK_CAPITAL, 0x3A},
        {core::DIK_F1, 0x3B},     {core::DIK_F2, 0x3C},     {core::DIK_F3, 0x3D},     {core::DIK_F4, 0x3E},
        {core::DIK_SUBTRACT, 0x4A}, {core::DIK_ADD, 0x4E},  {core::DIK_NUMPADENTER, 0x9C}, {core::DIK_HOME, 0xC7},
        {core::DIK_UP, 0xC8},     {core::DIK_LEFT, 0xCB},   {core::DIK_RIGHT, 0xCD},  {core::DIK_END, 0xCF},
        {core::DIK_DOWN, 0xD0},
    };
    // The constants are compared with written-out numbers, not with the table's output, so a
    // mistake made in both places can't cancel out.
    for (const auto& [constant, code] : constants) {
        EXPECT_EQ(constant, code);
    }
}

// Follows two keys through going down, repeating and coming up. A released key stays in the held
// list and in KeyboardState for the frame it goes up in and leaves both in the next.
TEST_F(InputFrame, KeyLifecycleAcrossFrames) {
  kinnel::FeedEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
  kinnel::FeedEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_UP));
  Frame();
  // Both keys are new in this frame, so they are pressed and held at once.
  EXPECT_EQ(ListOf(core::KeysPressed), (std::vector<int>{0x01, 0xC8}));
  EXPECT_EQ(ListOf(core::KeysHeld), (std::vector<int>{0x01, 0xC8}));
  EXPECT_TRUE(ListOf(core::KeysReleased).empty());
  EXPECT_EQ(core::KeyboardState[0xC8], 0x80);
  EXPECT_EQ(core::KeysPressedLength, 2);

  // A key-down with the repeat flag goes to the repeated list and must not count as a new press.
  kinnel::FeedEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_UP, true));
  kinnel::FeedEvent(Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
  Frame();
  EXPECT_TRUE(ListOf(core::KeysPressed).empty());
  EXPECT_EQ(ListOf(core::KeysRepeated), (std::vector<int>{0xC8}));
  EXPECT_EQ(ListOf(core::KeysReleased), (std::vector<int>{0x01}));
  EXPECT_EQ(ListOf(core::KeysHeld), (std::vector<int>{0x01, 0xC8})) << "held in the frame it went up";
  EXPECT_EQ(core::KeyboardState[0x01], 0x80);
  // The pressed list is empty while its length still says 2, so code that reads these lists has to
  // stop at the zero and not rely on the length.
  EXPECT_EQ(core::KeysPressedLength, 2) << "lengths are not reset by the frame";

  kinnel::FeedEvent(Key(SDL_KEYUP, SDL_SCANCODE_UP));
  Frame();
  EXPECT_EQ(ListOf(core::KeysHeld), (std::vector<int>{0xC8}));
  EXPECT_EQ(core::KeyboardState[0x01], 0);
  // A frame with no events clears what the last release left behind.
  Frame();
  EXPECT_TRUE(ListOf(core::KeysHeld).empty());
  EXPECT_TRUE(ListOf(core::KeysReleased).empty());
}

// No repeat event is fed. Shift is listed as repeated in each frame it is down, while the 2 key,
// just as much down, is not.
TEST_F(InputFrame, ShiftIsInTheRepeatedListWhileHeld) {
  kinnel::FeedEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT));
  kinnel::FeedEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_2));
  Frame();
  EXPECT_TRUE(core::IsKeyInList(core::DIK_LSHIFT, core::KeysRepeated, 255));
  EXPECT_TRUE(core::IsKeyInList(0x03, core::KeysPressed, 255));
  Frame();
  EXPECT_TRUE(core::IsKeyInList(core::DIK_LSHIFT, core::KeysRepeated, 255));
  EXPECT_FALSE(core::IsKeyInList(0x03, core::KeysRepeated, 255));
}

// A key that was down at any moment since the last poll counts as held for
// that frame, as a quick click does, and is gone from the held keys the next.
TEST_F(InputFrame, AKeyWithinOneFrameIsHeldForThatFrame) {
  using Events = std::vector<SDL_Event>;
  // The before events get a frame of their own, so a case can start with a key already held. The
  // four lists describe the state after the second poll only.
  struct Case {
    const char* name;
    Events before;  // fed and polled in a frame of their own first
    Events within;  // all fed before the one poll
    std::vector<int> pressed, held, repeated, released;
  };
  // Pressed and released keys come in the order of their events, held keys in the order of their
  // codes. Shift (0x2A) pressed before A (0x1E) therefore gives 0x2A, 0x1E as pressed but 0x1E,
  // 0x2A as held. Space let go, pressed and let go again shows up once as pressed, once as held
  // and twice as released.
  const Case cases[] = {
      {"a quick F1", {}, {Key(SDL_KEYDOWN, SDL_SCANCODE_F1), Key(SDL_KEYUP, SDL_SCANCODE_F1)},
       {0x3B}, {0x3B}, {}, {0x3B}},
      {"Shift typed with a letter",
       {},
       {Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT), Key(SDL_KEYDOWN, SDL_SCANCODE_A),
        Key(SDL_KEYUP, SDL_SCANCODE_A), Key(SDL_KEYUP, SDL_SCANCODE_LSHIFT)},
       {0x2A, 0x1E}, {0x1E, 0x2A}, {0x2A}, {0x1E, 0x2A}},
      {"right Shift let go before the letter",
       {},
       {Key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT), Key(SDL_KEYUP, SDL_SCANCODE_RSHIFT),
        Key(SDL_KEYDOWN, SDL_SCANCODE_B), Key(SDL_KEYUP, SDL_SCANCODE_B)},
       {0x36, 0x30}, {0x30, 0x36}, {0x36}, {0x36, 0x30}},
      {"a held key let go and pressed again",
       {Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE)},
       {Key(SDL_KEYUP, SDL_SCANCODE_SPACE), Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE),
        Key(SDL_KEYUP, SDL_SCANCODE_SPACE)},
       {0x39}, {0x39}, {}, {0x39, 0x39}},
      {"a held key let go is held in the frame it went up", {Key(SDL_KEYDOWN, SDL_SCANCODE_UP)},
       {Key(SDL_KEYUP, SDL_SCANCODE_UP)}, {}, {0xC8}, {}, {0xC8}},
      {"Shift held, then the letter typed and Shift let go in one frame",
       {Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT)},
       {Key(SDL_KEYDOWN, SDL_SCANCODE_A), Key(SDL_KEYUP, SDL_SCANCODE_A),
        Key(SDL_KEYUP, SDL_SCANCODE_LSHIFT)},
       {0x1E}, {0x1E, 0x2A}, {0x2A}, {0x1E, 0x2A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops keys left from the case before; the fixture's devices and callbacks stay in use.
    kinnel::ResetInput();
    for (const SDL_Event& e : c.before) kinnel::FeedEvent(e);
    // Runs even when there is nothing to feed before, so each case is checked in its second frame.
    Frame();
    for (const SDL_Event& e : c.within) kinnel::FeedEvent(e);
    Frame();
    EXPECT_EQ(ListOf(core::KeysPressed), c.pressed);
    EXPECT_EQ(ListOf(core::KeysHeld), c.held);
    EXPECT_EQ(ListOf(core::KeysRepeated), c.repeated);
    EXPECT_EQ(ListOf(core::KeysReleased), c.released);
    // Starts at 1 because code 0 is no key but the end of a list. The array must agree with the
    // held list for each code, not just for the keys of the case.
    for (int code = 1; code < 256; ++code) {
      const bool held = std::find(c.held.begin(), c.held.end(), code) != c.held.end();
      EXPECT_EQ(core::KeyboardState[code], held ? 0x80 : 0) << "code " << code;
    }
    // Each case ends with its keys up, so one more frame must leave nothing, including Shift in
    // the repeated list.
    Frame();
    EXPECT_TRUE(ListOf(core::KeysHeld).empty());
    EXPECT_TRUE(ListOf(core::KeysRepeated).empty());
    EXPECT_TRUE(std::all_of(std::begin(core::KeyboardState), std::end(core::KeyboardState),
                            [](uint8_t b) { return b == 0; }));
  }
}

// Events that arrive while the keyboard is unacquired are dropped, not saved up: after Acquire the
// next frame shows no press.
TEST_F(InputFrame, NothingIsGatheredWhileUnacquired) {
  keyboard_->Unacquire();
  kinnel::FeedEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
  EXPECT_EQ(keyboard_->GetState(256, core::KeyboardState), kinnel::kNotAcquired);
  keyboard_->Acquire();
  Frame();
  EXPECT_TRUE(ListOf(core::KeysPressed).empty());
}

// No key-up is fed, so the window event alone has to release the key; otherwise Tab would seem
// stuck after switching windows. Unlike a normal release, the key is gone from the held list in
// the same frame.
TEST_F(InputFrame, FocusLossReleasesHeldKeys) {
  kinnel::FeedEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_TAB));
  Frame();
  SDL_Event focus;
  std::memset(&focus, 0, sizeof focus);
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  kinnel::FeedEvent(focus);
  Frame();
  EXPECT_EQ(ListOf(core::KeysReleased), (std::vector<int>{0x0F}));
  EXPECT_TRUE(ListOf(core::KeysHeld).empty());
}

TEST_F(InputFrame, MouseButtonsMovementAndWheel) {
  kinnel::FeedEvent(Motion(0, 0, 30, 40));
  kinnel::FeedEvent(Motion(0, 0, 5, -10));
  kinnel::FeedEvent(Wheel(2));
  kinnel::FeedEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
  Frame();
  // Movements within a frame are added up: 30 + 5 across and 40 - 10 down. The wheel's two notches
  // make 2 * 120 = 240 in the third value.
  EXPECT_EQ(core::MouseDelta[0], 35);
  EXPECT_EQ(core::MouseDelta[1], 30);
  EXPECT_EQ(core::MouseDelta[2], 240);
  EXPECT_EQ(core::MouseButtonsPressed[0], 0x80);
  EXPECT_EQ(core::MouseButtonsHeld[0], 0x80);
  EXPECT_EQ(core::MouseButtons[0], 0x80);
  EXPECT_EQ(core::CursorX, 0) << "the cursor moves with the previous poll";

  kinnel::FeedEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
  // The right button is index 1 in the arrays and the middle one index 2, though SDL numbers them
  // 3 and 2.
  kinnel::FeedEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2));
  Frame();
  // The cursor and the wheel total now take up the first frame's movement, while the delta itself
  // is back at 0 because no new motion came.
  EXPECT_EQ(core::CursorX, 35);
  EXPECT_EQ(core::CursorY, 30);
  EXPECT_EQ(core::WheelTotal, 240);
  EXPECT_EQ(core::MouseDelta[0], 0);
  EXPECT_EQ(core::MouseButtonsReleased[0], 0x80);
  EXPECT_EQ(core::MouseButtonsPressed[0], 0);
  EXPECT_EQ(core::MouseButtonsPressed[1], 0x80);
  EXPECT_EQ(core::MouseButtonsDoubleClicked[1], 0x80);
  // A button that was down before is no longer held in the frame it goes up, which differs from
  // keys.
  EXPECT_EQ(core::MouseButtonsHeld[0], 0);
}

// Press and release both fall before one poll. The button still has to be seen as held for that
// frame, or code that looks only at the held state would miss quick clicks.
TEST_F(InputFrame, AClickWithinOneFrameIsHeldForThatFrame) {
  kinnel::FeedEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
  kinnel::FeedEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
  Frame();
  EXPECT_EQ(core::MouseButtonsPressed[0], 0x80);
  EXPECT_EQ(core::MouseButtonsReleased[0], 0x80);
  EXPECT_EQ(core::MouseButtonsHeld[0], 0x80);
  EXPECT_EQ(core::MouseButtons[0], 0x80);
  Frame();
  EXPECT_EQ(core::MouseButtonsHeld[0], 0);
  EXPECT_EQ(core::MouseButtons[0], 0);
}

TEST_F(InputFrame, HeldButtonRepeats) {
  // With both times at zero the button repeats at each poll, so the test needs no waiting.
  kinnel::SetButtonRepeat(0.0, 0.0);
  kinnel::FeedEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE));
  Frame();
  EXPECT_EQ(core::MouseButtonsRepeated[2], 0x80);
  Frame();
  EXPECT_EQ(core::MouseButtonsRepeated[2], 0x80);
  kinnel::FeedEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE));
  Frame();
  EXPECT_EQ(core::MouseButtonsRepeated[2], 0);

  // With 3600 as the first value no repeat can come due within the two frames, yet the button must
  // still be reported as held.
  kinnel::SetButtonRepeat(3600.0, 0.1);
  kinnel::FeedEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE));
  Frame();
  Frame();
  EXPECT_EQ(core::MouseButtonsRepeated[2], 0);
  EXPECT_EQ(core::MouseButtonsHeld[2], 0x80);
  // The repeat times belong to kinnel as a whole, not to this device, so the long one is not left
  // behind.
  kinnel::SetButtonRepeat(0.5, 0.1);
}

TEST_F(InputFrame, CursorStaysOnTheScreen) {
  // The cases build on each other, since the cursor is not reset between them. Its limits are 1024
  // - 32 = 992 and 768 - 32 = 736. The third case moves 10 back from 992 to 982 while y stops at
  // 736, and the last one shows that a huge movement still ends at 0.
  struct Case {
    int dx, dy;
    int x, y;
  } cases[] = {
      {-50, -50, 0, 0}, {5000, 100, 992, 100}, {-10, 5000, 982, 736}, {-2000000000, 0, 0, 736}};
  for (const Case& c : cases) {
    kinnel::FeedEvent(Motion(0, 0, c.dx, c.dy));
    Frame();
    Frame();
    EXPECT_EQ(core::CursorX, c.x);
    EXPECT_EQ(core::CursorY, c.y);
  }
}

// Motion is summed as it comes, wherever the system pointer would be: past an
// edge the cursor waits at the edge and leaves it with the first movement
// back, and a long drag one way keeps reporting every count.
TEST_F(InputFrame, MotionPastTheEdgesNeverDrifts) {
  // A chain again, each row starting where the last one ended. Two movements of -250 leave x at 0,
  // and +30 then gives 30 at once; a position counted on beyond the edge would still be at 0. On
  // the right side 5000 stops at 992, and -1 leads straight to 991.
  struct Case {
    int dx, dy;
    int cursorX, cursorY;
  } cases[] = {{100, 200, 100, 200},  {-250, 0, 0, 200},    {-250, 0, 0, 200},   {30, 0, 30, 200},
               {5000, 0, 992, 200},   {-1, 0, 991, 200},    {0, -900, 991, 0},   {0, 2, 991, 2},
               {0, 9000, 991, 736},   {-991, -736, 0, 0}};
  for (const Case& c : cases) {
    // The absolute position of a held pointer means nothing; only xrel/yrel count.
    kinnel::FeedEvent(Motion(512, 384, c.dx, c.dy));
    // The first frame polls the movement, the second applies it to the cursor.
    Frame();
    Frame();
    EXPECT_EQ(core::CursorX, c.cursorX) << c.dx << "," << c.dy;
    EXPECT_EQ(core::CursorY, c.cursorY) << c.dx << "," << c.dy;
  }
}

TEST_F(InputFrame, EveryCountOfALongDragIsReported) {
  int total = 0;
  for (int i = 0; i < 7; ++i) {
    kinnel::FeedEvent(Motion(0, 384, -250, 0));
    // Leaves out MoveCursor, so the total comes from the polled movement alone. The drag is longer
    // than the screen is wide: 7 * -250 = -1750.
    core::ClearFrameInput();
    core::PollInput(keyboard_, mouse_);
    total += core::MouseDelta[0];
  }
  EXPECT_EQ(total, -1750);
}

// The search ends at the first zero or after n entries, whichever comes first. 0x39 sits at index
// 2, so n = 2 misses it, and 0xC8 lies behind a zero and is not found. A count of zero or less
// finds nothing, and code 0 never matches, though the list contains zeros.
TEST(InputState, IsKeyInList) {
  const uint8_t list[6] = {0x01, 0x1C, 0x39, 0, 0xC8, 0};
  struct Case {
    int code;
    int n;
    int found;
  } cases[] = {{0x01, 55, 1}, {0x39, 55, 1}, {0x39, 2, 0}, {0xC8, 55, 0},
               {0x01, 0, 0},  {0x1C, -3, 0}, {0, 55, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(core::IsKeyInList(c.code, list, c.n), c.found) << c.code << " " << c.n;
  }
  const uint8_t empty[4] = {0, 0x01, 0, 0};
  EXPECT_EQ(core::IsKeyInList(0x01, empty, 4), 0);
  // A null list counts as empty even with a positive count.
  EXPECT_EQ(core::IsKeyInList(0x01, nullptr, 4), 0);
}

// Calls the callbacks directly with counts no real frame would bring. A key list takes at most 255
// codes, leaving index 255 for the closing zero; the button length stops at 8. The globals stay
// changed afterwards, which InputFrame tests undo with ClearInputState in SetUp.
TEST(InputState, CallbacksCutLongEvents) {
  std::vector<uint8_t> many(1000, 0x1E);
  core::OnKeysPressed(many.data(), 1000);
  EXPECT_EQ(core::KeysPressedLength, 255);
  EXPECT_EQ(core::KeysPressed[254], 0x1E);
  EXPECT_EQ(core::KeysPressed[255], 0);
  core::OnButtonsPressed(many.data(), 1000);
  EXPECT_EQ(core::MouseButtonsPressedLength, 8);
  // A null pointer or a negative count is taken as an empty event, whatever the other argument
  // says.
  core::OnKeysHeld(nullptr, 10);
  EXPECT_EQ(core::KeysHeldLength, 0);
  core::OnKeysReleased(many.data(), -4);
  EXPECT_EQ(core::KeysReleasedLength, 0);
  EXPECT_EQ(core::KeysReleased[0], 0);
}

TEST_F(InputFrame, DeviceCallsRefuseBadArguments) {
  uint8_t small[16];
  kinnel::MouseState state;
  // The size must fit the device exactly, not just be large enough: the mouse refuses 256 bytes
  // and takes only the size of its own state, while the keyboard takes 256 and refuses 16.
  struct Case {
    kinnel::InputDevice* device;
    uint32_t size;
    void* data;
    kinnel::Result result;
  } cases[] = {
      {keyboard_, sizeof small, small, kinnel::kInvalidArg},
      {keyboard_, 256, nullptr, kinnel::kInvalidArg},
      {mouse_, 256, core::KeyboardState, kinnel::kInvalidArg},
      {mouse_, sizeof state, &state, kinnel::kOk},
      {keyboard_, 256, core::KeyboardState, kinnel::kOk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.device->GetState(c.size, c.data), c.result);
  }
  // Slot 4 exists for the mouse, where it takes the double-click callback, but not for the
  // keyboard. A negative slot is refused too.
  EXPECT_EQ(keyboard_->SetEventCallback(4, core::OnKeysHeld), kinnel::kInvalidArg);
  EXPECT_EQ(mouse_->SetEventCallback(4, core::OnButtonsDoubleClicked), kinnel::kOk);
  EXPECT_EQ(mouse_->SetEventCallback(-1, core::OnButtonsHeld), kinnel::kInvalidArg);
  EXPECT_EQ(system_->CreateMouse(nullptr), kinnel::kInvalidArg);
  // SetUp passes null as the first argument and succeeds, so it is the missing place for the
  // result that is refused here.
  EXPECT_EQ(kinnel::CreateInputSystem(nullptr, nullptr), kinnel::kInvalidArg);
}
