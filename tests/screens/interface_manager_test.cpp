// The interface manager's frame as a table: the screen shown, the slide,
// the open window and the frame's keys decide who gets the input, what the
// slide does, which settings are stored and what the spine is told.
#include "screens/interface_manager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/input_state.h"
#include "core/lan_link.h"
#include "game/session_state.h"
#include "outside/brintor/brintor.h"
#include "screens/exit_to_windows_menu.h"
#include "screens/saved_interface_state.h"
#include "tests/support/free_port.h"
#include "ui/base_menu.h"
#include "ui/mp3_player.h"

namespace fs = std::filesystem;
using namespace screens;

namespace {

// Who took part in one frame.
struct Log {
  // A mouse call adds "S" or "X" and a keys call adds "K" or "x", so "S0K0" proves that screen 0
  // got the mouse first and the keys second.
  std::string input;     // "S<n>" per screen fed, "X" exit question
  std::string animate;   // "<n>:<dir>" per Animate call
  std::string prepared;  // "<n>F" / "<n>B"
  std::string stored;    // "P" player, "O" options, "G" game selection, "N" network name
  int clicks = 0, moves = 0;
  float lastDt = 0;
  void Clear() { *this = Log(); }
} frameLog;

// Writes each call into frameLog under its id instead of drawing or reacting. The public fields
// steer it: they decide whether Init succeeds, how long a slide lasts and whether a click asks for
// another menu.
class FakeScreen : public ui::BaseMenu {
 public:
  explicit FakeScreen(int id) : id_(id) {}
  int Init() override { return initResult; }
  int Render(int) override { return 0; }
  int OnMouse(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int,
              int*, int*, int*, ui::MouseCursor*) override {
    frameLog.input += "S" + std::to_string(id_);
    // Writes CurrentMenu in the middle of the manager's frame, so a test can see what the manager
    // does with a request that appears between the mouse call and the keys call.
    if (requestOnClick >= 0) CurrentMenu = requestOnClick;
    return 0;
  }
  int OnKeys(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int) override {
    frameLog.input += "K" + std::to_string(id_);
    return 0;
  }
  // Returns the count before lowering it: with stepsLeft 2 the calls give 2, 1, 0, and 0 means the
  // screen is home. In the frame table the target gets the transition itself as direction (1 or
  // -1) and the screen being left gets twice that (2 or -2).
  int Animate(int direction, float dt) override {
    frameLog.animate += std::to_string(id_) + ":" + std::to_string(direction) + " ";
    frameLog.lastDt = dt;
    return stepsLeft > 0 ? stepsLeft-- : 0;
  }
  void Release() override {}
  void PrepareEnterForward() override { frameLog.prepared += std::to_string(id_) + "F"; }
  void PrepareEnterBack() override { frameLog.prepared += std::to_string(id_) + "B"; }

  int id_;
  // Zero makes the build of the whole interface fail.
  int initResult = 1;
  int stepsLeft = 0;
  // A negative value means a click asks for nothing; zero is a real menu, so it cannot serve as
  // the idle value.
  int requestOnClick = -1;
};

// Replaces only the input calls. The visible flag and the highlights stay those of the real menu,
// so the tests can check them.
class FakeExit : public ExitToWindowsMenu {
 public:
  int OnMouse(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int,
              int*, int*, int*, ui::MouseCursor*) override {
    frameLog.input += "X";
    return 0;
  }
  int OnKeys(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int) override {
    frameLog.input += "x";
    return 0;
  }
};

// The cast is unchecked: it holds only for screens made by FakeParts, and the result may be used
// only while the interface is built and that menu has a maker.
FakeScreen* Fake(int menu) { return static_cast<FakeScreen*>(ScreenTable[menu]); }

// Describes an interface of fake screens whose ids equal their places in ScreenTable, with neither
// background nor sounds. Passing false leaves three screens without a maker, which gives the tests
// menus that exist by number but have no screen.
InterfaceParts FakeParts(bool withNetworkAndLoad) {
  InterfaceParts parts;
  parts.background = false;
  parts.sounds = false;
  static ScreenMaker makers[kScreenCount] = {
      [] { return static_cast<ui::BaseMenu*>(new FakeScreen(0)); },
      [] { return static_cast<ui::BaseMenu*>(new FakeScreen(1)); },
      [] { return static_cast<ui::BaseMenu*>(new FakeScreen(2)); },
      [] { return static_cast<ui::BaseMenu*>(new FakeScreen(3)); },
      [] { return static_cast<ui::BaseMenu*>(new FakeScreen(4)); },
      [] { return static_cast<ui::BaseMenu*>(new FakeScreen(5)); },
      [] { return static_cast<ui::BaseMenu*>(new FakeScreen(6)); },
      [] { return static_cast<ui::BaseMenu*>(new FakeScreen(7)); },
  };
  for (int i = 0; i < kScreenCount; ++i) parts.makers[i] = makers[i];
  if (!withNetworkAndLoad) {
    parts.makers[MENU_NETWORK_GAME] = nullptr;
    parts.makers[MENU_LOAD_GAME] = nullptr;
    parts.makers[MENU_CREATE_NETWORK_GAME] = nullptr;
  }
  // Each store callback adds one letter, so the string shows which settings were stored and also
  // in what order, as in "OPNG".
  parts.storePlayer = [] { frameLog.stored += "P"; };
  parts.storeOptions = [] { frameLog.stored += "O"; };
  parts.storeSelectGame = [] { frameLog.stored += "G"; };
  parts.storeNetworkGame = [] { frameLog.stored += "N"; };
  return parts;
}

// The error log of the test, in a file of the current folder.
class LogCapture {
 public:
  // The path is made absolute at once, so the log stays in the folder that was current when the
  // capture was made.
  LogCapture() : path_(fs::absolute("manager.log").string()) {
    brintor::CreateUtility(brintor::kUtilityId, &core::UtilityUnit);
    Clear();
  }
  // The pointer is cleared after the release because it is global and would otherwise dangle for
  // the tests that follow.
  ~LogCapture() {
    if (core::UtilityUnit != nullptr) core::UtilityUnit->Release();
    core::UtilityUnit = nullptr;
  }
  // Called before each case so that Text() is judged on the lines of that case.
  void Clear() {
    if (core::UtilityUnit != nullptr) core::UtilityUnit->OpenLog(path_.c_str());
  }
  // A log that cannot be opened reads as an empty string, so a search for an expected line then
  // fails in the normal way.
  std::string Text() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

// The same value on every call makes slide times exact: 0.1 here must reach Animate as 0.2.
double FixedClock() { return 0.1; }

// Clears the whole array first, so no key of an earlier frame stays pressed, then fills it from
// the front. The list must not be longer than KeysPressed; an empty list means no key.
void SetKeys(std::vector<uint8_t> keys) {
  std::memset(core::KeysPressed, 0, sizeof core::KeysPressed);
  for (size_t i = 0; i < keys.size(); ++i) core::KeysPressed[i] = keys[i];
}

// Gives every test its own current folder and fresh global objects. The folder matters because the
// state file is addressed by the relative path Save/saveint.si.
class InterfaceFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name and the process id together keep test processes that run side by side out of
    // each other's Save folders.
    folder_ = fs::path(TARNVIK_TEST_TMP) / "screens" /
              (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "." +
               std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    previous_ = fs::current_path();
    fs::current_path(folder_);
    core::ScaleX = core::ScaleY = 1.0f;
    core::SoundOn = 1;
    core::CurrentGameState = core::GameState::Interface;
    // New objects for each test, so a visible window or a highlight left by one test cannot change
    // who gets the input in the next.
    core::TheExitMenu = new FakeExit();
    core::TheMP3Player = new ui::MP3Player();
    SetInterfaceClock(FixedClock);
    // Kind 0 counts as a click, any other kind as a move.
    SetMenuSoundListener([](int which) { (which == 0 ? frameLog.clicks : frameLog.moves)++; });
    SetKeys({});
    frameLog.Clear();
  }
  void TearDown() override {
    // Runs even when a test has already freed the interface or left early through a failed ASSERT,
    // so FreeInterface has to accept being called twice.
    FreeInterface();
    delete core::TheExitMenu;
    core::TheExitMenu = nullptr;
    delete core::TheMP3Player;
    core::TheMP3Player = nullptr;
    SetInterfaceClock(nullptr);
    SetMenuSoundListener(nullptr);
    SetKeys({});
    // The old folder becomes current again before the test folder is deleted; otherwise the
    // process would be left standing in a removed directory.
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  fs::path folder_, previous_;
};

}  // namespace

// One frame from a given state.
struct FrameCase {
  const char* name;
  // At rest, current and target are equal and the transition is 0. During a slide the transition
  // is 1 for forward or -1 for backward, and current stays the screen being left until the target
  // is home.
  int current, target, transition;
  int exitShown, mp3Shown;
  std::vector<uint8_t> keys;
  int targetSteps;  // Animate calls on the target before it reports home
  // Expected after the frame:
  int result;
  int current2, target2, transition2;
  int exitShown2, mp3Shown2;
  // The four strings are compared whole, so an empty one demands that nothing happened. The
  // animate string keeps the blank after its last entry.
  const char* input;
  const char* animate;
  const char* prepared;
  const char* stored;
};

// Each row gets a new interface and exactly one frame. Take Escape on the player screen: "P" is
// stored, screen 0 is prepared with "0B", the transition becomes -1, and the same frame already
// animates with "0:-1 1:-2 ". With 3 steps left the target is not home, so CurrentMenu stays 1.
TEST_F(InterfaceFrame, TableOfFrames) {
  const int Esc = core::DIK_ESCAPE, F3 = core::DIK_F3;
  const FrameCase cases[] = {
      // name, cur, tgt, tr, exit, mp3, keys, steps -> result, cur, tgt, tr, exit, mp3, input, animate, prepared, stored
      {"idle main menu: mouse then keys", 0, 0, 0, 0, 0, {}, 0, IR_NONE, 0, 0, 0, 0, 0, "S0K0", "", "", ""},
      {"escape on main opens the exit question", 0, 0, 0, 0, 0, {(uint8_t)Esc}, 0, IR_NONE, 0, 0, 0, 1, 0, "Xx", "", "", ""},
      {"escape with the question open closes it", 0, 0, 0, 1, 0, {(uint8_t)Esc}, 0, IR_NONE, 0, 0, 0, 0, 0, "S0K0", "", "", ""},
      {"the question alone takes the input", 4, 4, 0, 1, 0, {}, 0, IR_NONE, 4, 4, 0, 1, 0, "Xx", "", "", ""},
      {"escape on player stores and goes back", 1, 1, 0, 0, 0, {(uint8_t)Esc}, 3, IR_NONE, 1, 0, -1, 0, 0, "", "0:-1 1:-2 ", "0B", "P"},
      {"escape on options stores and goes back", 4, 4, 0, 0, 0, {(uint8_t)Esc}, 3, IR_NONE, 4, 0, -1, 0, 0, "", "0:-1 4:-2 ", "0B", "O"},
      {"escape on game selection goes to players", 6, 6, 0, 0, 0, {(uint8_t)Esc}, 3, IR_NONE, 6, 1, -1, 0, 0, "", "1:-1 6:-2 ", "1B", "G"},
      {"escape on credits stores nothing", 5, 5, 0, 0, 0, {(uint8_t)Esc}, 3, IR_NONE, 5, 0, -1, 0, 0, "", "0:-1 5:-2 ", "0B", ""},
      {"escape during a slide does nothing", 1, 6, 1, 0, 0, {(uint8_t)Esc}, 3, IR_NONE, 1, 6, 1, 0, 0, "", "6:1 1:2 ", "", ""},
      {"escape with mp3 shown hides it, nothing else", 1, 1, 0, 0, 1, {(uint8_t)Esc}, 0, IR_NONE, 1, 1, 0, 0, 0, "", "", "", ""},
      {"mp3 window shown: no screen input", 0, 0, 0, 0, 1, {}, 0, IR_NONE, 0, 0, 0, 0, 1, "", "", "", ""},
      {"F3 hides the question and shows mp3", 0, 0, 0, 1, 0, {(uint8_t)F3}, 0, IR_NONE, 0, 0, 0, 0, 1, "", "", "", ""},
      {"F3 hides mp3 again", 0, 0, 0, 0, 1, {(uint8_t)F3}, 0, IR_NONE, 0, 0, 0, 0, 0, "S0K0", "", "", ""},
      {"forward slide still moving", 0, 1, 1, 0, 0, {}, 2, IR_NONE, 0, 1, 1, 0, 0, "", "1:1 0:2 ", "", ""},
      {"forward slide arrives", 0, 1, 1, 0, 0, {}, 0, IR_NONE, 1, 1, 0, 0, 0, "", "1:1 0:2 ", "", ""},
      {"backward slide arrives", 6, 1, -1, 0, 0, {}, 0, IR_NONE, 1, 1, 0, 0, 0, "", "1:-1 6:-2 ", "", ""},
      {"start game request", 12, 12, 0, 0, 0, {}, 0, IR_NEW_GAME, 12, 12, 0, 0, 0, "", "", "", ""},
      {"continue request", 15, 15, 0, 0, 0, {}, 0, IR_NEW_GAME, 15, 15, 0, 0, 0, "", "", "", ""},
      {"load request", 14, 14, 0, 0, 0, {}, 0, IR_LOAD_GAME, 14, 14, 0, 0, 0, "", "", "", ""},
      {"exit request", 16, 16, 0, 0, 0, {}, 0, IR_QUIT, 16, 16, 0, 0, 0, "", "", "", ""},
      {"network ready", 9, 9, 0, 0, 0, {}, 0, IR_NETWORK_GAME, 9, 9, 0, 0, 0, "", "", "", ""},
      {"escape on an unbuilt screen's request does nothing", 16, 16, 0, 0, 0, {(uint8_t)Esc}, 0, IR_QUIT, 16, 16, 0, 0, 0, "", "", "", ""},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(InitInterfaceWith(FakeParts(true)), 1);
    // The state is written after the build, so nothing the build sets can replace the values of
    // the row.
    CurrentMenu = c.current;
    TargetMenu = c.target;
    MenuTransition = c.transition;
    core::TheExitMenu->visible = c.exitShown;
    core::TheMP3Player->Visible = c.mp3Shown;
    // All screens get the count, the one being left as well. With 0 both report home in this frame
    // and the slide arrives; with 2 or 3 it is still running afterwards.
    for (int i = 0; i < kScreenCount; ++i) Fake(i)->stepsLeft = c.targetSteps;
    SetKeys(c.keys);
    // Cleared last, so that only the frame itself is on record and not the setup.
    frameLog.Clear();
    EXPECT_EQ(UpdateInterface(), c.result);
    EXPECT_EQ(CurrentMenu, c.current2);
    EXPECT_EQ(TargetMenu, c.target2);
    EXPECT_EQ(MenuTransition, c.transition2);
    EXPECT_EQ(core::TheExitMenu->visible, c.exitShown2);
    EXPECT_EQ(core::TheMP3Player->Visible, c.mp3Shown2);
    EXPECT_EQ(frameLog.input, c.input);
    EXPECT_EQ(frameLog.animate, c.animate);
    EXPECT_EQ(frameLog.prepared, c.prepared);
    EXPECT_EQ(frameLog.stored, c.stored);
    EXPECT_EQ(frameLog.clicks, 0) << "Escape and slides make no click";
    FreeInterface();
  }
}

// The session reads the flag the interface raised when it loads the game;
// the next interface frame lowers it again.
TEST_F(InterfaceFrame, NetworkReadyRaisesTheSessionsNetworkFlagForOneFrame) {
  ASSERT_EQ(InitInterfaceWith(FakeParts(true)), 1);
  SetKeys({});
  // Current and target are set together, so the request stands at rest and is not read as one end
  // of a slide.
  CurrentMenu = TargetMenu = MENU_NETWORK_READY;
  EXPECT_EQ(UpdateInterface(), IR_NETWORK_GAME);
  EXPECT_EQ(game::IsNetworkGame, 1);
  CurrentMenu = TargetMenu = MENU_MAIN;
  EXPECT_EQ(UpdateInterface(), IR_NONE);
  EXPECT_EQ(game::IsNetworkGame, 0);
  FreeInterface();
}

TEST_F(InterfaceFrame, EscapeOpensTheQuestionWithNoHighlighted) {
  ASSERT_EQ(InitInterfaceWith(FakeParts(true)), 1);
  // Starts from the opposite highlights, Yes on and No off, so the values checked below can only
  // come from the opening.
  core::TheExitMenu->SetHighlights(1, 0);
  SetKeys({core::DIK_ESCAPE});
  UpdateInterface();
  EXPECT_EQ(core::TheExitMenu->visible, 1);
  EXPECT_EQ(core::TheExitMenu->YesHighlighted(), 0);
  EXPECT_EQ(core::TheExitMenu->NoHighlighted(), 1);
}

// Follows one interface through several frames: a slide from 0 to 1 that arrives at once, a click
// request on the screen that was left, then one on the screen now shown.
TEST_F(InterfaceFrame, SlideTimeIsTwiceTheSecondsAndAClickedRequestSkipsTheKeys) {
  ASSERT_EQ(InitInterfaceWith(FakeParts(true)), 1);
  MenuTransition = 1;
  TargetMenu = 1;
  // The fake screens have no steps left, so this single frame ends the slide and screen 1 becomes
  // current.
  UpdateInterface();
  EXPECT_FLOAT_EQ(frameLog.lastDt, 0.2f);
  frameLog.Clear();
  // Screen 0 is no longer shown and gets no mouse call, so its request must never be written.
  Fake(0)->requestOnClick = MENU_START_GAME;
  UpdateInterface();
  EXPECT_EQ(frameLog.input, "S1K1");
  EXPECT_EQ(CurrentMenu, 1);
  Fake(1)->requestOnClick = MENU_START_GAME;
  frameLog.Clear();
  // The request is written during this frame but answered only by the next one, which is why the
  // result is still IR_NONE.
  EXPECT_EQ(UpdateInterface(), IR_NONE);
  EXPECT_EQ(frameLog.input, "S1") << "the keys are not passed once a click wrote a request";
  EXPECT_EQ(UpdateInterface(), IR_NEW_GAME);
  // The manager does not clear a request it has reported; CurrentMenu holds it until someone else
  // changes it.
  EXPECT_EQ(UpdateInterface(), IR_NEW_GAME) << "the request stays";
}

TEST_F(InterfaceFrame, SwitchMenuClicksAlwaysAndSlidesOnlyWhenIdle) {
  ASSERT_EQ(InitInterfaceWith(FakeParts(false)), 1);
  // A leftover time that SwitchMenu has to reset, as otherwise the new slide would start partway.
  Fake(0)->slideTime = 3.0f;
  EXPECT_TRUE(SwitchMenu(MENU_OPTIONS, 1));
  EXPECT_EQ(frameLog.clicks, 1);
  EXPECT_EQ(MenuTransition, 1);
  EXPECT_EQ(TargetMenu, MENU_OPTIONS);
  // Only the target is prepared, and by the forward call, since the direction is 1.
  EXPECT_EQ(frameLog.prepared, "4F");
  EXPECT_EQ(Fake(0)->slideTime, 0.0f);
  EXPECT_FALSE(SwitchMenu(MENU_CREDITS, 1)) << "during a slide only the click";
  EXPECT_EQ(frameLog.clicks, 2);
  EXPECT_EQ(TargetMenu, MENU_OPTIONS);
  // Ends the slide by hand, so the refusal that follows comes from the missing screen and not from
  // a running slide.
  MenuTransition = 0;
  EXPECT_FALSE(SwitchMenu(MENU_LOAD_GAME, 1)) << "an unbuilt screen only clicks";
  EXPECT_EQ(MenuTransition, 0);
  EXPECT_EQ(frameLog.clicks, 3);
  core::SoundOn = 0;
  SwitchMenu(MENU_CREDITS, 1);
  EXPECT_EQ(frameLog.clicks, 3) << "no sound while sounds are off";
}

// Tries five menus with three transitions, each with a frame under Escape, a frame without keys
// and a render. Apart from the ScreenFor check the test passes by not crashing, so any path that
// uses a screen pointer without testing it for null shows up here.
TEST_F(InterfaceFrame, UnbuiltScreensAreNeverUsed) {
  ASSERT_EQ(InitInterfaceWith(FakeParts(false)), 1);
  EXPECT_EQ(ScreenFor(MENU_LOAD_GAME), nullptr);
  for (int menu : {MENU_NETWORK_GAME, MENU_LOAD_GAME, MENU_CREATE_NETWORK_GAME, MENU_HOST_WAIT,
                   MENU_CLIENT_JOIN}) {
    for (int transition : {0, 1, -1}) {
      CurrentMenu = menu;
      TargetMenu = menu;
      MenuTransition = transition;
      SetKeys({core::DIK_ESCAPE});
      UpdateInterface();
      SetKeys({});
      UpdateInterface();
      RenderInterface();
    }
  }
  SUCCEED();
}

// One screen that fails its Init makes the whole build return 0 and leaves every entry of
// ScreenTable null, including those of screens built before it. A frame and a render must still be
// possible on that empty table.
TEST_F(InterfaceFrame, AFailedScreenLeavesNothingBuilt) {
  InterfaceParts parts = FakeParts(true);
  parts.makers[MENU_OPTIONS] = [] {
    auto* s = new FakeScreen(4);
    // Set inside the maker because the manager calls Init itself, before a test could reach the
    // screen through Fake.
    s->initResult = 0;
    return static_cast<ui::BaseMenu*>(s);
  };
  EXPECT_EQ(InitInterfaceWith(parts), 0);
  for (ui::BaseMenu* screen : ScreenTable) EXPECT_EQ(screen, nullptr);
  EXPECT_EQ(UpdateInterface(), IR_NONE);
  RenderInterface();
}

TEST_F(InterfaceFrame, SaveAndRestoreBringTheSameStateBack) {
  ASSERT_EQ(InitInterfaceWith(FakeParts(true)), 1);
  // A slide caught halfway back from game selection to the player screen, so the target, the
  // direction and the slide time all have to survive.
  CurrentMenu = MENU_SELECT_GAME;
  TargetMenu = MENU_PLAYER;
  MenuTransition = -1;
  Fake(MENU_SELECT_GAME)->slideTime = 0.5f;
  core::TheExitMenu->visible = 0;
  core::TheExitMenu->SetHighlights(1, 0);
  core::TheMP3Player->Visible = 1;
  SaveInterfaceState();
  // "G" appears because game selection is the current screen; a save from the options screen gives
  // only "OPN".
  EXPECT_EQ(frameLog.stored, "OPNG") << "the network name is stored from every screen";
  ASSERT_TRUE(fs::exists("Save/saveint.si"));
  FreeInterface();
  // The values are changed between save and restore, so the checks below cannot pass on what was
  // simply left in the globals.
  CurrentMenu = MENU_MAIN;
  MenuTransition = 0;
  core::TheMP3Player->Visible = 0;
  core::TheExitMenu->SetHighlights(0, 0);
  ASSERT_EQ(RestoreInterfaceStateWith(FakeParts(true)), 1);
  EXPECT_EQ(CurrentMenu, MENU_SELECT_GAME);
  EXPECT_EQ(TargetMenu, MENU_PLAYER);
  EXPECT_EQ(MenuTransition, -1);
  EXPECT_EQ(Fake(MENU_SELECT_GAME)->slideTime, 0.5f);
  EXPECT_EQ(core::TheExitMenu->YesHighlighted(), 1);
  EXPECT_EQ(core::TheMP3Player->Visible, 1);
}

// The restore returns 1 in all these cases: a bad file counts as no saved state and not as a
// failure, and the interface is built with the main menu at rest.
TEST_F(InterfaceFrame, ABrokenOrMissingStateFileFallsBackToTheMainMenu) {
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
  };
  SavedInterfaceState onLoadScreen;
  onLoadScreen.currentMenu = MENU_LOAD_GAME;  // a screen not built here
  // An encoded state takes 40 bytes, which is why the wrong sizes tried below are 39 and 41.
  std::string loadBytes(40, '\0');
  EncodeInterfaceState(onLoadScreen, reinterpret_cast<uint8_t*>(loadBytes.data()));
  std::string outOfRange(40, '\0');
  // The file has the right length, so it is the check of the values that must turn it down.
  outOfRange[0] = 100;
  const Case cases[] = {{"missing", ""},
                        {"short", std::string(39, '\0')},
                        {"long", std::string(41, '\0')},
                        {"out of range", outOfRange},
                        {"names an unbuilt screen", loadBytes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("Save");
    if (!c.bytes.empty()) {
      fs::create_directories("Save");
      FILE* f = std::fopen("Save/saveint.si", "wb");
      std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
      std::fclose(f);
    }
    // Start values that differ from the expected ones, so the main menu and the ended slide must
    // come from the restore.
    CurrentMenu = MENU_OPTIONS;
    MenuTransition = 1;
    ASSERT_EQ(RestoreInterfaceStateWith(FakeParts(false)), 1);
    EXPECT_EQ(CurrentMenu, MENU_MAIN);
    EXPECT_EQ(MenuTransition, 0);
    EXPECT_NE(ScreenFor(MENU_MAIN), nullptr);
    FreeInterface();
  }
}

TEST_F(InterfaceFrame, AStateThatCannotBeShownFallsBackToTheMainMenu) {
  // States the file can hold but no restored interface can show: the
  // network requests without their link (none is open here) and the quit
  // request.
  struct Case {
    int current, target, transition;
    int menuAfter;
  } cases[] = {
      {MENU_NETWORK_READY, MENU_NETWORK_READY, 0, MENU_MAIN},
      {MENU_HOST_WAIT, MENU_HOST_WAIT, 0, MENU_MAIN},
      {MENU_CLIENT_JOIN, MENU_CLIENT_JOIN, 0, MENU_MAIN},
      {MENU_EXIT, MENU_EXIT, 0, MENU_MAIN},
      {MENU_CREATE_NETWORK_GAME, MENU_HOST_WAIT, 1, MENU_MAIN},
      {MENU_OPTIONS, MENU_EXIT, 1, MENU_MAIN},
      // What can be shown or carried out still comes back.
      {MENU_OPTIONS, MENU_OPTIONS, 0, MENU_OPTIONS},
      {MENU_START_GAME, MENU_START_GAME, 0, MENU_START_GAME},
  };
  for (const Case& c : cases) {
    // Packs both menus into one number for the failure message: options to options, 4 and 4, shows
    // as 404.
    SCOPED_TRACE(c.current * 100 + c.target);
    SavedInterfaceState state;
    state.currentMenu = c.current;
    state.targetMenu = c.target;
    state.menuTransition = c.transition;
    std::string bytes(40, '\0');
    EncodeInterfaceState(state, reinterpret_cast<uint8_t*>(bytes.data()));
    fs::remove_all("Save");
    fs::create_directories("Save");
    FILE* f = std::fopen("Save/saveint.si", "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // No row expects the player screen, so a restore that left CurrentMenu alone would be noticed.
    CurrentMenu = MENU_PLAYER;
    ASSERT_EQ(RestoreInterfaceStateWith(FakeParts(true)), 1);
    EXPECT_EQ(CurrentMenu, c.menuAfter);
    if (c.menuAfter == MENU_MAIN) {
      EXPECT_EQ(MenuTransition, 0);
      // The fallback must also leave no request behind, or the first frame after a reset would
      // quit or start a game.
      EXPECT_EQ(UpdateInterface(), IR_NONE);
    }
    FreeInterface();
  }
}

// A reset while the host waits or the joiner joins keeps that state as long
// as its link is open (a reset leaves the link alone); without its link the
// interface opens on the main menu and closes whatever link is left.
TEST_F(InterfaceFrame, AResetWhileWaitingKeepsTheWaitWhileItsLinkIsOpen) {
  // kHost opens the server and kJoiner the client; kJoined is an open client whose stateB is 1. A
  // wait comes back only with its own kind of link, and the ready state only with kJoined.
  enum Link { kNone, kHost, kJoiner, kJoined };
  struct Case {
    const char* what;
    int current, target, transition;
    Link link;
    int menuAfter;
    bool linkOpenAfter;
  } cases[] = {
      {"host waits", MENU_HOST_WAIT, MENU_HOST_WAIT, 0, kHost, MENU_HOST_WAIT, true},
      {"hosting screen slides into the wait", MENU_CREATE_NETWORK_GAME, MENU_HOST_WAIT, 1, kHost,
       MENU_CREATE_NETWORK_GAME, true},
      {"joiner joins", MENU_CLIENT_JOIN, MENU_CLIENT_JOIN, 0, kJoiner, MENU_CLIENT_JOIN, true},
      {"joined, the game about to start", MENU_NETWORK_READY, MENU_NETWORK_READY, 0, kJoined,
       MENU_NETWORK_READY, true},
      {"back from the wait, the link already closed", MENU_HOST_WAIT, MENU_CREATE_NETWORK_GAME, -1,
       kNone, MENU_HOST_WAIT, false},
      {"host waits, its link gone", MENU_HOST_WAIT, MENU_HOST_WAIT, 0, kNone, MENU_MAIN, false},
      {"joiner joins, only a host link open", MENU_CLIENT_JOIN, MENU_CLIENT_JOIN, 0, kHost,
       MENU_MAIN, false},
      {"ready, never joined", MENU_NETWORK_READY, MENU_NETWORK_READY, 0, kJoiner, MENU_MAIN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A link kept by the case before is still open at this point, because neither the restore nor
    // FreeInterface closes a link that belongs to the state.
    core::TheServer.Close();
    core::TheClient.Close();
    if (c.link == kHost) {
      core::NetRole = 1;
      ASSERT_TRUE(core::TheServer.Open("127.0.0.1", test_support::FreePort(), "Host"));
    } else if (c.link != kNone) {
      core::NetRole = 0;
      ASSERT_TRUE(core::TheClient.Open("Guest", test_support::FreePort()));
      // The joined state is set directly, so no host has to answer during the test.
      core::TheClient.stateB = c.link == kJoined ? 1 : 0;
    }
    ASSERT_EQ(InitInterfaceWith(FakeParts(true)), 1);
    CurrentMenu = c.current;
    TargetMenu = c.target;
    MenuTransition = c.transition;
    SaveInterfaceState();
    FreeInterface();
    ASSERT_EQ(RestoreInterfaceStateWith(FakeParts(true)), 1);
    EXPECT_EQ(CurrentMenu, c.menuAfter);
    // Looks at both sockets, so a link of the wrong kind counts too: a joiner's state with only a
    // host link must end on the main menu with that link closed.
    const bool open = core::TheServer.socket != platform::kNoSocket ||
                      core::TheClient.socket != platform::kNoSocket;
    EXPECT_EQ(open, c.linkOpenAfter);
    SetKeys({});
    UpdateInterface();
    FreeInterface();
  }
  // TearDown does not touch the links, so they are closed here before another test runs.
  core::TheServer.Close();
  core::TheClient.Close();
}

// Save is a link to another folder. The save must leave the file there unchanged and keep the
// state in memory, and the restore must use that copy.
TEST_F(InterfaceFrame, ALinkedSaveFolderIsNeitherReadNorWrittenThrough) {
  const fs::path outside = fs::absolute("outside-save");
  fs::remove_all("Save");
  fs::remove_all(outside);
  fs::create_directories(outside);
  SavedInterfaceState onOptions;
  // The outside file names options while the saved state names the player screen, so the menu
  // after the restore tells which source was used.
  onOptions.currentMenu = MENU_OPTIONS;
  std::string bytes(40, '\0');
  EncodeInterfaceState(onOptions, reinterpret_cast<uint8_t*>(bytes.data()));
  {
    FILE* f = std::fopen((outside / "saveint.si").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  fs::create_directory_symlink(outside, "Save");
  ASSERT_EQ(InitInterfaceWith(FakeParts(true)), 1);
  CurrentMenu = MENU_PLAYER;
  MenuTransition = 0;
  SaveInterfaceState();
  FreeInterface();
  // The state comes back from memory: the outside file (options) is not read.
  ASSERT_EQ(RestoreInterfaceStateWith(FakeParts(true)), 1);
  EXPECT_EQ(CurrentMenu, MENU_PLAYER);
  FreeInterface();
  // Without a save before it, a restore does not read through the link.
  ASSERT_EQ(RestoreInterfaceStateWith(FakeParts(true)), 1);
  // The copy in memory serves a single restore. The one above used it up, so this one finds no
  // state and opens the main menu.
  EXPECT_EQ(CurrentMenu, MENU_MAIN);
  std::ifstream in(outside / "saveint.si", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
  // Removes the link itself; the folder it leads to goes in the next step.
  fs::remove("Save");
  fs::remove_all(outside);
}

// A reset with something other than a plain file at Save\saveint.si comes
// back on the same screen all the same, and the log says what was done.
TEST_F(InterfaceFrame, AStateFileInTheWayStillBringsTheScreenBack) {
  const fs::path outside = fs::absolute("outside");
  fs::create_directories(outside);
  const std::string keep = "keep";
  struct Case {
    const char* name;
    // Sets up the obstacle. It returns void because a gtest ASSERT can only be used in a function
    // without a result; a failure there leaves this function but not the loop.
    void (*place)(const fs::path& outside);
    // Part of the expected log line. A link at the file's name is replaced by a real file, while a
    // FIFO, a folder or a linked Save is left standing and the state goes through memory.
    const char* logged;
    bool (*afterwards)();  // what stands at the name after the reset
  } cases[] = {
      {"a link to a file outside",
       [](const fs::path& o) { fs::create_symlink(o / "target", "Save/saveint.si"); },
       "Save\\saveint.si was a link; replaced by the interface state file",
       [] { return fs::is_regular_file(fs::symlink_status("Save/saveint.si")); }},
      {"a link to nothing",
       [](const fs::path& o) { fs::create_symlink(o / "missing", "Save/saveint.si"); },
       "was a link; replaced", [] { return fs::is_regular_file(fs::symlink_status("Save/saveint.si")); }},
      {"a FIFO", [](const fs::path&) { ASSERT_EQ(::mkfifo("Save/saveint.si", 0600), 0); },
       "kept in memory for the reset: not a regular file", [] { return fs::is_fifo("Save/saveint.si"); }},
      {"a folder", [](const fs::path&) { fs::create_directories("Save/saveint.si/inside"); },
       "kept in memory for the reset: not a regular file",
       [] { return fs::exists("Save/saveint.si/inside"); }},
      {"a linked Save folder",
       [](const fs::path& o) {
         // The loop has already made a real Save folder, and a link cannot be created over an
         // existing name.
         fs::remove_all("Save");
         fs::create_directory_symlink(o, "Save");
       },
       "kept in memory for the reset: Save is a link", [] { return fs::is_symlink("Save"); }},
  };
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("Save");  // a link goes, not what it leads to
    fs::create_directories("Save");
    { std::ofstream(outside / "target", std::ios::binary) << keep; }
    c.place(outside);
    log.Clear();
    ASSERT_EQ(InitInterfaceWith(FakeParts(true)), 1);
    CurrentMenu = MENU_OPTIONS;
    MenuTransition = 0;
    core::TheMP3Player->Visible = 1;
    frameLog.Clear();
    // A FIFO must never hold the reset: the work runs beside a bounded wait.
    auto reset = std::async(std::launch::async, [] {
      SaveInterfaceState();
      FreeInterface();
      // Wipes the state between save and restore, as in the plain round trip. These globals are
      // changed on the second thread, so the test thread leaves them alone until the result is in.
      CurrentMenu = MENU_MAIN;
      core::TheMP3Player->Visible = 0;
      return RestoreInterfaceStateWith(FakeParts(true));
    });
    const bool finished = reset.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // The future returned by std::async waits for its thread when destroyed, so a failed ASSERT
    // alone would hang here. On Linux, opening a FIFO for both reading and writing does not block
    // and gives the stuck open its other end.
    if (!finished) ::close(::open("Save/saveint.si", O_RDWR | O_NONBLOCK));  // frees a blocked open
    ASSERT_TRUE(finished) << "the reset waited on the state file";
    ASSERT_EQ(reset.get(), 1);
    EXPECT_EQ(CurrentMenu, MENU_OPTIONS);
    EXPECT_EQ(core::TheMP3Player->Visible, 1);
    EXPECT_EQ(frameLog.stored, "OPN") << "the screens' settings are stored all the same";
    EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
    // Catches a restore that fell back to the main menu, which would otherwise show only in the
    // screen number.
    EXPECT_EQ(log.Text().find("main menu"), std::string::npos) << log.Text();
    EXPECT_TRUE(c.afterwards());
    // The file outside must still hold its text, whether it was reached by a link to the file or
    // by a linked Save folder.
    std::ifstream in(outside / "target", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), keep);
    FreeInterface();
  }
  fs::remove_all("Save");
  fs::remove_all(outside);
}

// On the interface, Yes becomes the quit request in CurrentMenu and ends any slide. In the three
// game states it sets the game phase and leaves the menu alone. In Zastavka it only hides the
// question. No interface is built here, so the click must work without screens.
TEST_F(InterfaceFrame, YesEndsTheProgramTheWayTheCurrentStateEnds) {
  struct Case {
    int state;
    int menu;   // CurrentMenu afterwards
    int phase;  // game::CurrentPhase afterwards
  } cases[] = {
      {core::GameState::Interface, MENU_EXIT, 0},
      {core::GameState::Game, MENU_OPTIONS, game::PHASE_EXIT_PROGRAM},
      {core::GameState::LoadGame, MENU_OPTIONS, game::PHASE_EXIT_PROGRAM},
      {core::GameState::NetworkGame, MENU_OPTIONS, game::PHASE_EXIT_PROGRAM},
      {core::GameState::Zastavka, MENU_OPTIONS, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    core::CurrentGameState = c.state;
    // Neither the menu nor the transition starts at its expected interface result, so each row
    // shows whether the click wrote them.
    CurrentMenu = MENU_OPTIONS;
    MenuTransition = 1;
    game::CurrentPhase = 0;
    core::TheExitMenu->visible = 1;
    ExitToWindowsYesClick();
    EXPECT_EQ(CurrentMenu, c.menu);
    EXPECT_EQ(game::CurrentPhase, c.phase);
    EXPECT_EQ(core::TheExitMenu->visible, 0);
    if (c.state == core::GameState::Interface) {
      EXPECT_EQ(MenuTransition, 0) << "a slide is cut";
    }
  }
  // The answer No is checked in the last state of the loop; it has only the question to hide.
  core::TheExitMenu->visible = 1;
  ExitToWindowsNoClick();
  EXPECT_EQ(core::TheExitMenu->visible, 0);
  // Puts the usual state back before TearDown frees the interface.
  core::CurrentGameState = core::GameState::Interface;
}
