// The phase machine with the real rule modules, the physics and a fake
// clock: turns, the cue ball in hand, nomination, the end of a shot and of
// a frame, and the computer's turn.
#include <cmath>

#include "core/input_state.h"
#include "core/globals.h"
#include "game/effects.h"
#include "tests/session/session_fixture.h"

namespace session_test {
namespace {

bool AllBallsFinite() {
  for (int i = 0; i < game::BallCount; ++i) {
    const rules::Vec3& p = game::LiveBalls[i].Position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  }
  return true;
}

class PhaseMachine : public SessionTest {};

TEST_F(PhaseMachine, ComputerPlaysItsTurnAtEachLevel) {
  for (int level : {1, 2, 3}) {
    SCOPED_TRACE(level);
    GameSettings s;
    s.game = "nineball";
    s.computerLevel = level;
    ASSERT_TRUE(Start(s));
    EXPECT_EQ(game::OpponentId, level - 4);
    game::TheMatch.Shooter = game::TheMatch.IdB;
    // No input at all: the computer places the cue ball, aims and strikes.
    // The layout depends on a seed taken from the clock; a placement the
    // search cannot settle falls back after 300 frames, then it aims.
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_STROKE; }, 600));
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_ROLLING; }, 50));
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase != game::PHASE_ROLLING || game::TheWinsMenu->visible; }, 3000));
    EXPECT_EQ(game::ShotCount > 0 || game::TheWinsMenu->visible, true);
    EXPECT_TRUE(AllBallsFinite());
    game::FreeGame();
  }
}

TEST_F(PhaseMachine, CueBallInHandIsPlacedOnAFreeSpotInItsZone) {
  struct Case {
    const char* game;
    int mode;
    int zone;
    float headingSign;  // of the aim's z after placement
  } cases[] = {{"nineball", 2, 0, 1}, {"nineball", 1, 1, 1}, {"rupyramid", 1, 1, 1}, {"rupyramid", 1, 2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.game) + " mode " + std::to_string(c.mode) + " zone " + std::to_string(c.zone));
    GameSettings s;
    s.game = c.game;
    ASSERT_TRUE(Start(s));
    game::TheMatch.Shooter = game::TheMatch.IdA;
    game::TheMatch.InHandZone = c.zone;
    game::InHandMode = c.mode;
    game::CurrentPhase = game::PHASE_PLACE_CUE_BALL;
    // The mark follows the mouse; nothing is placed without a click.
    for (int f = 0; f < 5; ++f) {
      Mouse(3, -2);
      Frame();
      EXPECT_EQ(game::CurrentPhase, game::PHASE_PLACE_CUE_BALL);
    }
    PressButton(0);
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING; }, 20));
    EXPECT_EQ(game::InHandMode, 0);
    const rules::Vec3 p = game::LiveBalls[game::CueBallIndex].Position;
    EXPECT_TRUE(game::SpotIsFree(game::SessionRules, p));
    EXPECT_FLOAT_EQ(p.y, game::BallRadius);
    D3DXVECTOR3 d;
    game::CueObject->GetPlacement(nullptr, &d, nullptr);
    EXPECT_GT(d.z * c.headingSign, 0.0f);
    if (c.zone == 1) {
      EXPECT_LE(p.z, -game::TheTable.HalfLength / 2.0f) << "the near zone is behind the head string";
    }
    if (c.zone == 2) {
      EXPECT_GE(p.z, game::TheTable.HalfLength / 2.0f) << "the far zone is beyond the foot string";
    }
    game::FreeGame();
  }
}

TEST_F(PhaseMachine, AnOccupiedSpotIsNotTaken) {
  GameSettings s;
  s.game = "nineball";
  ASSERT_TRUE(Start(s));
  game::TheMatch.Shooter = game::TheMatch.IdA;
  game::InHandMode = 2;
  game::CurrentPhase = game::PHASE_PLACE_CUE_BALL;
  Frame();
  // Another ball moved onto the spot the module offers.
  const rules::Vec3 spot = game::LiveBalls[0].Position;
  game::LiveBalls[1].Position = spot;
  PressButton(0);
  Frame();
  EXPECT_EQ(game::CurrentPhase, game::PHASE_PLACE_CUE_BALL);
  EXPECT_NE(game::InHandMode, 0);
}

TEST_F(PhaseMachine, TheShotLastsUntilRestAndOneSecond) {
  ASSERT_TRUE(StartTwoPlayers("nineball"));
  game::TheMatch.Shooter = game::TheMatch.IdA;
  PressButton(0);
  ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING && game::PhaseTime > 3.0f; }, 100));
  game::CuePull = 0.0f;
  PressButton(1);
  Frame();
  ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_ROLLING; }, 10));
  // Every ball rests from the start; the rolling phase time runs twice as
  // fast as the clock, so the shot ends after half a second.
  int frames = 0;
  while (game::CurrentPhase == game::PHASE_ROLLING && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_GE(frames * frameSeconds, 0.5 - 1e-6);
  EXPECT_LE(frames * frameSeconds, 0.6);
  EXPECT_EQ(game::CueShown, 0);
}

TEST_F(PhaseMachine, TurnsPassBetweenTwoPlayersOnOneMachine) {
  ASSERT_TRUE(StartTwoPlayers("nineball"));
  EXPECT_EQ(game::TheMatch.IdB, 2);
  int shooters[2] = {0, 0};
  // Four taps: a third foul in a row would give the frame away.
  for (int shot = 0; shot < 4; ++shot) {
    const int shooter = game::TheMatch.Shooter;
    ASSERT_TRUE(shooter == 1 || shooter == 2) << shooter;
    ++shooters[shooter - 1];
    PressButton(0);
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING && game::PhaseTime > 3.0f; }, 100));
    // A gentle tap that reaches no cushion: a foul or a miss, never a pot.
    game::CuePull = 10.0f;
    PressButton(1);
    Frame();
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_PLACE_CUE_BALL; }, 2000))
        << game::CurrentPhase << " panel " << game::TheWinsMenu->visible << " over " << game::TheWinsMenu->MatchOver << " frames " << game::TheMatch.Frames[0] << ":" << game::TheMatch.Frames[1] << " msg " << game::TheMatch.Message << " shot " << shot << " shooter " << shooter << " cue " << game::LiveBalls[0].Position.z;
    EXPECT_NE(game::TheMatch.Shooter, shooter) << "shot " << shot;
  }
  EXPECT_EQ(shooters[0], 2);
  EXPECT_EQ(shooters[1], 2);
}

TEST_F(PhaseMachine, AFrameEndRacksAnewBehindTheResultPanel) {
  frameSeconds = 0.1;
  GameSettings s;
  s.game = "nineball";
  s.frames = 2;
  s.computerLevel = 1;
  ASSERT_TRUE(Start(s, -2));
  ASSERT_TRUE(RunUntil([] { return game::TheWinsMenu->visible != 0; }, 200000));
  ASSERT_EQ(game::TheWinsMenu->MatchOver, 0);
  EXPECT_EQ(game::TheMatch.Frames[0] + game::TheMatch.Frames[1], 1);
  for (int i = 0; i < game::BallCount; ++i) EXPECT_EQ(game::LiveBalls[i].InPlay, 1) << i;
  // The panel holds the table still.
  const int phase = game::CurrentPhase;
  const float phaseTime = game::PhaseTime;
  for (int f = 0; f < 20; ++f) Frame();
  EXPECT_EQ(game::CurrentPhase, phase);
  EXPECT_EQ(game::PhaseTime, phaseTime);
  PressKey(core::DIK_RETURN);
  Frame();
  EXPECT_EQ(game::TheWinsMenu->visible, 0);
  EXPECT_NE(lastResult, game::GR_TO_INTERFACE);
  ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_STROKE; }, 400));
}

TEST_F(PhaseMachine, NoBallInPlayEndsTheFrameInsteadOfLooping) {
  GameSettings s;
  s.game = "nineball";
  ASSERT_TRUE(Start(s));
  for (int i = 0; i < game::BallCount; ++i) game::LiveBalls[i].InPlay = 0;
  game::StartTurn(5);
  // The frame was racked anew (or the match ended): balls are back in play.
  bool anyInPlay = false;
  for (int i = 0; i < game::BallCount; ++i) anyInPlay = anyInPlay || game::LiveBalls[i].InPlay != 0;
  EXPECT_TRUE(anyInPlay || game::TheWinsMenu->MatchOver == 1);
  EXPECT_EQ(game::TheWinsMenu->visible, 1);
  EXPECT_TRUE(game::CueBallIndex >= 0 && game::CueBallIndex < game::BallCount);
}

TEST_F(PhaseMachine, EscapeF1AndResultPanelHoldTheGame) {
  GameSettings s;
  s.game = "nineball";
  ASSERT_TRUE(Start(s));
  struct Case {
    int key;
    ui::BaseMenu* (*window)();
  } cases[] = {{core::DIK_ESCAPE, [] { return static_cast<ui::BaseMenu*>(game::TheEscMenu); }},
               {core::DIK_F1, [] { return static_cast<ui::BaseMenu*>(game::TheHelpMenu); }},
               {core::DIK_F2, [] { return static_cast<ui::BaseMenu*>(game::TheSaveMenu); }}};
  for (const auto& c : cases) {
    PressKey(c.key);
    Frame();
    EXPECT_EQ(c.window()->visible, 1) << c.key;
    const int phase = game::CurrentPhase;
    PressButton(0);
    Frame();
    EXPECT_EQ(game::CurrentPhase, phase) << c.key;
    PressKey(c.key);
    Frame();
    EXPECT_EQ(c.window()->visible, 0) << c.key;
  }
  // The pause menu's leave entry goes back to the menus.
  PressKey(core::DIK_ESCAPE);
  Frame();
  ASSERT_EQ(game::TheEscMenu->visible, 1);
  EXPECT_EQ(game::TheEscMenu->focusIndex, 4);
  game::TheEscMenu->Activate(screens::EscMenu::kSaveAndLeave);
  Frame();
  EXPECT_EQ(Frame(), game::GR_TO_INTERFACE);
}

// Top view: the cursor's ray meets the cloth at (0.97 oy, 0.97 ox) times
// this many mm per unit of offset (eye 3700 mm up, cursor plane 30 mm out).
constexpr float kTopReach = 0.97f * game::kTopViewHeight / 30.0f;

TEST_F(PhaseMachine, BallAndPocketAreNominatedBeforeTheStrike) {
  ASSERT_TRUE(StartTwoPlayers("fourteenone"));
  PressButton(0);
  ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING && game::PhaseTime > 3.0f; }, 100));
  ASSERT_EQ(game::BallNominated, 0);
  ASSERT_EQ(game::PocketNominated, 0);
  const int side = game::ShooterSide();
  // The strike waits for the nomination.
  PressButton(1);
  Frame();
  EXPECT_EQ(game::CurrentPhase, game::PHASE_AIMING);

  game::TopView = 1;
  Frame();
  // Space, the cursor onto ball 1 and a click: the ball part moves the
  // cursor first (0.05 per count), the pocket part once more.
  const rules::Vec3 target = game::LiveBalls[1].Position;
  const float ox = target.z / kTopReach, oy = target.x / kTopReach;
  HoldKey(core::DIK_SPACE);
  HoldButton(0);
  Mouse(static_cast<int>(std::lround(ox / 0.05f)), static_cast<int>(std::lround(oy / 0.05f)));
  Frame();
  EXPECT_EQ(game::CursorVisible, 1);
  EXPECT_EQ(game::BallNominated, 1);
  const int32_t ball = game::TheMatch.BallOn[side];
  EXPECT_TRUE(ball > 0 && ball < game::BallCount) << ball;
  EXPECT_EQ(game::PocketNominated, 0);

  // Then onto pocket 3: both parts move by half of the way each.
  const float px = game::TheTable.PocketZ[3] / kTopReach, py = game::TheTable.PocketX[3] / kTopReach;
  HoldKey(core::DIK_SPACE);
  HoldButton(0);
  Mouse(static_cast<int>(std::lround((px - game::CursorOffsetX) / 0.1f)),
        static_cast<int>(std::lround((py - game::CursorOffsetY) / 0.1f)));
  Frame();
  EXPECT_EQ(game::PocketNominated, 1);
  EXPECT_EQ(game::TheMatch.CalledPocket[side], 3);
  EXPECT_EQ(game::TheMatch.BallOn[side], ball) << "the ball stays nominated";

  // Space released: the cursor goes, and the right button strikes.
  Frame();
  EXPECT_EQ(game::CursorVisible, 0);
  PressButton(1);
  Frame();
  EXPECT_EQ(game::CurrentPhase, game::PHASE_STROKE);
}

class Effects : public SessionTest {};

TEST_F(Effects, FireSizesAboveItsBuffersAreRefused) {
  GameSettings s;
  s.game = "nineball";
  ASSERT_TRUE(Start(s));
  struct Case {
    int size;
    bool made;
  } cases[] = {{52, true}, {124, true}, {125, false}, {4096, false}, {0, false}, {-3, false}};
  for (const Case& c : cases) {
    game::KaminFire fire;
    EXPECT_EQ(fire.Create(game::TheDevice, c.size, 950.0f, 500.0f), c.made) << c.size;
    for (int i = 0; i < 3; ++i) fire.Update();
  }
}

TEST_F(Effects, ShadowsFollowTheBallsOnTheTable) {
  GameSettings s;
  s.game = "nineball";
  ASSERT_TRUE(Start(s));
  Frame();
  EXPECT_EQ(game::BallShadowCount(), game::BallCount);
  for (int i = 1; i < game::BallCount; ++i) {
    game::LiveBalls[i].Pocket = 2;
    game::LiveBalls[i].InPlay = 0;
  }
  Frame();
  EXPECT_EQ(game::BallShadowCount(), 1);
  // A ball straight below a light uses the fixed axes.
  D3DXVECTOR3 corners[4];
  game::ShadowCorners(D3DXVECTOR3(0, 29, 0), 29.0f, D3DXVECTOR3(0, 1800, 0), 3.0f, corners);
  EXPECT_NEAR(corners[0].x - corners[3].x, 2.0f * 29.0f * 1800.0f / (1800.0f - 29.0f + 29.0f) * 1.0f, 60.0f);
  for (const D3DXVECTOR3& c : corners) EXPECT_FLOAT_EQ(c.y, 3.0f);
}

}  // namespace
}  // namespace session_test

namespace session_test {
namespace {

class GameSounds : public SessionTest {};

TEST_F(GameSounds, TheBreakIsHeard) {
  GameSettings s;
  s.game = "nineball";
  s.computerLevel = 1;
  ASSERT_TRUE(Start(s));
  game::TheMatch.Shooter = game::TheMatch.IdB;
  ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_ROLLING; }, 300));
  ASSERT_TRUE(RunUntil([] { return game::CurrentPhase != game::PHASE_ROLLING || game::TheWinsMenu->visible; }, 3000));
  EXPECT_GT(game::TheGameSound->Played(2), 0) << "balls knock together";
  EXPECT_GT(game::TheGameSound->Played(1), 0) << "cushions";
}

TEST_F(GameSounds, CushionKnocksAreGatedAndTheCountIsCapped) {
  game::GameSound sound;
  core::SoundOn = 1;
  struct Step {
    float wait;
    int playedAfter;
  } steps[] = {{0.0f, 0}, {0.05f, 0}, {0.2f, 1}, {0.05f, 1}, {2.0f, 2}};
  for (const Step& step : steps) {
    sound.AddBortTime(step.wait);
    sound.PlayBort(-500);
    EXPECT_EQ(sound.Played(1), step.playedAfter) << step.wait;
  }
  sound.AddBortTime(2.0f);
  EXPECT_FLOAT_EQ(sound.SinceBort(), 1.0f);
  core::SoundOn = 0;
  sound.PlayShar(0);
  EXPECT_EQ(sound.Played(2), 0);
}

class LanRoles : public SessionTest {
 protected:
  void TearDown() override {
    game::IsNetworkGame = 0;
    game::NetRole = 0;
    SessionTest::TearDown();
  }
};

// Only the host of a LAN game simulates; the joiner shows its messages.
TEST_F(LanRoles, JoinerChangesNothing) {
  GameSettings s;
  s.game = "nineball";
  ASSERT_TRUE(Start(s));
  game::PhysicsContext& w = game::SessionWorld;
  const int32_t ball = game::CueBallIndex;
  const float z = w.Balls[ball].Position.z;
  game::IsNetworkGame = 1;
  game::NetRole = 0;
  game::StrikeBall(w, ball, rules::Vec3{0, 0, 1000}, rules::Vec3{0, 0, 0});
  w.PhysicsRemainder = 0.0f;
  w.BallStatesDue = 0;
  EXPECT_EQ(game::RollBalls(0.5f), 0);
  EXPECT_EQ(w.PhaseTime, 0.0f);
  EXPECT_EQ(w.PhysicsRemainder, 0.0f);
  EXPECT_EQ(w.BallStatesDue, 0);
  EXPECT_EQ(w.Balls[ball].Position.z, z);
  // The host of the same game simulates.
  game::NetRole = 1;
  EXPECT_EQ(game::RollBalls(0.5f), 129);
  EXPECT_GT(w.Balls[ball].Position.z, z);
  game::FreeGame();
}

}  // namespace
}  // namespace session_test

namespace session_test {
namespace {

class ComputerInHand : public SessionTest {};

TEST_F(ComputerInHand, TakenSpotsDoNotStallTheTurn) {
  GameSettings s;
  s.game = "nineball";
  ASSERT_TRUE(Start(s));
  game::TheMatch.Shooter = game::TheMatch.IdB;
  game::InHandMode = 2;
  game::CurrentPhase = game::PHASE_PLACE_CUE_BALL;
  // Every spot the module offers is taken: a ball sits on it each frame.
  bool placed = false;
  for (int f = 0; f < 600 && !placed; ++f) {
    game::LiveBalls[1].Position = game::LiveBalls[0].Position;
    game::UpdateGame();
    placed = game::CurrentPhase != game::PHASE_PLACE_CUE_BALL;
  }
  ASSERT_TRUE(placed);
  const rules::Vec3 p = game::LiveBalls[game::CueBallIndex].Position;
  EXPECT_TRUE(std::fabs(p.x) <= game::TheTable.HalfWidth && std::fabs(p.z) <= game::TheTable.HalfLength);
}

}  // namespace
}  // namespace session_test
