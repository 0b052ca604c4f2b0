// Shot control and nomination against values worked out by hand: the strike's
// speed and spin terms, the computer's shot speed, the cue lift over balls
// and cushions, the preview's frames, a nomination the rule module refuses,
// and the American game's choice of cue ball with Tab.
#include <cmath>

#include "core/input_state.h"
#include "game/phys_object.h"
#include "scene/camera.h"
#include "tests/session/session_fixture.h"

namespace session_test {
namespace {

D3DXVECTOR3 D3(const rules::Vec3& v) { return D3DXVECTOR3(v.x, v.y, v.z); }

class AimParts : public SessionTest {
 protected:
  void Aim() {
    GameSettings s;
    s.game = "nineball";
    ASSERT_TRUE(Start(s));
    game::TheMatch.Shooter = game::TheMatch.IdA;
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_PLACE_CUE_BALL; }, 10));
    PressButton(0);
    ASSERT_TRUE(RunUntil(
        [] { return game::CurrentPhase == game::PHASE_AIMING && game::PhaseTime > 3.0f; }, 100));
    Frame();
  }
};

TEST_F(AimParts, StrikeSpeedAndSpinTerms) {
  Aim();
  const float R = game::BallRadius;
  const D3DXVECTOR3 c = D3(game::TurnStartBalls[game::CueBallIndex].Position);
  const float s = std::sin(0.2f), co = std::cos(0.2f);
  // Mark offsets from the centre in units of R; a CuePull of 150 of 300
  // gives speed0 3000 mm/s. spinA x R and spinB x R, worked by hand:
  //  centred: n = d, a and b across d, both terms 0, speed = speed0;
  //  top: mark (0, 0.3, -0.953939) R, n = (0, -0.3, 0.953939),
  //    a = (0, 0.953939, 0.3), b = (1, 0, 0): spinA R = 1.7 x 3000 x 0.3 =
  //    1530, f^4 = 0.91^2 = 0.8281, u = normalise(0, -0.3, 1);
  //  top and right: mark (0.3, 0.2, -0.932738) R, spinA R = 971.011,
  //    spinB R = 918.559, f^4 = 0.756900, u = normalise(0, -0.2, 1).
  const struct {
    const char* name;
    D3DXVECTOR3 d, mark;
    int shooter;
    float computerSpeed;
    D3DXVECTOR3 velocity;
    float spinAR, spinBR;
  } cases[] = {
      {"centred, cue tilted 0.2 down",
       {0, -s, co},
       {0, s, -co},
       1,
       0,
       {0, -3000 * s, 3000 * co},
       0,
       0},
      {"top spin", {0, 0, 1}, {0, 0.3f, -0.953939f}, 1, 0, {0, -713.858f, 2379.528f}, 1530.0f, 0},
      {"top and right spin",
       {0, 0, 1},
       {0.3f, 0.2f, -0.932738f},
       1,
       0,
       {0, -445.321f, 2226.605f},
       971.011f,
       918.559f},
      {"computer speed replaces it, level",
       {0, -s, co},
       {0, s, -co},
       -1,
       2000.0f,
       {0, 0, 2000.0f},
       0,
       0},
      {"computer speed of exactly 10 does not",
       {0, -s, co},
       {0, s, -co},
       -1,
       10.0f,
       {0, -3000 * s, 3000 * co},
       0,
       0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    game::TheMatch.Shooter = k.shooter;
    game::ComputerShotSpeed = k.computerSpeed;
    game::CuePull = 150.0f;
    game::Place(game::BallObjects[game::CueBallIndex], c, D3DXVECTOR3(0, 0, 1));
    game::Place(game::MarkObject, c + R * k.mark, D3DXVECTOR3(0, 0, 1));
    game::Place(game::CueObject, c + R * k.mark - 200.0f * k.d, k.d);
    game::StrikeCueBall();
    const rules::BallState& ball = game::LiveBalls[game::CueBallIndex];
    EXPECT_NEAR(ball.Velocity.x, k.velocity.x, 0.5f);
    EXPECT_NEAR(ball.Velocity.y, k.velocity.y, 0.5f);
    EXPECT_NEAR(ball.Velocity.z, k.velocity.z, 0.5f);
    D3DXVECTOR3 u(ball.Velocity.x, ball.Velocity.y, ball.Velocity.z);
    const float length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    if (length > 0) u /= length;
    // Spin = (-spinA u.z, spinB, spinA u.x).
    EXPECT_NEAR(ball.Spin.x, -k.spinAR / R * u.z, 0.05f);
    EXPECT_NEAR(ball.Spin.y, k.spinBR / R, 0.05f);
    EXPECT_NEAR(ball.Spin.z, k.spinAR / R * u.x, 0.05f);
  }
}

TEST_F(AimParts, CueLiftOverBallsAndCushions) {
  Aim();
  const float R = game::BallRadius, rr = R + 15.0f;
  const rules::TableGeometry& t = game::TheTable;
  // Along +z from the table's centre only the end line z = -Z lies behind.
  const float cushion = std::atan((t.RailHeight - R + 30.0f) / (t.HalfLength + 5.0f));
  const struct {
    const char* name;
    float x, z;  // the one other ball; the rest far away
    float lift;
  } cases[] = {
      {"right behind, 100 away", 0, -100, std::atan(rr / 100.0f)},
      // l is the whole horizontal distance, 104.403, and the cue's line
      // point that far behind p lies 4.403 past the ball's z.
      {"30 to the side", 30, -100,
       std::atan(std::sqrt(rr * rr - 900.0f - 4.40307f * 4.40307f) / 104.40307f)},
      {"touching behind", 0, -2 * R, std::atan(rr / (2 * R))},
      {"beside the line, clear", rr + 1.0f, -100, 0},
      {"in front", 0, 100, 0},
  };
  const D3DXVECTOR3 p(0, R, 0), d(0, 0, 1);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    for (int i = 0; i < game::BallCount; ++i) {
      game::TurnStartBalls[i].Position = rules::Vec3{4000.0f + 100.0f * i, R, 4000.0f};
    }
    const int other = game::CueBallIndex == 1 ? 2 : 1;
    game::TurnStartBalls[other].Position = rules::Vec3{k.x, R, k.z};
    EXPECT_NEAR(game::GetCueLift(p, d, D3DXVECTOR3(0, 1, 0)), std::fmax(k.lift, cushion), 1e-4f);
  }
}

TEST_F(AimParts, PreviewRunsHalfASecondAFrameAndEndsAfterSixteen) {
  ASSERT_TRUE(StartTwoPlayers("nineball"));
  game::TheMatch.Shooter = game::TheMatch.IdA;
  ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_PLACE_CUE_BALL; }, 10));
  PressButton(0);
  ASSERT_TRUE(RunUntil(
      [] { return game::CurrentPhase == game::PHASE_AIMING && game::PhaseTime > 3.0f; }, 100));
  game::AimAid = 1;
  game::PreviewDone = game::PreviewRunning = 0;
  ASSERT_TRUE(RunUntil([] { return game::PreviewRunning == 1 || game::PreviewDone == 1; }, 20));
  // The first run step comes in the frame that starts it.
  EXPECT_EQ(game::PreviewRunning, 1);
  EXPECT_FLOAT_EQ(game::PreviewTime, 0.5f);
  int frames = 1;
  while (game::PreviewDone == 0 && frames < 40) {
    Frame();
    ++frames;
  }
  // 7.5 is first exceeded at 8.0: sixteen run steps.
  EXPECT_EQ(frames, 16);
  EXPECT_EQ(game::PreviewDone, 1);
  EXPECT_EQ(game::CurrentPhase, game::PHASE_AIMING);
}

// Only ball 3 may be called.
bool OnlyThree(int32_t query, rules::RuleBallRecord*, const rules::TableGeometry*,
               rules::MatchState* m, int32_t*, rules::RuleBallRecord*) {
  if (query == 0) return true;
  if (query == 1) return false;
  return m->BallOn[0] == 3;
}

TEST_F(AimParts, ABallThatMayNotBeCalledIsRefused) {
  Aim();
  const rules::RulePlugin saved = game::ActiveRulePlugin;
  game::ActiveRulePlugin.Game_IsChooseSharLusa = OnlyThree;
  game::TheMatch.Shooter = game::TheMatch.IdA;
  game::TheMatch.BallOn[0] = -1;
  game::BallNominated = 0;
  game::CursorVisible = 0;
  core::MouseDelta[0] = core::MouseDelta[1] = 0;
  game::ChooseSharLusa(0.02f);  // the cursor appears at the view's centre
  D3DXVECTOR3 eye, dir, up;
  game::TheCamera->GetView(&eye, &dir, &up);
  const float R = game::BallRadius;
  const D3DXVECTOR3 ahead = eye + 100.0f * dir;
  const struct {
    const char* name;
    int ball;  // put in front of the cursor
    int inPlay;
    int ballOn;     // BallOn[0] afterwards
    int nominated;  // BallNominated afterwards
  } cases[] = {
      {"a ball that may not be called", 5, 1, -1, 0},      {"the cue ball", 0, 1, -1, 0},
      {"the callable ball out of play", 3, 0, -1, 0},      {"the callable ball", 3, 1, 3, 1},
      {"then another that may not be called", 5, 1, 3, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The balls as they rest (the turn's start) and as shown: the same.
    for (rules::BallState* balls : {game::LiveBalls, game::TurnStartBalls}) {
      for (int i = 0; i < game::BallCount; ++i) {
        balls[i].Position = rules::Vec3{4000.0f + 100.0f * i, R, 4000.0f};
        balls[i].InPlay = 1;
      }
      balls[k.ball].Position = rules::Vec3{ahead.x, ahead.y, ahead.z};
      balls[k.ball].InPlay = k.inPlay;
    }
    core::MouseButtonsHeld[0] = 0x80;
    game::ChooseSharLusa(0.02f);
    core::MouseButtonsHeld[0] = 0;
    EXPECT_EQ(game::TheMatch.BallOn[0], k.ballOn);
    EXPECT_EQ(game::BallNominated, k.nominated);
  }
  game::ActiveRulePlugin = saved;
}

// The American game lets the shooter take another ball as his cue ball with
// Tab once the break is played. The view looks along +z from (0, 500, 0),
// so the pointer's ray runs along +z through the cursor point (0, 500, 30)
// and screen right is +x.
TEST_F(AimParts, TabTakesTheBallUnderThePointerAsCueBall) {
  ASSERT_TRUE(StartTwoPlayers("american"));
  game::TheMatch.Shooter = game::TheMatch.IdA;
  ASSERT_TRUE(RunUntil(
      [] { return game::CurrentPhase == game::PHASE_PLACE_CUE_BALL || game::CurrentPhase == game::PHASE_AIMING; },
      20));
  if (game::CurrentPhase == game::PHASE_PLACE_CUE_BALL) PressButton(0);
  ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING && game::PhaseTime > 3.0f; }, 200));
  const float R = game::BallRadius;
  struct Target {
    int ball;
    float x, z;  // the centre at height 500
    int inPlay;
  };
  enum Keys { kTab = 1, kClick = 2, kSpinKey = 4 };
  const struct {
    const char* name;
    int shotCount;
    int shooter;  // 1 player A, 2 player B at this computer, -1 the computer
    int keys;
    std::initializer_list<Target> targets;
    int cueBall;   // CueBallIndex afterwards
    int ballOn;    // the shooter's BallOn afterwards
    int cursor;    // CursorVisible afterwards
  } cases[] = {
      {"on the break Tab is refused", 0, 1, kTab | kClick, {{5, 0, 100, 1}}, 0, -1, 0},
      {"pointing shows the ball", 1, 1, kTab, {{5, 0, 100, 1}}, 0, 5, 1},
      {"a click takes it", 1, 1, kTab | kClick, {{5, 0, 100, 1}}, 5, 5, 0},
      {"player B's choice goes to his side", 1, 2, kTab | kClick, {{5, 0, 100, 1}}, 5, 5, 0},
      {"the ball nearest the cursor, not the lowest", 1, 1, kTab | kClick, {{4, 0, 300, 1}, {7, 0, 100, 1}}, 7, 7, 0},
      {"equally near: the lower number", 1, 1, kTab | kClick, {{6, 0.5f * R, 100, 1}, {3, -0.5f * R, 100, 1}}, 3, 3,
       0},
      {"beside the ray is no hit", 1, 1, kTab | kClick, {{5, 1.01f * R, 100, 1}}, 0, -1, 1},
      {"behind the eye is no hit", 1, 1, kTab | kClick, {{5, 0, -100, 1}}, 0, -1, 1},
      {"a ball out of play is not taken", 1, 1, kTab | kClick, {{5, 0, 100, 0}}, 0, -1, 1},
      {"the cue ball itself is not taken", 1, 1, kTab | kClick, {{0, 0, 100, 1}}, 0, -1, 1},
      {"the spin key comes first", 1, 1, kTab | kClick | kSpinKey, {{5, 0, 100, 1}}, 0, -1, 0},
      {"without Tab a click is the power", 1, 1, kClick, {{5, 0, 100, 1}}, 0, -1, 0},
      {"the computer does not point", 1, -1, kTab | kClick, {{5, 0, 100, 1}}, 0, -1, 0},
  };
  const D3DXVECTOR3 eye(0, 500, 0), dir(0, 0, 1), up(0, 1, 0);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    core::ClearInputState();
    game::CurrentPhase = game::PHASE_AIMING;
    game::CueBallIndex = 0;
    game::ShotCount = k.shotCount;
    game::TheMatch.Shooter = k.shooter == 1 ? game::TheMatch.IdA : k.shooter == 2 ? game::TheMatch.IdB : -1;
    game::TheMatch.BallOn[0] = game::TheMatch.BallOn[1] = -1;
    game::AimAid = 0;
    game::AimTimer = 0.0f;
    game::CursorVisible = 0;
    game::CursorOffsetX = game::CursorOffsetY = 0.0f;
    // Every ball in play far off the pointer's ray, then the case's balls.
    for (rules::BallState* balls : {game::LiveBalls, game::TurnStartBalls}) {
      for (int i = 0; i < game::BallCount; ++i) {
        balls[i].Position = rules::Vec3{-1000.0f + 100.0f * i, R, -1500.0f};
        balls[i].InPlay = 1;
      }
      for (const Target& t : k.targets) {
        balls[t.ball].Position = rules::Vec3{t.x, 500.0f, t.z};
        balls[t.ball].InPlay = t.inPlay;
      }
    }
    game::TheCamera->SetView(eye, dir, up);
    if (k.keys & kTab) core::KeysHeld[0] = static_cast<uint8_t>(core::DIK_TAB);
    if (k.keys & kSpinKey) core::KeysHeld[1] = static_cast<uint8_t>(core::DIK_R);
    if (k.keys & kClick) core::MouseButtonsHeld[0] = 0x80;
    game::ControlShot(0.02f);
    core::ClearInputState();
    const int side = k.shooter == 2 ? 1 : 0;
    EXPECT_EQ(game::CueBallIndex, k.cueBall);
    EXPECT_EQ(game::TheMatch.BallOn[side], k.ballOn);
    EXPECT_EQ(game::TheMatch.BallOn[1 - side], -1);
    EXPECT_EQ(game::CursorVisible, k.cursor);
    // A taken ball starts a new turn with it.
    EXPECT_EQ(game::CurrentPhase, k.cueBall != 0 ? game::PHASE_TURN_START : game::PHASE_AIMING);
  }
}

}  // namespace
}  // namespace session_test
