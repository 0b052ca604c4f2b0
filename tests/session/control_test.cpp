// Shot control and the game camera as tables: keys and mouse movement to
// aim, spin, elevation, power and the strike; limits; easing; the room.
#include <cmath>

#include "core/input_state.h"
#include "tests/session/session_fixture.h"

namespace session_test {
namespace {

bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Angle of the cue in the floor plane, 0 along +z and growing towards +x. Callers subtract two
// headings without wrapping, which works only while the aim does not cross the -z direction.
float Heading() {
  D3DXVECTOR3 d;
  game::CueObject->GetPlacement(nullptr, &d, nullptr);
  return std::atan2(d.x, d.z);
}

class ShotControl : public SessionTest {
 protected:
  // A human shooter aiming at the nine-ball break, input open.
  void Aim() {
    // A failed ASSERT in here ends only this helper, not the test that called it.
    GameSettings s;
    s.game = "nineball";
    ASSERT_TRUE(Start(s));
    // Fixes the shooter, so the test does not depend on who was given the break.
    game::TheMatch.Shooter = game::TheMatch.IdA;
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_PLACE_CUE_BALL; }, 10));
    PressButton(0);
    // Waits out the camera's three-second ease, so that mouse movement acts on a view that has
    // come to rest.
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING && game::PhaseTime > 3.0f; }, 100));
    Frame();
  }
};

TEST_F(ShotControl, InputMovesAimSpinElevationAndPower) {
  struct Case {
    const char* what;
    int key;          // held, 0 none
    int button;       // held, -1 none
    int dx, dy;
    int frames;
    // Changes are totals over all frames. Two frames of -50 counts turn the aim by -0.1, so one
    // count is 0.001 radians; a spin count is 0.03, and a held arrow key lifts the cue by 0.025 a
    // frame.
    float dHeading;   // radians
    float dSpinH, dSpinV, dElevation, dPull, dPitch;
  } cases[] = {
      {"aim right", 0, -1, 100, 0, 1, 0.1f, 0, 0, 0, 0, 0},
      {"aim left", 0, -1, -50, 0, 2, -0.1f, 0, 0, 0, 0, 0},
      {"spin mark", core::DIK_R, -1, 100, -100, 1, 0, 3.0f, 3.0f, 0, 0, 0},
      {"power", 0, 0, 0, 40, 1, 0, 0, 0, 0, 40.0f, 0},
      {"pitch", 0, -1, 0, -100, 1, 0, 0, 0, 0, 0, 0.1f},
      {"elevation up", core::DIK_UP, -1, 0, 0, 4, 0, 0, 0, 0.1f, 0, 0},
      {"elevation down", core::DIK_DOWN, -1, 0, 0, 1, 0, 0, 0, -0.025f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Aim();
    // Leaves room both ways between the limits of 3 and 85 degrees (about 0.05 and 1.48 radians),
    // so no case here is cut short.
    game::CueElevation = 0.3f;
    const float heading = Heading(), h = game::SpinMarkH, v = game::SpinMarkV, e = game::CueElevation,
                pull = game::CuePull, pitch = game::CameraPitch;
    for (int f = 0; f < c.frames; ++f) {
      // Keys, button and mouse are given again before every Frame, so each counted frame sees the
      // same input.
      if (c.key != 0) HoldKey(c.key);
      if (c.button >= 0) HoldButton(c.button);
      Mouse(c.dx, c.dy);
      Frame();
    }
    // A looser tolerance, because the heading is worked back from the placed cue's direction
    // instead of being read from a variable.
    EXPECT_NEAR(Heading() - heading, c.dHeading, 2e-3f);
    EXPECT_NEAR(game::SpinMarkH - h, c.dSpinH, 1e-4f);
    EXPECT_NEAR(game::SpinMarkV - v, c.dSpinV, 1e-4f);
    EXPECT_NEAR(game::CueElevation - e, c.dElevation, 1e-4f);
    EXPECT_NEAR(game::CuePull - pull, c.dPull, 1e-4f);
    EXPECT_NEAR(game::CameraPitch - pitch, c.dPitch, 1e-4f);
    game::FreeGame();
  }
}

// Each case pushes well past its limit: 100 frames of 0.025 would lift the cue by 2.5 radians, yet
// it stops at about 1.48. The camera's pitch shares the cue's two bounds.
TEST_F(ShotControl, LimitsHold) {
  struct Case {
    const char* what;
    int key, button, dx, dy, frames;
    // Points at the global under test, so one loop can check different variables; it is read after
    // the last frame and before FreeGame.
    float* value;
    float expected;
  } cases[] = {
      {"power up to 300", 0, 0, 0, 1000, 2, &game::CuePull, game::kMaxCuePull},
      {"power down to 0", 0, 0, 0, -1000, 2, &game::CuePull, 0.0f},
      {"elevation to 85 degrees", core::DIK_UP, -1, 0, 0, 100, &game::CueElevation, game::kCueElevationMax},
      {"elevation to 3 degrees", core::DIK_DOWN, -1, 0, 0, 100, &game::CueElevation, game::kCueElevationMin},
      {"pitch to 85 degrees", 0, -1, 0, -5000, 1, &game::CameraPitch, game::kCueElevationMax},
      {"pitch to 3 degrees", 0, -1, 0, 5000, 1, &game::CameraPitch, game::kCueElevationMin},
      {"zoom in stops at 400", core::DIK_ADD, -1, 0, 0, 200, &game::CameraDistance, 400.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Aim();
    for (int f = 0; f < c.frames; ++f) {
      if (c.key != 0) HoldKey(c.key);
      if (c.button >= 0) HoldButton(c.button);
      Mouse(c.dx, c.dy);
      Frame();
    }
    EXPECT_FLOAT_EQ(*c.value, c.expected);
    game::FreeGame();
  }
}

TEST_F(ShotControl, SpinMarkStaysInItsDiscAndNeverMakesNaN) {
  Aim();
  // The limit is a squared radius, which keeps the mark within about 0.45 of the ball's radius
  // from the centre.
  const float limit = 0.2f * game::BallRadius * game::BallRadius;
  for (int f = 0; f < 30; ++f) {
    HoldKey(core::DIK_R);
    // About 9 units a frame on each axis at 0.03 a count, enough to press against the edge of the
    // disc for most of the loop.
    Mouse(300, -300);
    Frame();
    EXPECT_LE(game::SpinMarkH * game::SpinMarkH + game::SpinMarkV * game::SpinMarkV, limit + 1e-3f);
  }
  // A mark set outside the disc from elsewhere (a peer's aim) still places
  // the cue and strikes without a NaN.
  game::SpinMarkH = 2.0f * game::BallRadius;
  // The squared offset is now 8 times the squared radius. A depth taken as the root of the radius
  // squared minus that would be the root of a negative number, which is NaN.
  game::SpinMarkV = 2.0f * game::BallRadius;
  Frame();
  D3DXVECTOR3 cue, mark;
  game::CueObject->GetPlacement(&cue, nullptr, nullptr);
  game::MarkObject->GetPlacement(&mark, nullptr, nullptr);
  EXPECT_TRUE(Finite(cue) && Finite(mark));
  PressButton(1);
  Frame();
  EXPECT_EQ(game::CurrentPhase, game::PHASE_STROKE);
  const rules::BallState& ball = game::LiveBalls[game::CueBallIndex];
  // One sum covers three parts: a NaN or an infinity in any of them makes the total non-finite,
  // even when two infinities have opposite signs.
  EXPECT_TRUE(std::isfinite(ball.Velocity.x + ball.Velocity.y + ball.Velocity.z));
  EXPECT_TRUE(std::isfinite(ball.Spin.x + ball.Spin.y + ball.Spin.z));
}

TEST_F(ShotControl, StrikeNeedsTheRightButtonAndNoPendingNomination) {
  struct Case {
    const char* what;
    int heldKey;
    int ballNominated;
    bool strikes;
  } cases[] = {
      {"right click", 0, 1, true},
      {"while nominating", core::DIK_SPACE, 1, false},
      {"while choosing a cue ball", core::DIK_TAB, 1, false},
      {"ball not yet nominated", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Aim();
    game::BallNominated = c.ballNominated;
    if (c.heldKey != 0) HoldKey(c.heldKey);
    PressButton(1);
    const int before = game::CurrentPhase;
    // Only the strike frame matters; the nomination step may set the flag again.
    game::UpdateGame();
    // Done by hand because this case calls UpdateGame directly instead of Frame.
    core::ClearFrameInput();
    EXPECT_EQ(game::CurrentPhase == game::PHASE_STROKE, c.strikes) << before;
    game::FreeGame();
  }
}

TEST_F(ShotControl, ZeroPowerStillStrikesWithZeroSpeed) {
  Aim();
  // Set after Aim, so that nothing in the set-up can change it before the strike.
  game::CuePull = 0.0f;
  PressButton(1);
  Frame();
  ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_ROLLING; }, 5));
  const rules::BallState& ball = game::LiveBalls[game::CueBallIndex];
  // An exact comparison also catches NaN, which equals nothing, should a zero speed have been used
  // as a divisor.
  EXPECT_EQ(ball.Velocity.x, 0.0f);
  EXPECT_EQ(ball.Velocity.z, 0.0f);
}

TEST_F(ShotControl, LevelContactNormalStrikesWithoutNaN) {
  Aim();
  // The mark level with the centre: the contact normal has no vertical part.
  D3DXVECTOR3 c(game::LiveBalls[game::CueBallIndex].Position.x, game::LiveBalls[game::CueBallIndex].Position.y,
                game::LiveBalls[game::CueBallIndex].Position.z);
  // Mark and cue are placed by hand behind the ball on a level line along +z, and StrikeCueBall is
  // called directly, so neither input nor phases can move them first. The ball must then leave
  // towards +z.
  game::Place(game::MarkObject, c - D3DXVECTOR3(0, 0, game::BallRadius), D3DXVECTOR3(0, 0, 1));
  game::Place(game::CueObject, c - D3DXVECTOR3(0, 0, 200), D3DXVECTOR3(0, 0, 1));
  game::StrikeCueBall();
  const rules::BallState& ball = game::LiveBalls[game::CueBallIndex];
  EXPECT_TRUE(std::isfinite(ball.Velocity.z) && std::isfinite(ball.Spin.x));
  EXPECT_GT(ball.Velocity.z, 0.0f);
  // And a mark on the centre itself: no direction at all.
  game::Place(game::MarkObject, c, D3DXVECTOR3(0, 0, 1));
  // The offset from centre to mark has length zero, so normalising it would divide by zero. Only
  // finite results are asked for, as no direction is the right one.
  game::StrikeCueBall();
  EXPECT_TRUE(std::isfinite(ball.Velocity.z) && std::isfinite(ball.Spin.x));
}

class GameCamera : public ShotControl {};

TEST_F(GameCamera, EasesFromStartToTargetView) {
  Aim();
  struct Case {
    float phaseTime;
    float share;  // of the way from start to target
  } cases[] = {{0.0f, 0.0f}, {1.5f, 0.5f}, {3.0f, 1.0f}};
  const D3DXVECTOR3 start(100, 1000, -2000), target(-300, 500, -1000);
  for (const Case& c : cases) {
    // Phase, both views and the time are set again for each case, so one update cannot affect the
    // next.
    game::CurrentPhase = game::PHASE_ROLLING;
    game::CameraStartEye = start;
    game::CameraTargetEye = target;
    // Start and target look the same way, so only the eye's position eases.
    game::CameraStartDir = game::CameraTargetDir = D3DXVECTOR3(0, -0.3f, 0.95f);
    game::PhaseTime = c.phaseTime;
    game::UpdateCamera(0.0f);
    D3DXVECTOR3 eye;
    game::TheCamera->GetView(&eye, nullptr, nullptr);
    if (c.phaseTime < 3.0f) {
      // Halfway, at 1.5 seconds, the eye should be at x -100 and z -1500.
      const D3DXVECTOR3 expected = start + c.share * (target - start);
      EXPECT_NEAR(eye.x, expected.x, 1.0f) << c.phaseTime;
      EXPECT_NEAR(eye.z, expected.z, 1.0f) << c.phaseTime;
    }
  }
}

TEST_F(GameCamera, StaysInsideTheRoom) {
  Aim();
  struct Case {
    D3DXVECTOR3 eye, dir;
  } cases[] = {
      {{0, 500, -6000}, {0, 0, 1}},       // outside, looking in: pulled to the wall
      {{0, 8000, 0}, {0, -1, 0}},         // far above
      {{0, 500, -6000}, {0, 0, -1}},      // outside, looking away: the line misses the room
      {{0, 500, 0}, {0, 0, 0}},           // no direction at all
  };
  for (const Case& c : cases) {
    game::TheCamera->SetView(c.eye, c.dir, D3DXVECTOR3(0, 1, 0));
    game::CameraDistance = 2000.0f;
    game::KeepCameraInRoom();
    D3DXVECTOR3 eye;
    game::TheCamera->GetView(&eye, nullptr, nullptr);
    EXPECT_TRUE(Finite(eye));
    EXPECT_TRUE(std::isfinite(game::CameraDistance) && std::isfinite(game::CameraDistanceMax));
    // A negative product means the view points back towards the table, as in the first two cases,
    // and only then is there a place inside the room to pull the eye to. The other two give 6000
    // and 0 and need only stay finite.
    if (D3DXVec3Dot(&c.dir, &c.eye) < 0.0f) {
      EXPECT_LE(D3DXVec3Length(&eye), game::kTopViewHeight + 1.0f);
    }
  }
}

// A step past a limit is dropped whole, not cut to the limit: 450 less 100 would be 350, under the
// minimum of 400, so the distance stays 450.
TEST_F(GameCamera, WheelStepsThatCrossALimitAreDropped) {
  Aim();
  struct Case {
    float distance;
    int wheel;
    float expected;
  } cases[] = {{1000, 100, 1100}, {450, -100, 450}, {1000, -100, 900}, {1000, 100000, 1000}};
  for (const Case& c : cases) {
    game::CameraDistance = c.distance;
    game::CameraDistanceMax = 3000.0f;
    // Past the three-second ease, so the wheel has effect.
    game::PhaseTime = 5.0f;
    Mouse(0, 0, c.wheel);
    game::UpdateCamera(0.0f);
    // Clears the wheel by hand, since UpdateCamera is called without Frame.
    Mouse(0, 0, 0);
    EXPECT_FLOAT_EQ(game::CameraDistance, c.expected) << c.distance << " " << c.wheel;
  }
}

TEST_F(GameCamera, OrbitsTheTableWhileTheBallsRoll) {
  Aim();
  game::CurrentPhase = game::PHASE_ROLLING;
  game::PhaseTime = 5.0f;
  game::CameraDistance = 2000.0f;
  // The view looks straight at the origin from about 2236 away, so an eye at 2000 afterwards shows
  // that the update placed it by CameraDistance.
  game::TheCamera->SetView(D3DXVECTOR3(0, 1000, -2000), D3DXVECTOR3(0, -0.45f, 0.9f), D3DXVECTOR3(0, 1, 0));
  Mouse(300, 0);
  game::UpdateCamera(0.0f);
  D3DXVECTOR3 eye, dir;
  game::TheCamera->GetView(&eye, &dir, nullptr);
  EXPECT_NEAR(D3DXVec3Length(&eye), game::CameraDistance, 1.0f);
  EXPECT_GT(dir.x, 0.1f) << "mouse right turns the view right";
}

// The computer's turn from the first frame of its aim to the end of the
// cue's retreat: the cue never comes near the eye, whatever its lift, and
// stays on the line of the shot through the contact point.
TEST_F(GameCamera, TheComputersCueStaysClearOfTheCameraAndOnItsLine) {
  struct Case {
    const char* what;
    float elevation;  // the cue's lift; the camera looks down 15 degrees
  } cases[] = {
      {"the cue low", game::kCueElevationMin},
      {"the cue as steep as the camera", 0.2616667f},
      {"the cue a little steeper than the camera", 0.32f},
      {"the cue steep", 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameSettings s;
    s.game = "nineball";
    ASSERT_TRUE(Start(s));
    game::TheMatch.Shooter = game::TheMatch.IdB;
    // A negative id marks the computer as the shooter; with a human one the loop below would wait
    // for input.
    ASSERT_LT(game::TheMatch.Shooter, 0);
    ASSERT_TRUE(RunUntil([] { return game::CurrentPhase == game::PHASE_AIMING; }, 50));
    game::CueElevation = c.elevation;
    // Begins the turn again, so that the whole of it runs with the lift just set.
    game::StartTurn(game::CueBallIndex);
    float nearest = 1e9f, offLine = 0.0f;
    bool struck = false;
    // Ends 1.5 seconds into the roll, when the cue has retreated; 400 frames bound a turn that
    // never gets there.
    for (int f = 0; f < 400 && !(game::CurrentPhase == game::PHASE_ROLLING && game::PhaseTime >= 1.5f); ++f) {
      Frame();
      const bool drawn = (game::CurrentPhase == game::PHASE_AIMING && game::CueShown == 1) ||
                         game::CurrentPhase == game::PHASE_STROKE ||
                         (game::CurrentPhase == game::PHASE_ROLLING && game::PhaseTime < 1.5f);
      if (!drawn) continue;
      struck = struck || game::CurrentPhase != game::PHASE_AIMING;
      D3DXVECTOR3 tip, d, eye, mark;
      game::CueObject->GetPlacement(&tip, &d, nullptr);
      game::MarkObject->GetPlacement(&mark, nullptr, nullptr);
      game::TheCamera->GetView(&eye, nullptr, nullptr);
      // Distance from the eye to the cue, tip to butt (1460 mm).
      const D3DXVECTOR3 toEye = eye - tip;
      // The direction d runs from butt to tip, so points on the cue lie between -1460 and 0. An
      // eye 2000 behind the tip is measured from the butt.
      const float along = std::fmax(-1460.0f, std::fmin(0.0f, D3DXVec3Dot(&toEye, &d)));
      const D3DXVECTOR3 gap = toEye - along * d;
      nearest = std::fmin(nearest, D3DXVec3Length(&gap));
      // The contact point lies on the cue's axis.
      const D3DXVECTOR3 toMark = mark - tip;
      // Not clamped, since the contact point need only lie on the cue's line, which may run on
      // beyond the tip.
      const D3DXVECTOR3 aside = toMark - D3DXVec3Dot(&toMark, &d) * d;
      offLine = std::fmax(offLine, D3DXVec3Length(&aside));
    }
    // Guards the two limits below: had no cue been drawn, nearest would still be 1e9 and offLine
    // 0, and both would pass.
    EXPECT_TRUE(struck);
    EXPECT_GT(nearest, 120.0f) << "mm from the eye to the cue";
    EXPECT_LT(offLine, 1.0f) << "mm from the cue's axis to the contact point";
    game::FreeGame();
  }
}

}  // namespace
}  // namespace session_test
