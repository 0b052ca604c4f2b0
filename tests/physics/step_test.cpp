// The fixed step: time accounting, cloth friction, spin decay, determinism.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using game::kPhysicsStepTime;
using game::PhysicsStep;
using game::RunSteps;

TEST(PhysicsStepTime, IsTwentyNineOverSevenThousandFiveHundred) {
  EXPECT_NEAR(kPhysicsStepTime, 29.0 / 7500.0, 1e-9);
}

TEST(PhysicsStepTime, HalfSecondRunsWholeStepsAndCarriesTheRest) {
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, 0}});
  PhysicsContext& w = scene->World;
  EXPECT_EQ(PhysicsStep(w, 0.5f), 129);
  EXPECT_NEAR(w.PhysicsRemainder, 0.5 - 129 * 29.0 / 7500.0, 1e-6);
  EXPECT_FLOAT_EQ(w.PhaseTime, 0.5f);
  // A frame shorter than the remainder's gap takes no step but still flags.
  w.BallStatesDue = 0;
  w.ShotInProgress = 0;
  const float before = w.PhysicsRemainder;
  EXPECT_EQ(PhysicsStep(w, 0.001f), 0);
  EXPECT_FLOAT_EQ(w.PhysicsRemainder, before + 0.001f);
  EXPECT_EQ(w.BallStatesDue, 1);
  EXPECT_EQ(w.ShotInProgress, 1);
}

TEST(PhysicsStepTime, BrokenFrameTimesTakeNoSteps) {
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, 0}});
  PhysicsContext& w = scene->World;
  for (float dt : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                   -std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(PhysicsStep(w, dt), 0);
    EXPECT_TRUE(std::isfinite(w.PhaseTime));
    EXPECT_TRUE(std::isfinite(w.PhysicsRemainder));
  }
  // A damaged carried remainder is dropped, not propagated.
  w.PhysicsRemainder = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(PhysicsStep(w, 0.02f), 0);
  EXPECT_EQ(w.PhysicsRemainder, 0.0f);
  EXPECT_EQ(PhysicsStep(w, 0.02f), 5);
  EXPECT_TRUE(AllFinite(w));
}

TEST(ClothFriction, RestingBallAlternatesContactAndKeepsItsHeight) {
  auto scene = MakeTable(kPoolNineFoot, {{100, 0, 200}});
  PhysicsContext& w = scene->World;
  for (int k = 1; k <= 8; ++k) {
    RunSteps(w, 1);
    EXPECT_EQ(w.Balls[0].Contact, k % 2) << "step " << k;
    EXPECT_EQ(w.Balls[0].Position.y, w.BallRadius);
    EXPECT_EQ(w.Balls[0].Position.x, 100.0f);
    EXPECT_EQ(w.Balls[0].Position.z, 200.0f);
  }
}

TEST(ClothFriction, RollingBallLosesRollingResistanceEverySecondStep) {
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, -500}});
  PhysicsContext& w = scene->World;
  BallState& b = w.Balls[0];
  b.Velocity = Vec3{0, 0, 1000};
  b.Spin = Vec3{-1000 / w.BallRadius, 0, 0};
  RunSteps(w, 1);  // in the air: no friction
  EXPECT_EQ(b.Velocity.z, 1000.0f);
  RunSteps(w, 1);  // on the cloth
  EXPECT_EQ(b.Velocity.z, 1000.0f - std::bit_cast<float>(0x43932666u) * kPhysicsStepTime);
}

TEST(ClothFriction, SpeedAboveTheCapIsCutOnTheFirstClothStep) {
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, -500}});
  PhysicsContext& w = scene->World;
  BallState& b = w.Balls[0];
  b.Contact = 1;
  b.Position.y = w.BallRadius + 10.0f;
  b.Velocity = Vec3{6000, 100, 8000};
  // Rolling at the capped speed, so no skid friction changes it.
  b.Spin = Vec3{-4800 / w.BallRadius, 0, 3600 / w.BallRadius};
  RunSteps(w, 1);
  EXPECT_NEAR(std::hypot(b.Velocity.x, b.Velocity.z), 6000.0, 0.01);
  EXPECT_NEAR(b.Velocity.y, 100.0 * 6000.0 / (10000.0 - 294.3 * kPhysicsStepTime), 1e-3);
  EXPECT_NEAR(b.Velocity.x / b.Velocity.z, 0.75, 1e-6);
}

TEST(ClothFriction, BackspinSlidesThenRollsThenClearsItsSpin) {
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, -800}});
  PhysicsContext& w = scene->World;
  BallState& b = w.Balls[0];
  const float r = w.BallRadius;
  b.Velocity = Vec3{0, 0, 2000};
  b.Spin = Vec3{3 * 2000 / r, 0, 0};  // heavy backspin: the ball comes back
  const float slideLimit = 0.5f * 9810.0f * kPhysicsStepTime;
  auto skid = [&] { return std::hypot(b.Velocity.x - r * b.Spin.z, b.Velocity.z + r * b.Spin.x); };
  int sliding = 0;
  while (skid() >= slideLimit && sliding < 2000) {
    RunSteps(w, 1);
    ++sliding;
  }
  EXPECT_GT(sliding, 10);
  EXPECT_LT(sliding, 2000);
  EXPECT_LT(b.Velocity.z, 0.0f) << "drawn back";
  // Rolling from now on: the skid stays below the sliding limit.
  for (int k = 0; k < 50; ++k) {
    RunSteps(w, 1);
    EXPECT_LT(skid(), slideLimit * 1.01f);
  }
  int steps = 0;
  while (std::hypot(b.Velocity.x, b.Velocity.z) >= 0.01 && steps < 20000) {
    RunSteps(w, 1);
    ++steps;
  }
  RunSteps(w, 2);
  EXPECT_EQ(b.Spin.x, 0.0f);
  EXPECT_EQ(b.Spin.z, 0.0f);
  EXPECT_TRUE(AllFinite(w));
}

TEST(ClothFriction, VerticalSpinDecaysAndIsCleared) {
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, 0}});
  PhysicsContext& w = scene->World;
  BallState& b = w.Balls[0];
  b.Spin.y = 2.0f;
  RunSteps(w, 2);
  EXPECT_FLOAT_EQ(b.Spin.y, 2.0f - 19.62f * kPhysicsStepTime);
  RunSteps(w, 200);
  EXPECT_EQ(b.Spin.y, 0.0f);
}

TEST(Traces, SolidTracesFollowEveryStepDashedOnesOnlyContacts) {
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, 0}, {200, 0, 0}, {-200, 0, 0}});
  PhysicsContext& w = scene->World;
  w.Balls[1].DashedTrace = 1;
  w.Balls[1].AddTracePoint();
  RunSteps(w, 3);
  EXPECT_EQ(w.Balls[0].TraceCount, 6);
  EXPECT_EQ(w.Balls[1].TraceCount, 1);
  // A dashed ball driven into the right cushion gets dashes at the contact.
  w.Balls[1].Velocity = Vec3{3000, 0, 1500};
  RunSteps(w, 200);
  EXPECT_GE(w.Balls[1].CushionCount, 1);
  EXPECT_GT(w.Balls[1].TraceCount, 1);
  // After the preview no trace grows.
  w.PreviewDone = 1;
  const int32_t before = w.Balls[2].TraceCount;
  RunSteps(w, 3);
  EXPECT_EQ(w.Balls[2].TraceCount, before);
}

// Runs the break for `seconds` of frame time cut into frames by next(),
// then pads with whole steps to `totalSteps`.
template <typename NextFrame>
int RunCut(PhysicsScene& scene, double seconds, NextFrame next) {
  scene.Rerack();
  scene.Strike();
  int steps = 0;
  double elapsed = 0.0;
  while (elapsed < seconds) {
    const float dt = next();
    steps += PhysicsStep(scene.World, dt);
    elapsed += dt;
  }
  return steps;
}

TEST(Determinism, SameBreakGivesSameBitsHoweverTheFramesAreCut) {
  auto single = game::MakeBreakScene();
  auto sixtieths = game::MakeBreakScene();
  auto ragged = game::MakeBreakScene();
  const double seconds = 6.0;
  int counts[3];
  counts[0] = RunCut(*single, seconds, [] { return 6.0f; });
  counts[1] = RunCut(*sixtieths, seconds, [] { return 1.0f / 60.0f; });
  uint32_t seed = 12345;
  counts[2] = RunCut(*ragged, seconds, [&] {
    seed = seed * 214013u + 2531011u;
    return 0.001f + static_cast<float>((seed >> 16) & 0x7FFF) / 32767.0f * 0.06f;
  });
  // The cuts end at different frame edges; even them out with whole steps.
  const int most = std::max({counts[0], counts[1], counts[2]});
  PhysicsScene* scenes[3] = {single.get(), sixtieths.get(), ragged.get()};
  for (int k = 0; k < 3; ++k) RunSteps(scenes[k]->World, most - counts[k]);

  EXPECT_GT(single->World.Balls[0].HitCount, 0);
  for (int k = 1; k < 3; ++k) {
    for (int32_t i = 0; i < single->World.BallCount; ++i) {
      EXPECT_TRUE(SameBits(single->World.Balls[i], scenes[k]->World.Balls[i]))
          << "cut " << k << " ball " << i;
    }
  }
}

struct FrameCut {
  const char* name;
  std::vector<float> frames;  // six seconds in all
};

std::vector<float> Repeat(float dt, int times) {
  return std::vector<float>(static_cast<size_t>(times), dt);
}

// Zeros, frames far below a step, single steps and long frames, ending on six
// seconds exactly.
std::vector<float> Ragged() {
  const float choices[] = {0.0f,         1e-7f, 0.0005f, kPhysicsStepTime,
                           1.0f / 60.0f, 0.05f, 0.0f,    0.0021f};
  std::vector<float> frames;
  double sum = 0.0;
  uint32_t seed = 777;
  while (sum < 5.9) {
    seed = seed * 214013u + 2531011u;
    const float dt = choices[(seed >> 16) % 8];
    frames.push_back(dt);
    sum += dt;
  }
  frames.push_back(static_cast<float>(6.0 - sum));
  return frames;
}

// Every call takes exactly the whole steps in the time so far and carries
// the rest; six seconds are 1551 steps (6 / 0.0038666667 = 1551.72) whatever
// the cut, and the balls end bit for bit as after one call.
TEST(Determinism, EveryCutTakesTheWholeStepsAndCarriesTheRest) {
  const FrameCut cuts[] = {{"whole", {6.0f}},
                           {"halves", {3.0f, 3.0f}},
                           {"sixtieths", Repeat(1.0f / 60.0f, 360)},
                           {"ragged", Ragged()}};
  const double h = kPhysicsStepTime;
  auto reference = game::MakeBreakScene();
  reference->Strike();
  RunSteps(reference->World, 1551);
  for (const FrameCut& cut : cuts) {
    auto scene = game::MakeBreakScene();
    scene->Strike();
    PhysicsContext& w = scene->World;
    double elapsed = 0.0;
    int steps = 0;
    for (size_t k = 0; k < cut.frames.size(); ++k) {
      const int taken = PhysicsStep(w, cut.frames[k]);
      steps += taken;
      elapsed += cut.frames[k];
      const double whole = std::floor(elapsed / h);
      // Right at a step boundary either count is a fair rounding.
      if (std::fabs(elapsed / h - std::round(elapsed / h)) > 1e-4) {
        ASSERT_EQ(steps, static_cast<int>(whole)) << cut.name << " frame " << k;
      }
      ASSERT_GE(taken, 0);
      ASSERT_NEAR(w.PhysicsRemainder, elapsed - steps * h, 1e-5) << cut.name << " frame " << k;
      ASSERT_GE(w.PhysicsRemainder, -1e-6f) << cut.name << " frame " << k;
      ASSERT_LT(w.PhysicsRemainder, kPhysicsStepTime + 1e-6f) << cut.name << " frame " << k;
    }
    EXPECT_EQ(steps, 1551) << cut.name;
    EXPECT_NEAR(w.PhysicsRemainder, 6.0 - 1551 * h, 1e-5) << cut.name;
    EXPECT_NEAR(w.PhaseTime, 6.0f, 1e-3f) << cut.name;
    for (int32_t i = 0; i < w.BallCount; ++i) {
      EXPECT_TRUE(SameBits(reference->World.Balls[i], w.Balls[i])) << cut.name << " ball " << i;
    }
  }
}

TEST(Determinism, RepeatedRunsAgree) {
  auto a = game::MakeSnookerScene();
  auto b = game::MakeSnookerScene();
  a->Strike();
  b->Strike();
  const auto ra = game::AdvanceToRest(a->World, 60.0f);
  const auto rb = game::AdvanceToRest(b->World, 60.0f);
  EXPECT_EQ(ra.Steps, rb.Steps);
  for (int32_t i = 0; i < a->World.BallCount; ++i) {
    EXPECT_TRUE(SameBits(a->World.Balls[i], b->World.Balls[i])) << "ball " << i;
  }
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// The headless run to rest leaves the orientations alone; everything else
// comes out as when every step turns the balls.
TEST(Determinism, RestWithoutOrientationsChangesNothingElse) {
  for (auto make : {game::MakeBreakScene, game::MakeSnookerScene, game::MakeCutShotScene}) {
    auto headless = make();
    auto turned = make();
    headless->Strike();
    turned->Strike();
    float before[game::kPhysicsBallRoom][16];
    for (int32_t i = 0; i < headless->World.BallCount; ++i) {
      std::memcpy(before[i], headless->World.Balls[i].Orientation, sizeof before[i]);
    }
    const game::RestResult rest = game::AdvanceToRest(headless->World, 60.0f);
    ASSERT_TRUE(rest.AtRest);
    EXPECT_EQ(headless->World.TurnBalls, 1);
    int32_t steps = 0;
    bool stopped = false;
    while (steps < rest.Steps && !stopped) {
      game::RunSteps(turned->World, 1);
      ++steps;
      stopped = game::AreBallsStopped(turned->World);
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(steps, rest.Steps);
    bool anyTurned = false;
    for (int32_t i = 0; i < headless->World.BallCount; ++i) {
      game::BallState& ball = headless->World.Balls[i];
      EXPECT_EQ(std::memcmp(ball.Orientation, before[i], sizeof before[i]), 0) << "ball " << i;
      anyTurned = anyTurned ||
                  std::memcmp(turned->World.Balls[i].Orientation, before[i], sizeof before[i]) != 0;
      std::memcpy(ball.Orientation, turned->World.Balls[i].Orientation, sizeof ball.Orientation);
      EXPECT_TRUE(SameBits(ball, turned->World.Balls[i])) << "ball " << i;
    }
    EXPECT_TRUE(anyTurned);
  }
}

}  // namespace
}  // namespace physics_test
