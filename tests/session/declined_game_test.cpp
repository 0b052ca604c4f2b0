// A rule module whose answers cannot be played (a ball count out of range,
// a rack off the table) costs that game, not the program: InitGame declines
// it with a reason and the unbuilt session's first frame goes to the menus.
#include <string>

#include "core/rule_loader.h"
#include "game/session.h"
#include "tests/session/session_fixture.h"

namespace session_test {
namespace {

// These are globals because the module's entries are plain function pointers with no room for test
// state.
int hostileCount = 16;
rules::Vec3 hostilePosition{0, 0, 0};
int (*realStartPos)(const rules::TableGeometry*, rules::RuleBallRecord*, rules::MatchState*,
                    int32_t*, int32_t) = nullptr;

int HostileCount() { return hostileCount; }

int HostileStartPos(const rules::TableGeometry* t, rules::RuleBallRecord* balls,
                    rules::MatchState* m, int32_t* mode, int32_t random) {
  // The real rack is built first and only ball 3 is then moved, so a single bad ball has to be
  // enough to decline the game.
  const int result = realStartPos(t, balls, m, mode, random);
  // A ball out of play may lie anywhere, so this one must count as in play for its position to
  // matter.
  balls[3].InPlay = 1;
  balls[3].Position = hostilePosition;
  return result;
}

class DeclinedGame : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    for (int i = 0; i < core::RulePluginCount; ++i) {
      const std::string name = core::RulePluginGameName(core::RulePluginTable[i]);
      // Matches part of the name; if several modules matched, the last would be used.
      if (name.find("eightball") != std::string::npos) module_ = &core::RulePluginTable[i];
    }
    ASSERT_NE(module_, nullptr);
    // A copy of the whole entry, so any function a test replaces can be put back.
    saved_ = *module_;
    realStartPos = saved_.Game_StartPos;
  }
  void TearDown() override {
    // The plugin table outlives the test, so a replaced function left in it would reach later
    // tests.
    if (module_ != nullptr) *module_ = saved_;
    SessionTest::TearDown();
  }
  rules::RulePlugin* module_ = nullptr;
  rules::RulePlugin saved_;
};

TEST_F(DeclinedGame, ABallCountOutOfRangeDeclinesTheGame) {
  for (int count : {0, -5, 23, 1 << 30}) {
    SCOPED_TRACE(count);
    hostileCount = count;
    module_->Game_GetCountShar = HostileCount;
    GameSettings s;
    s.game = "eightball";
    EXPECT_FALSE(Start(s));
    // The reason must quote the refused count, so a game declined on other grounds does not pass.
    EXPECT_NE(std::string(game::DeclinedGame()).find(std::to_string(count)), std::string::npos)
        << game::DeclinedGame();
    EXPECT_EQ(Frame(), game::GR_TO_INTERFACE);
    // Must also work on a session that was never built, as the next round starts from it.
    game::FreeGame();
  }
  // The module's own answer plays.
  *module_ = saved_;
  GameSettings s;
  s.game = "eightball";
  EXPECT_TRUE(Start(s));
  // A successful start leaves no reason behind from the declined games before it.
  EXPECT_STREQ(game::DeclinedGame(), "");
}

TEST_F(DeclinedGame, ARackOffTheTableDeclinesTheGame) {
  const rules::Vec3 cases[] = {{5000, 29, 0}, {0, 29, -5000}, {1e30f, 29, 0}, {0, 1e30f, 0}};
  for (const rules::Vec3& at : cases) {
    SCOPED_TRACE(at.x + at.y + at.z);
    hostilePosition = at;
    module_->Game_StartPos = HostileStartPos;
    GameSettings s;
    s.game = "eightball";
    EXPECT_FALSE(Start(s));
    // The text ties the refusal to the rack's position and not to some other failure to start.
    EXPECT_NE(std::string(game::DeclinedGame()).find("outside the table"), std::string::npos);
    EXPECT_EQ(Frame(), game::GR_TO_INTERFACE);
    game::FreeGame();
  }
}

}  // namespace
}  // namespace session_test
