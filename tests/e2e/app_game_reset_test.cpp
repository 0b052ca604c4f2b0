// A device reset in a game, through the game state's rows as the frame
// driver calls them (save on the lost device, leave, rebuild): the table,
// the scores, the frames, the shooter, the phase and the open window come
// back; a save that could not be written sends the game to the menus
// instead of ending the program. A resumed game whose kept file is damaged
// does the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/states.h"
#include "core/config_record.h"
#include "core/globals.h"
#include "core/rule_loader.h"
#include "core/settings_tree.h"
#include "game/session.h"
#include "game/session_state.h"
#include "outside/lumetra/lumetra.h"
#include "platform/d3d8/device.h"
#include "tests/support/headless_interface.h"
#include "tests/support/run_folder.h"

namespace fs = std::filesystem;

namespace {

class AppGameReset : public ::testing::Test {
 protected:
  void SetUp() override {
    std::strncpy(core::StartDirectory, folder_.c_str(), sizeof(core::StartDirectory) - 1);
    ASSERT_TRUE(menu_.Load(core::FixedString((fs::path(TARNVIK_RUN_DIR) / "data" / "menu.xml").c_str())));
    core::TheMenuXml = &menu_;
    core::LoadRulePluginsFrom(fs::path(TARNVIK_RUN_DIR) / "Games");
    core::Direct3DUnit = &unit_;
    core::ScreenWidth = 1024;
    core::ScreenHeight = 768;
    core::ScaleX = core::ScaleY = 1.0f;
    core::ConfigRecord settings;
    settings.SetDefaults(core::FixedString("Ann"), core::FixedString("Bob"));
    settings.ComputerPlays = 0;
    ASSERT_TRUE(settings.Write());
    core::CanContinueGame = 0;
    core::CurrentGameState = core::GameState::Game;
    ASSERT_TRUE(game::InitGame());
  }
  void TearDown() override {
    game::FreeGame();
    core::CurrentGameState = core::GameState::None;
    core::FreeRulePlugins();
    core::TheMenuXml = nullptr;
    core::Direct3DUnit = nullptr;
    core::CanContinueGame = 0;
  }

  test_support::HeadlessInterface unit_;
  core::XmlTree menu_;
  test_support::RunFolder runFolder_;
  const fs::path folder_ = runFolder_.Path();
};

TEST_F(AppGameReset, TheGameAndItsOpenWindowComeBackAfterAReset) {
  const app::StateRow& row = app::StateRowOf(core::GameState::Game);
  ASSERT_NE(row.deviceLost, nullptr);
  ASSERT_NE(row.deviceReset, nullptr);
  game::TheMatch.Frames[0] = 1;
  game::TheMatch.Frames[1] = 2;
  game::TheMatch.Score[0] = 11;
  game::TheMatch.Shooter = game::TheMatch.IdB;
  // Aiming starts from the turn's start, as the turn start leaves it.
  for (int i = 0; i < game::BallCount; ++i) game::TurnStartBalls[i] = game::LiveBalls[i];
  game::CurrentPhase = game::PHASE_AIMING;
  game::TurnStartBalls[4].Position.x = game::LiveBalls[4].Position.x = 123.0f;
  game::TheEscMenu->visible = 1;
  rules::MatchState match = game::TheMatch;
  match.Message = 0;  // a restored game starts with an empty message line
  const rules::Vec3 ball4 = game::LiveBalls[4].Position;

  row.deviceLost();
  row.leave();
  EXPECT_EQ(game::TheEscMenu, nullptr);
  row.deviceReset();

  ASSERT_EQ(game::SessionBuilt, 1);
  EXPECT_EQ(std::memcmp(&game::TheMatch, &match, sizeof match), 0);
  EXPECT_EQ(std::memcmp(&game::LiveBalls[4].Position, &ball4, sizeof ball4), 0);
  EXPECT_EQ(game::CurrentPhase, game::PHASE_AIMING);
  ASSERT_NE(game::TheEscMenu, nullptr);
  EXPECT_EQ(game::TheEscMenu->visible, 1);
}

TEST_F(AppGameReset, AGameThatCouldNotBeKeptGoesToTheMenus) {
  const app::StateRow& row = app::StateRowOf(core::GameState::Game);
  // "Save" is a file: nothing can be written below it.
  fs::remove_all(folder_ / "Save");
  std::ofstream(folder_ / "Save") << "in the way";
  row.deviceLost();
  row.leave();
  row.deviceReset();
  EXPECT_EQ(game::SessionBuilt, 0);
  EXPECT_EQ(game::UpdateGame(), game::GR_TO_INTERFACE);
}

TEST_F(AppGameReset, ADamagedKeptGameGoesToTheMenusOnContinue) {
  const app::StateRow& row = app::StateRowOf(core::GameState::Game);
  fs::create_directories(folder_ / "Save");
  std::ofstream(folder_ / "Save" / "savec.sav") << "damaged";
  row.leave();
  core::CanContinueGame = 1;
  testing::internal::CaptureStderr();
  row.enter();
  // The player is told (the message box's text also goes to stderr).
  EXPECT_NE(testing::internal::GetCapturedStderr().find("The saved game cannot be played"), std::string::npos);
  EXPECT_EQ(core::CanContinueGame, 0);
  EXPECT_EQ(game::SessionBuilt, 0);
  EXPECT_EQ(game::UpdateGame(), game::GR_TO_INTERFACE);
}

}  // namespace
