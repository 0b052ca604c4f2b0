// The overlay's ball on in a snooker game: the red on shows the red picture
// while the game runs, and the same picture after Save and leave and Continue.
#include "core/globals.h"
#include "session_fixture.h"

namespace {

using session_test::GameSettings;
using session_test::SessionTest;

class BallOn : public SessionTest {};

TEST_F(BallOn, SnookerShowsItsOwnRedBeforeAndAfterContinue) {
  ASSERT_TRUE(StartTwoPlayers("snooker"));
  ASSERT_EQ(game::CurrentPhase, game::PHASE_PLACE_CUE_BALL);
  PressButton(0);
  ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING; }, 40));
  screens::GameScreen* overlay = game::TheGameScreen;
  const IDirect3DTexture8* red = overlay->ballTextures[screens::GameScreen::kSnookerRedPicture];
  ASSERT_NE(red, nullptr);
  const int k = game::TheMatch.Shooter == game::TheMatch.IdB ? 1 : 0;
  ASSERT_EQ(game::TheMatch.BallOn[k], 1);
  EXPECT_EQ(overlay->BallOnShown, 1);
  EXPECT_EQ(overlay->ballOnPicture->texture.Get(), red);

  core::CanContinueGame = 0;
  game::TheEscMenu->visible = 1;
  game::TheEscMenu->Activate(screens::EscMenu::kSaveAndLeave);
  ASSERT_EQ(core::CanContinueGame, 1);
  EXPECT_EQ(Frame(), game::GR_TO_INTERFACE);
  game::FreeGame();
  ASSERT_TRUE(game::ReadSavedGame("Save\\savec.sav", nullptr, 0));
  core::CanContinueGame = 0;
  overlay = game::TheGameScreen;
  EXPECT_EQ(overlay->BallOnShown, 1);
  EXPECT_EQ(overlay->ballOnPicture->texture.Get(),
            overlay->ballTextures[screens::GameScreen::kSnookerRedPicture]);
}

}  // namespace
