// The program's frame driver and state switch, in-process on a device
// without a display: loading-screen passes, the save-and-skip frames, the
// cursor bounds and the quit code. The menus and the game are the
// placeholders, so the interface chooses nothing and a game asks to leave.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "app/states.h"
#include "core/globals.h"
#include "core/input_state.h"
#include "outside/kinnel/kinnel.h"
#include "outside/lumetra/lumetra.h"
#include "platform/d3d8/device.h"
#include "screens/screen_zastavka.h"
#include "tests/support/headless_interface.h"
#include "ui/edit_box.h"

namespace {

using test_support::HeadlessInterface;

// Small enough that the cursor cases below can be worked out by hand.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Clears the whole event union first, so the fields not set here read as zero. Just the scancode
// names the key; the keycode stays 0.
SDL_Event KeyEvent(uint32_t type, SDL_Scancode code) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.key.keysym.scancode = code;
  return e;
}

// One device, loading screen and keyboard serve the whole suite, so the current state, the cursor
// and the present count carry over from test to test. That is why the tests switch to Interface
// themselves and compare present counts with a value taken beforehand, not with fixed numbers.
class AppStates : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The menus load their click and move sounds from the start folder.
    namespace fs = std::filesystem;
    folder = fs::path(TARNVIK_TEST_TMP) / "app_states";
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    fs::copy(fs::path(TARNVIK_RUN_DIR) / "data" / "sound", folder / "data" / "sound",
             fs::copy_options::recursive);
    // Kept before the switch, so that the teardown can go back before it deletes the folder.
    previous = fs::current_path();
    fs::current_path(folder);
    interface = new HeadlessInterface(kWidth, kHeight);
    ASSERT_NE(interface->GetDevice(), nullptr);
    core::Direct3DUnit = interface;
    core::ScreenWidth = kWidth;
    core::ScreenHeight = kHeight;
    core::TheZastavka = new screens::ScreenZastavka();
    ASSERT_EQ(kinnel::CreateInputSystem(nullptr, &core::InputUnit), 0);
    ASSERT_EQ(core::InputUnit->CreateKeyboard(&core::KeyboardUnit), 0);
    // The input state is emptied before the callbacks are registered and the keyboard acquired, so
    // the first frame starts with no key down.
    core::ClearInputState();
    core::RegisterInputCallbacks(core::KeyboardUnit, nullptr);
    core::KeyboardUnit->Acquire();
  }

  static void TearDownTestSuite() {
    // The state is left first, while the device, the loading screen and the keyboard it may use
    // still exist. The keyboard is then released before the input system that created it, and the
    // device goes after the global pointer to it is cleared.
    app::LeaveGameState();
    core::CurrentGameState = core::GameState::None;
    delete core::TheZastavka;
    core::TheZastavka = nullptr;
    if (core::KeyboardUnit != nullptr) core::KeyboardUnit->Release();
    if (core::InputUnit != nullptr) core::InputUnit->Release();
    core::KeyboardUnit = nullptr;
    core::InputUnit = nullptr;
    core::Direct3DUnit = nullptr;
    delete interface;
    interface = nullptr;
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }

  // Undoes what a test may leave behind even when it stops at a failed assertion: a pending reset
  // would make the next frame do something else than draw.
  void SetUp() override {
    core::DeviceResetRequest = core::kResetNone;
    core::CanContinueGame = 0;
  }

  static uint64_t Presents() {
    platform::DrawCounters counters;
    EXPECT_TRUE(platform::GetDrawCounters(interface->GetDevice(), &counters));
    return counters.presents;
  }

  static inline HeadlessInterface* interface = nullptr;
  static inline std::filesystem::path folder, previous;
};

TEST_F(AppStates, ChangingToTheCurrentStateDoesNothing) {
  ASSERT_EQ(app::ChangeGameState(core::GameState::Interface), 1);
  // Asking for the state already current counts as success, so the result is 1 and not the 0 of a
  // failed change.
  EXPECT_EQ(app::ChangeGameState(core::GameState::Interface), 1);
  EXPECT_EQ(core::CurrentGameState, core::GameState::Interface);
}

TEST_F(AppStates, LeavingAGamePassesThroughTheLoadingScreen) {
  struct Case {
    int state;
    int continueAfter;  // CanContinueGame after a game asked for the menus
  } cases[] = {{core::GameState::Game, 1}, {core::GameState::NetworkGame, 0}};
  // Each case takes two frames. With 10 presents before, the first frame shows the loading screen
  // (11) and leaves Interface pending; the second switches to Interface and draws it (12).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    app::ChangeGameState(core::GameState::Interface);
    // Set directly, without ChangeGameState, so the row's enter does not run and the frame itself
    // meets a game that asks to leave.
    core::CurrentGameState = c.state;
    // Raised for both kinds of game: the plain game has to keep it, the network game has to clear
    // it.
    core::CanContinueGame = 1;
    const uint64_t before = Presents();
    ASSERT_EQ(app::DoFrame(), 0);
    EXPECT_EQ(core::CurrentGameState, core::GameState::Zastavka);
    EXPECT_EQ(core::PendingGameState, core::GameState::Interface);
    EXPECT_EQ(core::TheZastavka->captionIndex, 3);
    EXPECT_EQ(core::CanContinueGame, c.continueAfter);
    EXPECT_EQ(Presents(), before + 1);
    ASSERT_EQ(app::DoFrame(), 0);
    EXPECT_EQ(core::CurrentGameState, core::GameState::Interface);
    EXPECT_EQ(Presents(), before + 2);
  }
}

TEST_F(AppStates, ResumingAGameClearsTheContinueFlag) {
  app::ChangeGameState(core::GameState::Interface);
  core::CanContinueGame = 1;
  ASSERT_EQ(app::ChangeGameState(core::GameState::Game), 1);
  EXPECT_EQ(core::CanContinueGame, 0);
  app::ChangeGameState(core::GameState::Interface);
}

TEST_F(AppStates, ResetRequestSavesAndSkipsTheFrame) {
  app::ChangeGameState(core::GameState::Interface);
  // The save pass uses up the whole frame: it moves the request on to kResetRecreate and presents
  // nothing.
  core::DeviceResetRequest = core::kResetSave;
  const uint64_t before = Presents();
  ASSERT_EQ(app::DoFrame(), 0);
  EXPECT_EQ(core::DeviceResetRequest, core::kResetRecreate);
  EXPECT_EQ(Presents(), before);
  // Taken back before another frame could act on it and rebuild the device.
  core::DeviceResetRequest = core::kResetNone;
}

// The count stands still for three frames, two with L held and the one that reads the release; the
// fourth adds one.
TEST_F(AppStates, HoldingLFreezesTheScreenUntilReleased) {
  app::ChangeGameState(core::GameState::Interface);
  const uint64_t before = Presents();
  kinnel::FeedEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_L));
  ASSERT_EQ(app::DoFrame(), 0);
  ASSERT_EQ(app::DoFrame(), 0);
  EXPECT_EQ(Presents(), before);
  kinnel::FeedEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_L));
  ASSERT_EQ(app::DoFrame(), 0);
  EXPECT_EQ(Presents(), before) << "L was still down during the frame that saw it go up";
  ASSERT_EQ(app::DoFrame(), 0);
  EXPECT_EQ(Presents(), before + 1);
  EXPECT_EQ(core::DeviceResetRequest, core::kResetNone);
}

TEST_F(AppStates, LIsALetterWhileAnEditBoxIsTypedIn) {
  app::ChangeGameState(core::GameState::Interface);
  {
    // The box lives in this block alone, so the check after it runs once its destructor has.
    ui::EditBox box;
    box.editing = 1;
    const uint64_t before = Presents();
    kinnel::FeedEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_L));
    ASSERT_EQ(app::DoFrame(), 0);
    ASSERT_EQ(app::DoFrame(), 0);
    EXPECT_EQ(Presents(), before + 2) << "the frames go on while L types";
    // The release is fed and read by a frame while the box is still being edited. Otherwise L
    // would stay down and freeze the frames of the tests that follow.
    kinnel::FeedEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_L));
    ASSERT_EQ(app::DoFrame(), 0);
    box.editing = 0;
  }
  EXPECT_FALSE(ui::AnyEditBoxEditing()) << "a box that is gone types nothing";
}

TEST_F(AppStates, CursorStaysOnTheScreen) {
  app::ChangeGameState(core::GameState::Interface);
  // The cases run in order, each from where the last one left the cursor. The limit is 32 pixels
  // short of the right and bottom edges: 640 - 32 = 608 and 480 - 32 = 448. The third case starts
  // at (0, 448) and moves by (10, -10) to (10, 438), which shows that moves within the bounds are
  // not altered.
  struct Case {
    int dx, dy;
    int x, y;
  } cases[] = {
      {5000, -5000, kWidth - 32, 0},
      {-100000, 100000, 0, kHeight - 32},
      {10, -10, 10, kHeight - 42},
  };
  for (const Case& c : cases) {
    core::MouseDelta[0] = c.dx;
    core::MouseDelta[1] = c.dy;
    // With the third delta at zero, the frame must leave WheelTotal as it was.
    core::MouseDelta[2] = 0;
    const int wheel = core::WheelTotal;
    ASSERT_EQ(app::DoFrame(), 0);
    EXPECT_EQ(core::CursorX, c.x);
    EXPECT_EQ(core::CursorY, c.y);
    EXPECT_EQ(core::WheelTotal, wheel);
  }
}

// A registered row is all the frame driver needs: its hooks run in order and
// a failing enter reaches the log text and the caller.
TEST_F(AppStates, TheFrameDriverWalksARegisteredRow) {
  // Static, because the hooks are lambdas without captures and can still reach it; cleared because
  // it outlives one run of the test.
  static std::string calls;
  calls.clear();
  app::StateRow row;
  row.name = "probe";
  row.enter = [] { calls += "e"; };
  row.frame = [] {
    calls += "f";
    return true;
  };
  row.draw = [] { calls += "d"; };
  row.leave = [] { calls += "l"; };
  app::RegisterState(core::GameState::StartPanel, row);
  // Starts from another state, since a change to the current one would do nothing and enter would
  // not be called.
  app::ChangeGameState(core::GameState::Interface);
  ASSERT_EQ(app::ChangeGameState(core::GameState::StartPanel), 1);
  const uint64_t before = Presents();
  ASSERT_EQ(app::DoFrame(), 0);
  EXPECT_EQ(Presents(), before + 1);
  ASSERT_EQ(app::ChangeGameState(core::GameState::Interface), 1);
  // "e" comes from the change into the state, "f" and "d" from the single DoFrame, and "l" from
  // the change away.
  EXPECT_EQ(calls, "efdl");

  // Throws a plain string, which ChangeGameState has to catch, keep for LastStateError and turn
  // into a result of 0.
  row.enter = [] { throw "probe failed"; };
  app::RegisterState(core::GameState::StartPanel, row);
  EXPECT_EQ(app::ChangeGameState(core::GameState::StartPanel), 0);
  EXPECT_STREQ(app::LastStateError(), "probe failed");
  // Puts the program's own rows back before the next change, so later tests do not meet the probe.
  app::InstallStateRows();
  app::ChangeGameState(core::GameState::Interface);
}

// Last: the quit request stays posted for the rest of the run.
TEST_F(AppStates, QuitStateEndsWithCodeOne) {
  app::ChangeGameState(core::GameState::Interface);
  // Starts at a value the quit does not use, so the 1 checked at the end must come from
  // QuitRequested.
  int code = -1;
  EXPECT_FALSE(app::QuitRequested(&code));
  ASSERT_EQ(app::ChangeGameState(core::GameState::Quit), 1);
  const uint64_t before = Presents();
  ASSERT_EQ(app::DoFrame(), 0);
  EXPECT_EQ(Presents(), before);
  ASSERT_TRUE(app::QuitRequested(&code));
  EXPECT_EQ(code, 1);
}

}  // namespace
