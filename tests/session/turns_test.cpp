// Two players at one machine through the session with the real modules:
// turns pass, the overlay follows the player to move, the cue ball in hand
// goes to the right player and zone, and the result panel names the winner
// whichever way the frame ends. Shots are set up on the resting table (who
// was hit, what dropped) and judged by the session's own end of a shot.
#include <cmath>
#include <functional>
#include <string>

#include "core/input_state.h"
#include "tests/session/session_fixture.h"

namespace session_test {
namespace {

constexpr int kA = 0;  // Ann, id 1
constexpr int kB = 1;  // Bob, id 2

class HotSeat : public SessionTest {
 protected:
  // A game between Ann and Bob at this machine, `side` to shoot, the cue
  // ball placed and the shooter aiming.
  void StartHotSeat(const char* game, int side) {
    ASSERT_TRUE(StartTwoPlayers(game));
    ASSERT_EQ(game::TheMatch.IdA, 1);
    ASSERT_EQ(game::TheMatch.IdB, 2);
    game::TheMatch.Shooter = side == kA ? 1 : 2;
    PlaceAndAim();
  }

  // Places a cue ball in hand where it lies and waits for the aim.
  void PlaceAndAim() {
    if (game::CurrentPhase == game::PHASE_PLACE_CUE_BALL) PressButton(0);
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING; }, 20))
        << game::CurrentPhase;
  }

  // The shot as set up on the table has come to rest: the session ends it.
  void EndShot() {
    for (int i = 0; i < game::BallCount; ++i) {
      game::LiveBalls[i].Velocity = rules::Vec3{0, 0, 0};
      game::LiveBalls[i].Spin = rules::Vec3{0, 0, 0};
      game::LiveBalls[i].Moving = 0;
    }
    game::CurrentPhase = game::PHASE_ROLLING;
    game::PhaseTime = 2.0f;
    Frame();
  }

  // Holds Space with the pointing cursor over ball n (as the player sees it)
  // for one frame; clicks when asked.
  void PointAt(int n, bool click) {
    D3DXVECTOR3 eye, dir, up;
    game::TheCamera->GetView(&eye, &dir, &up);
    D3DXVECTOR3 right, down;
    D3DXVec3Cross(&right, &up, &dir);
    D3DXVec3Normalize(&right, &right);
    D3DXVec3Cross(&down, &right, &dir);
    D3DXVec3Normalize(&down, &down);
    const rules::Vec3& c = game::TurnStartBalls[n].Position;
    const D3DXVECTOR3 toBall = D3DXVECTOR3(c.x, c.y, c.z) - eye;
    // The cursor's hot spot lies at 0.97 of its offset, 30 mm before the eye.
    const float scale = 30.0f / D3DXVec3Dot(&toBall, &dir) / 0.97f;
    game::CursorVisible = 1;
    game::CursorOffsetX = scale * D3DXVec3Dot(&toBall, &right);
    game::CursorOffsetY = scale * D3DXVec3Dot(&toBall, &down);
    HoldKey(core::DIK_SPACE);
    if (click) HoldButton(0);
    Frame();
  }

  static int Side() { return game::TheMatch.Shooter == game::TheMatch.IdA ? kA : kB; }

  // The overlay behind the result panel tells the same story as the panel:
  // the frames won, the player to move and his ball on.
  static void ExpectOverlayAgreesWithResult() {
    const screens::GameScreen& screen = *game::TheGameScreen;
    const screens::WinsMenu& panel = *game::TheWinsMenu;
    for (int side : {kA, kB}) {
      const std::string frames = std::to_string(game::TheMatch.Frames[side]);
      EXPECT_EQ(Caption(panel.frames[side]), frames) << Name(side);
      EXPECT_EQ(Caption(screen.valueLabels[screens::GameScreen::kFrames * 2 + side]), frames) << Name(side);
    }
    const int toMove = Side();
    ASSERT_NE(screen.nameLabels[toMove], nullptr);
    EXPECT_EQ(screen.nameLabels[toMove]->colourEnabled, screen.colourToMove);
    ASSERT_NE(screen.marker, nullptr);
    EXPECT_EQ(screen.marker->rect.left, screen.markerRects[toMove].left);
    EXPECT_EQ(screen.BallOnShown, game::TheMatch.BallOn[toMove] == -1 ? 0 : 1);
  }
  static std::string Name(int side) { return side == kA ? "Ann" : "Bob"; }
  static std::string Caption(const std::unique_ptr<ui::Label>& label) {
    return label ? std::string(label->caption.Data()) : std::string("(none)");
  }
};

// What happens on the table in one shot.
void Hit(int ball, int other) { game::LiveBalls[ball].AddHit(other); }
void Rail(int ball) { game::LiveBalls[ball].AddCushion(1); }
void Drop(int ball, int pocket) {
  rules::BallState& b = game::LiveBalls[ball];
  b.Pocket = pocket;
  b.InPlay = 0;
  b.Position = rules::Vec3{game::TheTable.PocketX[pocket], -60.0f, game::TheTable.PocketZ[pocket]};
}
// Balls already down before the shot: the referee's before-array holds them.
void AlreadyDown(int first, int last) {
  for (int n = first; n <= last; ++n) Drop(n, 3);
  game::BallsToRules();
}

// ---- Turns in nine-ball ----

struct TurnStep {
  const char* what;
  std::function<void()> shot;
  bool turnPasses;
  int32_t inHandMode;  // of the next shooter
  int32_t foulsOfShooter;
  int32_t message;  // the verdict's message on the overlay; 0: the line stays
};

TEST_F(HotSeat, NineBallTurnsPassWithTheOverlayAndTheBallInHand) {
  const TurnStep steps[] = {
      {"a miss", [] {}, true, 2, 1, 9},
      {"the 1 driven to a rail",
       [] {
         Hit(0, 1);
         Rail(1);
       },
       true, 0, 0, 4},
      {"the 1 potted",
       [] {
         Hit(0, 1);
         Drop(1, 2);
       },
       false, 0, 0, 0},
      {"the cue ball potted off the 2",
       [] {
         Hit(0, 2);
         Drop(0, 5);
       },
       true, 2, 1, 8},
      {"the 3 first: a foul",
       [] {
         Hit(0, 3);
         Rail(3);
       },
       true, 2, 1, 7},
      {"the 2 first, nothing down",
       [] {
         Hit(0, 2);
         Rail(2);
       },
       true, 0, 0, 4},
  };
  for (int first : {kA, kB}) {
    SCOPED_TRACE(Name(first) + " breaks");
    StartHotSeat("nineball", first);
    for (const TurnStep& step : steps) {
      SCOPED_TRACE(step.what);
      const int shooter = Side();
      step.shot();
      EndShot();
      const int next = Side();
      EXPECT_EQ(next != shooter, step.turnPasses);
      EXPECT_EQ(game::TheMatch.Fouls[shooter], step.foulsOfShooter);
      EXPECT_EQ(game::InHandMode, step.inHandMode);
      EXPECT_EQ(game::CurrentPhase, game::PHASE_PLACE_CUE_BALL);
      // The overlay: both names, each side's fouls, the player to move lit.
      screens::GameScreen& screen = *game::TheGameScreen;
      EXPECT_EQ(Caption(screen.nameLabels[kA]), "Ann");
      EXPECT_EQ(Caption(screen.nameLabels[kB]), "Bob");
      for (int side : {kA, kB}) {
        const auto& fouls = screen.valueLabels[screens::GameScreen::kFouls * 2 + side];
        EXPECT_EQ(Caption(fouls), std::to_string(game::TheMatch.Fouls[side])) << Name(side);
      }
      ASSERT_NE(screen.nameLabels[next], nullptr);
      EXPECT_EQ(screen.nameLabels[next]->colourEnabled, screen.colourToMove);
      EXPECT_EQ(screen.nameLabels[1 - next]->colourEnabled, screen.colourWaiting);
      if (step.message != 0) {
        ASSERT_NE(screen.MessageLabel, nullptr);
        EXPECT_EQ(Caption(screen.MessageLabel), std::string(screen.messages[step.message].Data()));
      }
      // The player now to shoot places the ball in hand himself.
      if (step.inHandMode != 0) {
        const rules::Vec3 before = game::LiveBalls[0].Position;
        Mouse(40, 0);
        Frame();
        EXPECT_NE(game::LiveBalls[0].Position.x, before.x) << "the mouse moves the ball in hand";
        EXPECT_EQ(game::CurrentPhase, game::PHASE_PLACE_CUE_BALL);
      }
      PlaceAndAim();
      EXPECT_EQ(Side(), next);
    }
    game::FreeGame();
  }
}

// ---- The result panel names the frame's winner ----

struct FrameEndCase {
  const char* name;
  const char* game;
  std::function<void(int shooter)> shot;
  bool shooterWins;
};

TEST_F(HotSeat, ResultPanelNamesTheWinnerHoweverTheFrameEnds) {
  const FrameEndCase cases[] = {
      {"nine-ball: the 9 potted legally", "nineball",
       [](int) {
         Hit(0, 1);
         Drop(9, 1);
       },
       true},
      {"nine-ball: a third foul in a row", "nineball",
       [](int k) {
         game::TheMatch.Fouls[k] = 2;
         Hit(0, 2);
       },
       false},
      {"eight-ball: the 8 potted on the break", "eightball",
       [](int) {
         Hit(0, 1);
         Drop(8, 2);
       },
       false},
      {"eight-ball: the 8 down with the called ball before the group", "eightball",
       [](int k) {
         game::ShotCount = 3;
         game::TheMatch.BallOn[k] = 3;
         game::TheMatch.CalledPocket[k] = 1;
         Hit(0, 3);
         Drop(3, 1);
         Drop(8, 1);
       },
       false},
      {"eight-ball: the 8 into the called pocket after the group", "eightball",
       [](int k) {
         AlreadyDown(1, 7);
         game::ShotCount = 9;
         game::TheMatch.Score[k] = 1;
         game::TheMatch.Score[1 - k] = 2;
         game::TheMatch.BallOn[k] = 8;
         game::TheMatch.CalledPocket[k] = 4;
         Hit(0, 8);
         Drop(8, 4);
       },
       true},
      {"fifteen-ball: the leader fouls away the trailer's last chance", "fifteenball",
       [](int k) {
         AlreadyDown(1, 4);
         AlreadyDown(6, 15);
         game::TheMatch.Score[k] = 60;
         game::TheMatch.Score[1 - k] = 50;
       },
       true},
      {"fifteen-ball: the trailer pots but can no longer catch up", "fifteenball",
       [](int k) {
         AlreadyDown(1, 4);
         AlreadyDown(6, 9);
         AlreadyDown(11, 15);
         game::TheMatch.Score[k] = 30;
         game::TheMatch.Score[1 - k] = 60;
         Hit(0, 10);
         Drop(10, 1);
       },
       false},
      {"Russian pyramid: a foul at 68:70", "rupyramid",
       [](int k) {
         game::TheMatch.Score[k] = 68;
         game::TheMatch.Score[1 - k] = 70;
       },
       false},
      {"Moscow pyramid: the eighth ball", "moscowpyramid",
       [](int k) {
         game::TheMatch.Score[k] = 7;
         Hit(0, 4);
         Drop(4, 1);
       },
       true},
  };
  for (const FrameEndCase& c : cases) {
    for (int shooter : {kA, kB}) {
      SCOPED_TRACE(std::string(c.name) + ", " + Name(shooter) + " shoots");
      StartHotSeat(c.game, shooter);
      c.shot(shooter);
      EndShot();
      ASSERT_TRUE(game::TheWinsMenu->visible) << "message " << game::TheMatch.Message;
      const int winner = c.shooterWins ? shooter : 1 - shooter;
      EXPECT_EQ(game::TheMatch.Frames[winner], 1);
      EXPECT_EQ(game::TheMatch.Frames[1 - winner], 0);
      EXPECT_EQ(game::TheWinsMenu->MatchOver, 1);
      EXPECT_EQ(Caption(game::TheWinsMenu->resultLine), Name(winner) + ", wins the match");
      EXPECT_EQ(Caption(game::TheWinsMenu->title), "Well played!");
      ExpectOverlayAgreesWithResult();
      game::FreeGame();
    }
  }
}

// A frame won by a foul: the winner breaks the next frame and the panel of
// the first frame names him.
TEST_F(HotSeat, TheWinnerOfAFoulEndedFrameBreaksTheNext) {
  GameSettings s;
  s.game = "nineball";
  s.computerPlays = 0;
  s.frames = 2;
  ASSERT_TRUE(Start(s));
  game::TheMatch.Shooter = 1;
  PlaceAndAim();
  game::TheMatch.Fouls[kA] = 2;
  EndShot();  // Ann's third miss
  ASSERT_TRUE(game::TheWinsMenu->visible);
  EXPECT_EQ(game::TheWinsMenu->MatchOver, 0);
  EXPECT_EQ(Caption(game::TheWinsMenu->resultLine), "Bob, wins the frame");
  EXPECT_EQ(Side(), kB);
  ExpectOverlayAgreesWithResult();
  // The new rack waits behind the panel; Bob places the ball and breaks.
  PressKey(core::DIK_RETURN);
  Frame();
  EXPECT_FALSE(game::TheWinsMenu->visible);
  EXPECT_EQ(game::CurrentPhase, game::PHASE_PLACE_CUE_BALL);
  EXPECT_EQ(game::InHandMode, 1);
  EXPECT_EQ(game::ShotCount, 0);
  EXPECT_EQ(Side(), kB);
}

// ---- Calling the ball in eight-ball ----

// After the break the table is open: any ball but the 8 may be called. Once
// the shooter has a group, a ball of the other group is refused, and the
// overlay says so while the ball on stays over his name. A running aim
// preview, which moves the live balls, does not change what the cursor
// points at.
TEST_F(HotSeat, EightBallCallsWhatItsRulesAllowAndSaysWhy) {
  struct Case {
    const char* what;
    int32_t group;     // the shooter's: 0 open, 1 solids, 2 stripes
    bool preview;      // the aim preview has moved the live balls
    int ball;          // pointed at and clicked
    bool legal;
  } cases[] = {
      {"open table: the red 3", 0, false, 3, true},
      {"open table: the 9", 0, false, 9, true},
      {"open table: the 8", 0, false, 8, false},
      {"stripes: the red 3", 2, false, 3, false},
      {"stripes: the 9", 2, false, 9, true},
      {"solids: the 9", 1, false, 9, false},
      {"open table, preview running: the red 3", 0, true, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartHotSeat("eightball", kA);
    // After the break: three balls in the open, the rest racked far away.
    game::ShotCount = 1;
    game::TheMatch.Score[kA] = c.group;
    game::TheMatch.Score[kB] = c.group == 0 ? 0 : 3 - c.group;
    game::TheMatch.BallOn[kA] = c.group == 1 ? 1 : c.group == 2 ? 9 : -1;
    const float r = game::BallRadius;
    game::LiveBalls[0].Position = rules::Vec3{0, r, -600};
    game::LiveBalls[3].Position = rules::Vec3{-250, r, 0};
    game::LiveBalls[8].Position = rules::Vec3{0, r, 100};
    game::LiveBalls[9].Position = rules::Vec3{250, r, 0};
    game::BallsToRules();
    game::TheGameScreen->Refresh(&game::TheMatch);
    game::StartTurn(0);
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING && game::PhaseTime > 3.0f; }, 100));
    Frame();
    const int32_t ballOnBefore = game::TheMatch.BallOn[kA];
    if (c.preview) {
      // Mid-preview the live 3 has rolled away into a pocket.
      game::LiveBalls[3].InPlay = 0;
      game::LiveBalls[3].Pocket = 2;
      game::LiveBalls[3].Position = rules::Vec3{600, -60, 0};
    }
    screens::GameScreen& screen = *game::TheGameScreen;
    PointAt(c.ball, false);
    EXPECT_EQ(screen.ChoiceBallShown, c.legal ? 1 : 0) << "the picture of a ball that may be called";
    EXPECT_EQ(screen.ChoiceRefused, c.legal ? 0 : 1) << "the help line over one that may not";
    EXPECT_EQ(screen.BallOnShown, ballOnBefore == -1 ? 0 : 1) << "the ball on stays over the name";
    if (c.preview) game::LiveBalls[3] = game::TurnStartBalls[3];
    PointAt(c.ball, true);
    EXPECT_EQ(game::TheMatch.BallOn[kA], c.legal ? c.ball : ballOnBefore);
    game::FreeGame();
  }
}

// ---- The cue ball in hand goes to the zone the referee gives ----

TEST_F(HotSeat, PyramidCueBallInHandGoesToTheHouseTheRefereeGives) {
  struct Case {
    const char* game;
    bool ballsLeftBeyondTheFootString;
    int32_t zone;
  } cases[] = {{"rupyramid", true, 1},
               {"rupyramid", false, 2},
               {"moscowpyramid", true, 1},
               {"moscowpyramid", false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.game) + " zone " + std::to_string(c.zone));
    StartHotSeat(c.game, kA);
    if (!c.ballsLeftBeyondTheFootString) {
      for (int i = 1; i < game::BallCount; ++i) game::LiveBalls[i].Position.z -= 600.0f;
      game::BallsToRules();
    }
    Hit(0, 4);
    Drop(0, 4);  // in off the 4
    EndShot();
    ASSERT_EQ(game::CurrentPhase, game::PHASE_PLACE_CUE_BALL);
    EXPECT_EQ(game::TheMatch.InHandZone, c.zone);
    const float head = -game::TheTable.HalfLength / 2.0f;
    const float foot = game::TheTable.HalfLength / 2.0f;
    // The player moves the ball a little, then puts it down.
    for (int f = 0; f < 5; ++f) {
      Mouse(3, -2);
      Frame();
    }
    PressButton(0);
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING; }, 20));
    const rules::Vec3 p = game::LiveBalls[game::CueBallIndex].Position;
    if (c.zone == 2) {
      EXPECT_GE(p.z, foot) << "in the far house";
    } else {
      EXPECT_LE(p.z, head) << "in the near house";
    }
    EXPECT_FLOAT_EQ(p.y, game::BallRadius);
    game::FreeGame();
  }
}

}  // namespace
}  // namespace session_test
