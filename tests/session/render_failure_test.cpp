// A failure thrown while the game's frame is drawn: logged and reported,
// never let through to the program's frame.
#include <string>

#include "core/globals.h"
#include "game/ingame_windows.h"
#include "tests/session/session_fixture.h"

namespace session_test {
namespace {

// A window host whose MP3 window is shown and cannot be drawn.
class BrokenHost : public game::WindowHost {
 public:
  bool IsShown(Window w) override { return w == kMp3Player; }
  void SetShown(Window, bool) override {}
  void Render(Window w) override {
    if (w == kMp3Player) throw "Error render MP3 player";
  }
};

using RenderFailure = SessionTest;

TEST_F(RenderFailure, AThrownTextIsLoggedAndReported) {
  GameSettings s;
  s.game = "nineball";
  ASSERT_TRUE(Start(s));
  ASSERT_EQ(core::UtilityUnit, nullptr);  // log lines go to stderr
  game::WindowHost* before = game::TheWindowHost();
  BrokenHost host;
  game::SetWindowHost(&host);
  testing::internal::CaptureStderr();
  bool drawn = true;
  EXPECT_NO_THROW(drawn = game::RenderGame());
  const std::string log = testing::internal::GetCapturedStderr();
  game::SetWindowHost(before);
  EXPECT_FALSE(drawn);
  EXPECT_NE(log.find("Game render fatal error\nError render MP3 player\n"), std::string::npos) << log;
  // Without the broken window the frame draws again.
  EXPECT_TRUE(game::RenderGame());
  game::FreeGame();
}

}  // namespace
}  // namespace session_test
