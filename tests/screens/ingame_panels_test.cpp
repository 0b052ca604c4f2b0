// The result panel and the pause menu on a device without a display: the
// outcome lines, the slide, closing; the pause menu's two sizes, focus keys,
// hover and actions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings_tree.h"
#include "platform/d3d8/device.h"
#include "screens/ingame/esc_menu.h"
#include "screens/ingame/wins_menu.h"
#include "sound/qvsound/sound_object.h"
#include "core/globals.h"
#include "tests/support/run_folder.h"

namespace {

// Fixture for both in-game panels. It gives each test a headless 1024 x 768 device, the shipped
// menu texts and a match between Anna (id 1) and Boris (id 2) with 3 and 5 frames. The panels are
// plain members, so a test calls InitOn on the one it needs and sets the opponent or shooter
// itself.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(menu.Load((std::string(TARNVIK_SOURCE_DIR) + "/data/menu.xml").c_str()));
    core::TheMenuXml = &menu;
    core::ScreenWidth = 1024;
    core::ScreenHeight = 768;
    // At scale 1 design units equal pixels, so the tests can compare rects with plain numbers.
    core::ScaleX = core::ScaleY = 1.0f;
    device = platform::CreateHeadlessDevice(1024, 768);
    ASSERT_NE(device, nullptr);
    rules::SetPlayerName(match.NameA, "Anna");
    rules::SetPlayerName(match.NameB, "Boris");
    match.IdA = 1;
    match.IdB = 2;
    match.Frames[0] = 3;
    match.Frames[1] = 5;
  }
  void TearDown() override {
    // The panels let go before the device they were built on. The global is cleared because the
    // tree it points to is a member and dies with the fixture.
    wins.Release();
    esc.Release();
    device->Release();
    core::TheMenuXml = nullptr;
  }
  // Pads with zeros to 60 entries, more than the length of 50 the tests pass, so a scan of the
  // whole list stays inside the buffer.
  static std::vector<uint8_t> List(std::vector<uint8_t> keys) {
    keys.resize(60, 0);
    return keys;
  }

  core::XmlTree menu;
  test_support::RunFolder runFolder;
  IDirect3DDevice8* device = nullptr;
  rules::MatchState match;
  screens::WinsMenu wins;
  screens::EscMenu esc;
};

TEST_F(PanelTest, ResultLinesByShooterAndOutcome) {
  ASSERT_EQ(wins.InitOn(device), 1);
  EXPECT_EQ(wins.visible, 0);
  struct Case {
    int idB, shooter, matchOver;
    const char* title;
    const char* line;
  };
  // The shooter when the panel opens is the one who won. Against the
  // computer or a network partner a win by B reads as A's loss.
  const Case cases[] = {
      {-2, 1, 0, "Well played!", "Anna, wins the frame"},
      {-2, -2, 0, "Better luck next time", "Anna, loses the frame"},
      {-3, 1, 1, "Well played!", "Anna, wins the match"},
      {-1, -1, 1, "Better luck next time", "Anna, loses the match"},
      {0, 0, 0, "Better luck next time", "Anna, loses the frame"},
      {0, 0, 1, "Better luck next time", "Anna, loses the match"},
      {2, 1, 0, "Well played!", "Anna, wins the frame"},
      {2, 2, 1, "Well played!", "Boris, wins the match"},
      {2, 1, 7, "Well played!", "Anna, "},
  };
  // One panel serves all the cases, so each SetResults must also replace the captions left by the
  // one before. With shooter 2 and idB 2 the line names Boris as winner; with shooter -2 and idB
  // -2 the same outcome is told as Anna's loss. An outcome of 7 has neither the frame nor the
  // match wording, so the line stops after "Anna, ".
  for (const Case& c : cases) {
    match.IdB = c.idB;
    match.Shooter = c.shooter;
    wins.SetResults(&match, c.matchOver);
    EXPECT_EQ(wins.visible, 1);
    EXPECT_EQ(wins.MatchOver, c.matchOver);
    EXPECT_STREQ(wins.title->caption.CStr(), c.title) << c.shooter;
    EXPECT_STREQ(wins.resultLine->caption.CStr(), c.line) << c.shooter;
    EXPECT_STREQ(wins.frames[0]->caption.CStr(), "3");
    EXPECT_STREQ(wins.frames[1]->caption.CStr(), "5");
    EXPECT_STREQ(wins.names[1]->caption.CStr(), "Boris");
  }
}

TEST_F(PanelTest, ResultPanelSlidesInAndCloses) {
  ASSERT_EQ(wins.InitOn(device), 1);
  match.Shooter = 1;
  wins.SetResults(&match, 0);
  // The panel starts above the screen and has 510 units to travel, from -410 to 100.
  EXPECT_EQ(wins.panel->rect.top, -410.0f);
  // Half a unit of time covers half the way: 0.5 * 510 = 255, which puts the top at -155.
  wins.Animate(1, 0.5f);
  EXPECT_FLOAT_EQ(wins.panel->rect.top, -410.0f + 255.0f);
  // At the same rate 0.7 would add 357 and end at 202, so this checks that the slide stops at 100.
  wins.Animate(1, 0.7f);
  EXPECT_FLOAT_EQ(wins.panel->rect.top, 100.0f);
  // The button travels with the panel, resting 310 units below its top.
  EXPECT_FLOAT_EQ(wins.closeButton->rect.top, 410.0f);
  wins.Animate(1, 0.5f);
  EXPECT_FLOAT_EQ(wins.panel->rect.top, 100.0f);

  // Presses on the button's edge or outside do nothing; strictly inside closes.
  auto press = [&](int x, int y) {
    uint8_t p[8] = {0x80}, none[8] = {};
    int wheel = 0;
    wins.OnMouse(p, none, none, none, none, 8, &x, &y, &wheel, nullptr);
  };
  press(437, 430);
  // 410 is exactly the button's top, so a press there must miss.
  press(500, 410);
  press(10, 10);
  EXPECT_EQ(wins.visible, 1);
  press(500, 430);
  EXPECT_EQ(wins.visible, 0);
  // Closing also puts the panel back at its starting height, ready for the next slide.
  EXPECT_EQ(wins.panel->rect.top, -410.0f);

  // SetResults again restarts from above; each closing key closes at once.
  for (uint8_t key : {28, 156, 57}) {
    wins.SetResults(&match, 1);
    // Leaves the panel partway down, at about -308, so the key has to close it in mid-slide.
    wins.Animate(1, 0.2f);
    std::vector<uint8_t> other = List({30});
    wins.OnKeys(other.data(), nullptr, nullptr, nullptr, 50);
    EXPECT_EQ(wins.visible, 1);
    // The closing key comes second, so the scan must go past an entry that means nothing to the
    // panel.
    std::vector<uint8_t> keys = List({30, key});
    wins.OnKeys(keys.data(), nullptr, nullptr, nullptr, 50);
    EXPECT_EQ(wins.visible, 0) << int(key);
  }
  // A hidden panel reports 0 and does not move.
  EXPECT_EQ(wins.Animate(1, 0.1f), 0);
  EXPECT_EQ(wins.panel->rect.top, -410.0f);
}

// Silent sound that counts its plays. Release never deletes and the reference counts are fixed
// numbers, so an instance can live on the test's stack while a menu holds a pointer to it.
class CountingSound : public ISoundObject {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Init(HWND) override { return S_OK; }
  HRESULT Load(const char*) override { return S_OK; }
  HRESULT SetMuted(BOOL) override { return S_OK; }
  HRESULT Play() override {
    ++plays;
    return S_OK;
  }
  HRESULT SetVolume(LONG) override { return S_OK; }
  HRESULT IsPlaying() override { return S_FALSE; }
  HRESULT Stop() override { return S_OK; }
  int plays = 0;
};

TEST_F(PanelTest, PauseMenuSizeByOpponent) {
  struct Case {
    int opponent;
    bool replay;
    float panelHeight;
  };
  for (const Case& c : {Case{-1, true, 420}, Case{2, true, 420}, Case{-2, false, 350},
                        Case{-3, false, 350}, Case{0, false, 350}}) {
    // The opponent is set before InitOn, which fixes the panel's height and whether replay is
    // offered.
    esc.opponentId = c.opponent;
    ASSERT_EQ(esc.InitOn(device), 1);
    EXPECT_EQ(esc.replayOffered, c.replay ? 1 : 0);
    EXPECT_FLOAT_EQ(esc.panel->rect.height, c.panelHeight);
    EXPECT_FLOAT_EQ(esc.panel->rect.left, 362.0f);
    EXPECT_EQ(esc.focusIndex, 3);
    // The replay button object exists either way; a null device marks it as not built.
    EXPECT_EQ(esc.buttons[screens::EscMenu::kReplay]->device != nullptr, c.replay);
    // The first button sits 38 units under the panel's top.
    const int first = c.replay ? screens::EscMenu::kReplay : screens::EscMenu::kSaveMenu;
    EXPECT_FLOAT_EQ(esc.buttons[first]->rect.top, esc.panel->rect.top + 38);
    EXPECT_STREQ(esc.buttons[screens::EscMenu::kResume]->caption.CStr(), "Resume");
  }
}

// Focus runs over indices 0 to 4 even when replay is not offered. Up from 0 therefore lands on 4,
// where none of the four built buttons is highlighted, and a second Up reaches 3.
TEST_F(PanelTest, PauseMenuFocusWrapsOverFiveEntries) {
  esc.opponentId = -2;  // four buttons
  ASSERT_EQ(esc.InitOn(device), 1);
  CountingSound move, click;
  // InitOn has to come first: the sounds it left in the menu are released here before the counting
  // ones replace them.
  esc.moveSound->Release();
  esc.clickSound->Release();
  esc.moveSound = &move;
  esc.clickSound = &click;
  core::SoundOn = 1;
  esc.visible = 1;
  esc.focusIndex = 0;
  std::vector<uint8_t> up = List({200}), none = List({});
  esc.OnKeys(up.data(), none.data(), none.data(), none.data(), 50);
  EXPECT_EQ(esc.focusIndex, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(esc.buttons[i]->highlight, 0);
  esc.OnKeys(up.data(), none.data(), none.data(), none.data(), 50);
  EXPECT_EQ(esc.focusIndex, 3);
  EXPECT_EQ(esc.buttons[3]->highlight, 1);
  EXPECT_EQ(move.plays, 2);
  // A held Down repeats.
  std::vector<uint8_t> down = List({208, 208});
  // The third list carries held keys, and each entry is one step: 3 to 4, then 4 to 0, which takes
  // the plays from 2 to 4.
  esc.OnKeys(none.data(), none.data(), down.data(), none.data(), 50);
  EXPECT_EQ(esc.focusIndex, 0);
  EXPECT_EQ(move.plays, 4);

  // Hover: once per move onto a button, silent further inside it.
  const core::FloatRect quit = esc.buttons[screens::EscMenu::kQuit]->rect;
  auto mouse = [&](int x, int y, uint8_t pressed) {
    uint8_t p[8] = {pressed}, n[8] = {};
    int wheel = 0;
    esc.OnMouse(p, n, n, n, n, 8, &x, &y, &wheel, nullptr);
  };
  mouse(static_cast<int>(quit.left) + 10, static_cast<int>(quit.top) + 10, 0);
  EXPECT_EQ(esc.focusIndex, screens::EscMenu::kQuit);
  EXPECT_EQ(move.plays, 5);
  mouse(static_cast<int>(quit.left) + 20, static_cast<int>(quit.top) + 10, 0);
  EXPECT_EQ(move.plays, 5);
  // Keys move the focus away; a resting pointer does not take it back.
  std::vector<uint8_t> down1 = List({208});
  esc.OnKeys(down1.data(), none.data(), none.data(), none.data(), 50);
  // Same point as the last hover, so the pointer counts as resting and the focus stays where the
  // key put it.
  mouse(static_cast<int>(quit.left) + 20, static_cast<int>(quit.top) + 10, 0);
  EXPECT_EQ(esc.focusIndex, screens::EscMenu::kResume);

  // Enter on resume: click and hide. Unwired entries click and stay.
  std::vector<uint8_t> enter = List({28});
  // Enter acts on the focused entry, which the Down above left on resume.
  esc.OnKeys(enter.data(), none.data(), none.data(), none.data(), 50);
  EXPECT_EQ(esc.visible, 0);
  EXPECT_EQ(click.plays, 1);
  esc.visible = 1;
  esc.Activate(screens::EscMenu::kSaveMenu);
  esc.Activate(screens::EscMenu::kSaveAndLeave);
  esc.Activate(screens::EscMenu::kReplay);
  EXPECT_EQ(esc.visible, 1);
  EXPECT_EQ(click.plays, 4);
  // Without an action attached, activating replay does not raise the request either.
  EXPECT_EQ(esc.ReplayRequested, 0);
  // Wired: the session's actions run and the menu hides.
  int saves = 0, leaves = 0, replays = 0, quits = 0;
  esc.showSaveMenu = [&] { ++saves; };
  esc.saveAndLeave = [&] { ++leaves; };
  esc.replay = [&] { ++replays; };
  esc.showExitQuestion = [&] { ++quits; };
  // Entry 3, resume, is left out: it has no action here and was covered by Enter above.
  for (int entry : {0, 1, 2, 4}) {
    esc.visible = 1;
    esc.Activate(entry);
    EXPECT_EQ(esc.visible, 0) << entry;
  }
  EXPECT_EQ(saves + leaves + replays + quits, 4);
  EXPECT_EQ(esc.ReplayRequested, 1);
  // Hidden: no input at all.
  esc.focusIndex = 1;
  esc.OnKeys(up.data(), none.data(), none.data(), none.data(), 50);
  EXPECT_EQ(esc.focusIndex, 1);
  // The counting sounds are locals and end with this body, before TearDown releases the menu, so
  // its pointers to them are cleared first.
  esc.moveSound = nullptr;
  esc.clickSound = nullptr;
  core::SoundOn = 0;
}

}  // namespace
