// One step of a single ball against values worked out by hand from the
// step's formulas (h = 29/7500 s, g = 9810, r = 29, the 9-foot pool table).
// The expectations are tight enough that a change of a few percent in any
// friction, cushion, jaw or pocket constant moves some value far outside them.

#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using game::RunSteps;

struct HandStep {
  const char* name;
  Vec3 position, velocity, spin;
  int32_t contact;  // before the step
  int32_t pocket;   // before the step; a pocketed ball is also moving
  // After one step:
  Vec3 wantPosition, wantVelocity, wantSpin;
  int32_t wantContact;
  int32_t wantPocket;
  int32_t wantCushion;  // the one cushion code recorded, or -1 for none
};

// Short derivations; s' is the speed after rolling resistance, 294.3 h = 1.13796 mm/s.
const HandStep kHandSteps[] = {
    // Sliding: s' = 1998.862; skid s' >= 18.966, so v -= 4905 h = 18.966 along the
    // skid and wx = -18.966 / 29.
    {"SlidingWithoutSpin", {0, 29, 0}, {0, 0, 2000}, {0, 0, 0}, 1, -1,
     {0, 29, 7.65559802f}, {0, 0, 1979.89604f}, {-0.654f, 0, 0}, 0, -1, -1},
    // Sliding along the skid direction of (v - r wz, v + r wx) with spin already there.
    {"SlidingWithTopspinAndDrift", {100, 29, -200}, {300, 0, 1200}, {10, 0, -5}, 1, -1,
     {101.137944f, 29, -195.434536f}, {294.295945f, 0, 1180.72336f}, {9.37335678f, 0, -4.81282556f}, 0, -1, -1},
    // Skid 2 % above the sliding limit 0.5 g h = 18.966: one sliding step.
    {"SkidJustAboveTheLimitSlides", {0, 29, 0}, {0, 0, 100}, {-2.74195586f, 0, 0}, 1, -1,
     {0, 29, 0.308931355f}, {0, 0, 79.89604f}, {-3.39595586f, 0, 0}, 0, -1, -1},
    // Skid 2 % below the limit: rolling, spin untouched.
    {"SkidJustBelowTheLimitRolls", {0, 29, 0}, {0, 0, 100}, {-2.76811586f, 0, 0}, 1, -1,
     {0, 29, 0.382266555f}, {0, 0, 98.86204f}, {-2.76811586f, 0, 0}, 0, -1, -1},
    // Rolling at s' = 0.0102, just above 0.01: the spin is kept.
    {"RollingJustAboveTheSpinFloorKeepsSpin", {0, 29, 0}, {0, 0, 1.14816f}, {-0.3f, 0, 0}, 1, -1,
     {0, 29, 3.944e-05f}, {0, 0, 0.0102f}, {-0.3f, 0, 0}, 0, -1, -1},
    // Rolling at s' = 0.0098: the horizontal spin is cleared.
    {"RollingJustBelowTheSpinFloorClearsSpin", {0, 29, 0}, {0, 0, 1.14776f}, {-0.3f, 0, 0}, 1, -1,
     {0, 29, 3.789e-05f}, {0, 0, 0.0098f}, {0, 0, 0}, 0, -1, -1},
    // Vertical spin 2 % above 0.002 g h = 0.075864: loses 19.62 h = 0.075864.
    {"VerticalSpinJustAboveItsFloorDecays", {0, 29, 0}, {0, 0, 0}, {0, 0.07738128f, 0}, 1, -1,
     {0, 29, 0}, {0, 0, 0}, {0, 0.00151728f, 0}, 0, -1, -1},
    {"VerticalSpinJustBelowItsFloorIsCleared", {0, 29, 0}, {0, 0, 0}, {0, 0.07434672f, 0}, 1, -1,
     {0, 29, 0}, {0, 0, 0}, {0, 0, 0}, 0, -1, -1},
    // In the air: vy = -g h = -37.932, no friction, spin kept.
    {"InTheAirOnlyGravity", {0, 129, 0}, {100, 0, 200}, {1, 2, 3}, 0, -1,
     {0.386666667f, 128.85333f, 0.773333333f}, {100, -37.932f, 200}, {1, 2, 3}, 0, -1, -1},
    // Right cushion at z > 0 with side spin: v x 0.9, vx reversed,
    // vz = 360 - 0.5 r 20 = 70, wy = -0.5 vz / r, then kept x 0.8.
    {"RightCushionScalesAndCouplesSideSpin", {614, 29, 300}, {1000, 0, 400}, {0, 20, 0}, 0, -1,
     {614.199998f, 29, 300.939991f}, {-900, 0, 70}, {0, -0.965517241f, 0}, 1, -1, rules::CUSHION_RIGHT_FOOT},
    // Left cushion at z < 0: vz = 360 + 290 = 650, wy = +0.5 vz / r, x 0.8.
    {"LeftCushionScalesAndCouplesSideSpin", {-614, 29, -300}, {-1000, 0, 400}, {0, 20, 0}, 0, -1,
     {-614.199998f, 29, -297.90002f}, {900, 0, 650}, {0, 8.96551724f, 0}, 1, -1, rules::CUSHION_LEFT_HEAD},
    // Foot cushion: the coupling comes after the move, so the ball still
    // travels with vx = 270; then vx = 270 + 290 = 560.
    {"FootCushionCouplesAfterTheMove", {200, 29, 1304}, {300, 0, 1000}, {0, 20, 0}, 0, -1,
     {201.139989f, 29, 1304.2f}, {560, 0, -900}, {0, 7.72413793f, 0}, 1, -1, rules::CUSHION_FOOT},
    // Head cushion: coupled before the move, vx = 270 - 290 = -20.
    {"HeadCushionCouplesBeforeTheMove", {200, 29, -1304}, {300, 0, -1000}, {0, 20, 0}, 0, -1,
     {200.559995f, 29, -1304.2f}, {-20, 0, 900}, {0, 0.275862069f, 0}, 1, -1, rules::CUSHION_HEAD},
    // The right foot corner's side jaw, 20 mm from the ball's centre: normal
    // speed x 0.9, pushed out by (r - 20) x 1.01, spin untouched.
    {"CornerJawSegmentReflectsAndPushesOut", {671.8f, 29, 1308.4f}, {500, 0, -100}, {3, 4, 5}, 0, -1,
     {665.199654f, 29, 1314.72965f}, {-178.966594f, 0, 434.371857f}, {3, 4, 5}, 1, -1, rules::CUSHION_FOOT},
    // Over the right middle pocket: captured below 1.1 r, not above.
    {"CapturedJustBelowTheCaptureHeight", {690, 31.32f, 0}, {0, 0, 0}, {0, 0, 0}, 1, -1,
     {690, 31.32f, 0}, {0, 0, 0}, {0, 0, 0}, 0, 3, -1},
    {"NotCapturedJustAboveTheCaptureHeight", {690, 32.77f, 0}, {0, 0, 0}, {0, 0, 0}, 1, -1,
     {690, 32.77f, 0}, {0, 0, 0}, {0, 0, 0}, 0, -1, -1},
    // In the right middle pocket, 11.18 mm from its centre: the radial speed
    // reversed and halved, pulled to 0.1 r with the 1.001 factor, then it falls.
    {"PocketWallBouncesAndPullsIn", {691, 20, 5}, {-200, -50, 100}, {1, 2, 3}, 0, 3,
     {698.800234f, 19.6599963f, 1.09988301f}, {100, -87.932f, -50}, {1, 2, 3}, 0, 3, -1},
    // Falling onto the right rail top: vy = -0.5 (-200 - g h), y = 1.01 r + rail height.
    {"RailTopBouncesAtHalfSpeed", {665, 64, 300}, {0, -200, 0}, {0, 0, 0}, 0, -1,
     {665, 65.29f, 300}, {0, 118.966f, 0}, {0, 0, 0}, 2, -1, -1},
    // Cushions reach up to 0.8 r + rail height = 59.2: a ball in the air
    // ending its move at 59.55 passes over, one at 58.85 is thrown back (its
    // falling speed scaled by 0.9 with the rest).
    {"HighBallPassesOverTheCushion", {614, 59.6966704f, 300}, {1000, 0, 400}, {0, 20, 0}, 0, -1,
     {617.866667f, 59.55f, 301.546667f}, {1000, -37.932f, 400}, {0, 20, 0}, 0, -1, -1},
    {"BallJustBelowTheCushionTopIsThrownBack", {614, 58.9966704f, 300}, {1000, 0, 400}, {0, 20, 0}, 0, -1,
     {614.199998f, 58.8525301f, 300.939991f}, {-900, -34.1388f, 70}, {0, -0.965517241f, 0}, 0, -1,
     rules::CUSHION_RIGHT_FOOT},
    // Landing needs vy below 0.01 mm/s.
    {"SinkingBallRisingSlowlyLands", {0, 28, 0}, {0, 0.0098f, 0}, {0, 0, 0}, 1, -1,
     {0, 29, 0}, {0, 0, 0}, {0, 0, 0}, 1, -1, -1},
    {"SinkingBallRisingFasterDoesNotLand", {0, 28, 0}, {0, 0.0102f, 0}, {0, 0, 0}, 1, -1,
     {0, 28.0000394f, 0}, {0, 0.0102f, 0}, {0, 0, 0}, 0, -1, -1},
    // A falling pocketed ball stops below y = -40 and not above.
    {"PocketedBallBelowTheFloorStops", {701, -39.29333f, 0}, {0, -300, 0}, {0, 0, 0}, 0, 3,
     {701, -40.6f, 0}, {0, 0, 0}, {0, 0, 0}, 0, 3, -1},
    {"PocketedBallAboveTheFloorFalls", {701, -38.09333f, 0}, {0, -300, 0}, {0, 0, 0}, 0, 3,
     {701, -39.4f, 0}, {0, -337.932f, 0}, {0, 0, 0}, 0, 3, -1},
    // Off the table (x beyond the rail's 775): parked at r - 800 once below -400.
    {"FallenBallBelowTheParkingDepthIsParked", {800, -396.486663f, 0}, {0, -1000, 0}, {0, 0, 0}, 0, -1,
     {800, -771, 0}, {0, 0, 0}, {0, 0, 0}, 0, -1, -1},
    {"FallenBallAboveTheParkingDepthFalls", {800, -395.486663f, 0}, {0, -1000, 0}, {0, 0, 0}, 0, -1,
     {800, -399.5f, 0}, {0, -1037.932f, 0}, {0, 0, 0}, 0, -1, -1},
};

class HandComputedStep : public testing::TestWithParam<HandStep> {};

// Tolerances: the rounding of a few float operations, far below what a few
// percent of any constant changes.
void ExpectNear(const Vec3& got, const Vec3& want, const char* what) {
  const float* g = &got.x;
  const float* w = &want.x;
  for (int k = 0; k < 3; ++k) {
    const float tolerance = 2e-4f + 2e-6f * std::fabs(w[k]);
    EXPECT_NEAR(g[k], w[k], tolerance) << what << " component " << k;
  }
}

TEST_P(HandComputedStep, MatchesTheFormulas) {
  const HandStep& c = GetParam();
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, 0}});
  PhysicsContext& w = scene->World;
  BallState& b = w.Balls[0];
  b.Position = c.position;
  b.Velocity = c.velocity;
  b.Spin = c.spin;
  b.Contact = c.contact;
  b.Pocket = c.pocket;
  b.Moving = 1;
  RunSteps(w, 1);
  ExpectNear(b.Position, c.wantPosition, "position");
  ExpectNear(b.Velocity, c.wantVelocity, "velocity");
  ExpectNear(b.Spin, c.wantSpin, "spin");
  EXPECT_EQ(b.Contact, c.wantContact);
  EXPECT_EQ(b.Pocket, c.wantPocket);
  if (c.wantCushion < 0) {
    EXPECT_EQ(b.CushionCount, 0);
  } else {
    ASSERT_EQ(b.CushionCount, 1);
    EXPECT_EQ(b.Cushions[0], c.wantCushion);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HandComputedStep, testing::ValuesIn(kHandSteps),
                         [](const testing::TestParamInfo<HandStep>& info) { return std::string(info.param.name); });

// Heavy backspin on the cloth: each cloth step (every other step; the ball
// is in the air in between) first takes the rolling loss 294.3 h off the
// speed, then, while the skid v + r wx is at least 0.5 g h, takes 4905 h off
// both v and r wx. Worked out cloth step by cloth step below, the slide must
// end on exactly the same step and with the same speed and spin.
TEST(HandComputedSlide, BackspinSlideEndsOnTheWorkedOutStep) {
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, -800}});
  PhysicsContext& w = scene->World;
  BallState& b = w.Balls[0];
  const float r = w.BallRadius;
  b.Velocity = Vec3{0, 0, 2000};
  b.Spin = Vec3{6000 / r, 0, 0};
  b.Contact = 1;
  const double h = 29.0 / 7500.0;
  const double slide = 4905.0 * h;  // 18.966
  const double roll = 294.29999 * h;
  double v = 2000.0;
  double spinSurface = 6000.0;  // r wx
  const double limit = 0.5 * 9810.0 * h;
  int clothSteps = 0;
  for (int k = 0; k < 1000; ++k) {
    // The rolling loss acts on the speed, towards zero.
    const double rolled = v > 0 ? std::fmax(v - roll, 0.0) : std::fmin(v + roll, 0.0);
    if (std::fabs(rolled + spinSurface) < limit) break;
    const double sign = rolled + spinSurface > 0 ? 1.0 : -1.0;
    v = rolled - slide * sign;
    spinSurface -= slide * sign;
    ++clothSteps;
  }
  const int steps = 2 * clothSteps - 1;
  RunSteps(w, steps);
  EXPECT_NEAR(b.Velocity.z, v, 0.05);
  EXPECT_NEAR(r * b.Spin.x, spinSurface, 0.05);
  EXPECT_LT(v, 0.0) << "drawn back";
  // Two more steps (air, cloth) roll: the spin changes no more than the
  // rolling loss allows, where a slide would take another 4905 h.
  const float before = r * b.Spin.x;
  RunSteps(w, 2);
  EXPECT_NEAR(r * b.Spin.x, before, 1.2f);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

struct SoundCase {
  const char* name;
  bool twoBalls;  // else one ball into the right cushion
  float speed;    // mm/s; each ball's, towards the other, or into the cushion
  int wantShar;
  int wantBort;
};

// Two balls meeting at a relative normal speed just above and below 100
// mm/s, and a ball meeting the cushion with its squared speed just above
// and below 10000; in the air, so no friction changes the speeds first.
const SoundCase kSoundCases[] = {
    {"BallsClickAboveAHundred", true, 51.5f, 1, 0},
    {"BallsSilentBelowAHundred", true, 48.5f, 0, 0},
    {"CushionKnocksAboveTenThousandSquared", false, 101.0f, 0, 1},
    {"CushionSilentBelowTenThousandSquared", false, 99.0f, 0, 0},
};

class SoundThreshold : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundThreshold, SoundsExactlyAboveItsThreshold) {
  const SoundCase& c = GetParam();
  auto scene = c.twoBalls ? MakeTable(kPoolNineFoot, {{0, 0, 300}, {58.1f, 0, 300}})
                          : MakeTable(kPoolNineFoot, {{645 - 29 - 0.2f, 0, 300}});
  PhysicsContext& w = scene->World;
  RecordingEvents events;
  w.CollectEvents = 1;
  w.CurrentPhase = game::kRollingPhase;
  w.Balls[0].Velocity = Vec3{c.speed, 0, 0};
  w.Balls[0].Contact = 0;
  if (c.twoBalls) {
    w.Balls[1].Velocity = Vec3{-c.speed, 0, 0};
    w.Balls[1].Contact = 0;
  }
  RunSteps(w, 1);
  game::DrainEvents(w, events);
  EXPECT_EQ(events.shar, c.wantShar);
  EXPECT_EQ(events.bort, c.wantBort);
  // The contact itself happened either way.
  if (c.twoBalls) {
    EXPECT_EQ(w.Balls[0].HitCount, 1);
  } else {
    EXPECT_EQ(w.Balls[0].CushionCount, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundThreshold, testing::ValuesIn(kSoundCases),
                         [](const testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace physics_test
