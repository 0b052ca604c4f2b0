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
  GameSettings s;
  s.game = "nineball";
  s.computerPlays = 0;
  ASSERT_TRUE(Start(s));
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

}  // namespace
