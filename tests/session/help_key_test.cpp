// F1 in a game: the help window of the game being played comes and goes,
// pushes the pause menu away, holds the game while shown and keeps its page.
#include <string>

#include "core/input_state.h"
#include "session_fixture.h"

namespace {

using session_test::GameSettings;
using session_test::SessionTest;

class HelpKey : public SessionTest {};

TEST_F(HelpKey, F1ShowsTheRulesOfThisGameAndHoldsPlay) {
  ASSERT_TRUE(StartTwoPlayers("nineball"));
  screens::HelpMenu* help = game::TheHelpMenu;
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->ruleModuleIndex, game::RulePluginIndex);
  ASSERT_GT(help->rulesArea->lineCount, 0);
  EXPECT_EQ(std::string(help->rulesArea->lines[0].CStr()).rfind("Nine-ball", 0), 0u);

  // Escape opens the pause menu; F1 puts the help in its place.
  PressKey(core::DIK_ESCAPE);
  Frame();
  ASSERT_EQ(game::TheEscMenu->visible, 1);
  PressKey(core::DIK_F1);
  Frame();
  EXPECT_EQ(help->visible, 1);
  EXPECT_EQ(game::TheEscMenu->visible, 0);
  EXPECT_TRUE(help->ShowingControls());

  // Play stands still while it is shown: a click away from its buttons
  // places no cue ball.
  ASSERT_EQ(game::CurrentPhase, game::PHASE_PLACE_CUE_BALL);
  for (int f = 0; f < 10; ++f) {
    core::CursorX = 5;
    core::CursorY = 5;
    PressButton(0);
    Frame();
  }
  EXPECT_EQ(game::CurrentPhase, game::PHASE_PLACE_CUE_BALL);
  EXPECT_EQ(help->visible, 1);

  // Escape closes the help alone; F1 brings back the page last chosen.
  help->SwitchPage();
  PressKey(core::DIK_ESCAPE);
  Frame();
  EXPECT_EQ(help->visible, 0);
  EXPECT_EQ(game::TheEscMenu->visible, 0);
  PressKey(core::DIK_F1);
  Frame();
  EXPECT_EQ(help->visible, 1);
  EXPECT_FALSE(help->ShowingControls());
  PressKey(core::DIK_F1);
  Frame();
  EXPECT_EQ(help->visible, 0);
  // The game goes on: the click places the cue ball.
  PressButton(0);
  EXPECT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING; }, 20));
}

// A click on a window's button stays in the window: closing the help or
// resuming from the pause menu while the cue ball is in hand puts no ball
// down, and the button still held afterwards draws no cue back.
TEST_F(HelpKey, AClickThatAWindowTakesNeverReachesTheTable) {
  struct Case {
    const char* name;
    int openKey;
    ui::BaseMenu* (*window)();
    ui::Control* (*button)();
  };
  const Case cases[] = {
      {"help Close", core::DIK_F1, [] { return static_cast<ui::BaseMenu*>(game::TheHelpMenu); },
       [] { return static_cast<ui::Control*>(game::TheHelpMenu->closeButton.get()); }},
      {"pause Resume", core::DIK_ESCAPE, [] { return static_cast<ui::BaseMenu*>(game::TheEscMenu); },
       [] { return static_cast<ui::Control*>(game::TheEscMenu->buttons[screens::EscMenu::kResume].get()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(StartTwoPlayers("nineball"));
    // Opens the window and clicks its button, holding it for a few frames.
    auto clickThrough = [&] {
      PressKey(c.openKey);
      Frame();
      ASSERT_EQ(c.window()->visible, 1);
      const core::FloatRect r = c.button()->rect;
      core::CursorX = static_cast<int>((r.left + r.right) / 2);
      core::CursorY = static_cast<int>((r.top + r.bottom) / 2);
      PressButton(0);
      HoldButton(0);
      Frame();
      EXPECT_EQ(c.window()->visible, 0);
      for (int f = 0; f < 5; ++f) {
        HoldButton(0);
        Mouse(0, 20);
        Frame();
      }
    };
    ASSERT_EQ(game::CurrentPhase, game::PHASE_PLACE_CUE_BALL);
    clickThrough();
    EXPECT_EQ(game::CurrentPhase, game::PHASE_PLACE_CUE_BALL);

    // Let go, then a click of its own places the ball.
    Frame();
    PressButton(0);
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING && game::PhaseTime > 3.0f; }, 60));
    game::CuePull = 100.0f;
    clickThrough();
    EXPECT_EQ(game::CurrentPhase, game::PHASE_AIMING);
    EXPECT_EQ(game::CuePull, 100.0f);
    game::FreeGame();
  }
}

// The line of keys at the start of a game stays two minutes, fades over the
// next one and is gone.
TEST_F(HelpKey, TheKeyLineFadesAfterTwoMinutes) {
  ASSERT_TRUE(StartTwoPlayers("eightball"));
  ASSERT_NE(game::TheHelpLabel, nullptr);
  EXPECT_EQ(std::string(game::TheHelpLabel->caption.CStr()).rfind("F1 - help", 0), 0u);
  // Every line fits the 180 pixels the label is given (it cuts what does not).
  float width = 0.0f;
  game::TheHelpLabel->renderer.MeasureText(game::TheHelpLabel->caption, &width, nullptr);
  EXPECT_GT(width, 50.0f);
  EXPECT_LE(width, 180.0f);
  auto alpha = [] { return game::TheHelpLabel->CurrentColour() >> 24; };
  EXPECT_EQ(alpha(), 0xFFu);

  const double saved = frameSeconds;
  frameSeconds = 1.0;
  for (int t = 0; t < 118; ++t) Frame();
  ASSERT_NE(game::TheHelpLabel, nullptr);
  EXPECT_EQ(alpha(), 0xFFu);
  for (int t = 0; t < 32; ++t) Frame();  // half way through the fade
  ASSERT_NE(game::TheHelpLabel, nullptr);
  EXPECT_NEAR(static_cast<double>(alpha()), 127.0, 10.0);
  for (int t = 0; t < 40 && game::TheHelpLabel != nullptr; ++t) Frame();
  frameSeconds = saved;
  EXPECT_EQ(game::TheHelpLabel, nullptr);
  EXPECT_NEAR(game::HelpLabelTime, 180.0f, 1.5f);
  // The game goes on without it.
  PressButton(0);
  EXPECT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING; }, 20));
}

}  // namespace
