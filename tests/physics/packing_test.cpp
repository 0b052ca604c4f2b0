// Balls pressed into each other, by a placement or by a squeeze: they come
// apart without gaining speed and never come to rest inside each other.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using game::AdvanceToRest;
using game::CollideBalls;
using game::StrikeBall;

constexpr float kR = 29.0f;
constexpr float kApart = 2 * kR - 0.01f;

// Ball 0 in the middle, 8 mm into each neighbour. Separating only the
// lower-numbered ball of each pair pushes it out of one neighbour into the
// other, and back, for ever.
TEST(PackedBalls, MiddleBallPlacedInsideBothNeighboursComesApartAtOnce) {
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, 0}, {-50, 0, 0}, {50, 0, 0}});
  PhysicsContext& w = scene->World;
  CollideBalls(w);
  EXPECT_GE(SmallestGap(w), kApart);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(w.Balls[i].Velocity.x, 0.0f) << "ball " << i;
    EXPECT_EQ(w.Balls[i].Velocity.z, 0.0f) << "ball " << i;
    EXPECT_EQ(w.Balls[i].Position.y, kR) << "ball " << i;
  }
}

// Ball 0 on the foot cushion line with ball 1 5 mm into it: the cushion
// holds ball 0, so ball 1 alone moves off.
TEST(PackedBalls, BallOnACushionLeavesTheWholePushToTheOther) {
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, 0}, {0, 0, 0}});
  PhysicsContext& w = scene->World;
  const float line = w.Table->HalfLength - kR;
  w.Balls[0].Position.z = line;
  w.Balls[1].Position.z = line - (2 * kR - 5.0f);
  CollideBalls(w);
  EXPECT_GE(SmallestGap(w), kApart);
  EXPECT_LE(w.Balls[0].Position.z, line);
  EXPECT_LT(w.Balls[1].Position.z, line - 2 * kR);
}

struct SqueezeCase {
  int32_t onCushion, middle, struck;  // ball numbers
  float speed;                        // mm/s of the struck ball
};

class Squeeze : public testing::TestWithParam<SqueezeCase> {};

// Three balls in a line up the table: one on the foot cushion, one touching
// it, the third struck along the line into them. The middle one is squeezed
// between the struck ball and the ball on the cushion.
TEST_P(Squeeze, LineDrivenIntoACushionComesToRestApart) {
  const SqueezeCase& c = GetParam();
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  PhysicsContext& w = scene->World;
  const float line = w.Table->HalfLength - kR;
  w.Balls[c.onCushion].Position.z = line;
  w.Balls[c.middle].Position.z = line - 2 * kR;
  w.Balls[c.struck].Position.z = line - 4 * kR - 100.0f;
  StrikeBall(w, c.struck, Vec3{0, 0, c.speed}, Vec3{0, 0, 0});
  ASSERT_TRUE(AdvanceToRest(w, 60.0f).AtRest);
  EXPECT_TRUE(AllFinite(w));
  EXPECT_GE(SmallestGap(w), kApart);
  for (int32_t i = 0; i < 3; ++i) EXPECT_LE(w.Balls[i].Position.z, line) << "ball " << i;
}

INSTANTIATE_TEST_SUITE_P(Orders, Squeeze,
                         testing::Values(SqueezeCase{0, 1, 2, 809.1f}, SqueezeCase{0, 1, 2, 3764.3f},
                                         SqueezeCase{0, 1, 2, 5725.0f}, SqueezeCase{0, 2, 1, 4978.3f},
                                         SqueezeCase{2, 0, 1, 3273.3f}, SqueezeCase{1, 2, 0, 2846.4f}),
                         [](const testing::TestParamInfo<SqueezeCase>& info) {
                           const SqueezeCase& c = info.param;
                           return "Balls" + std::to_string(c.onCushion) + std::to_string(c.middle) +
                                  std::to_string(c.struck) + "At" +
                                  std::to_string(static_cast<int>(c.speed));
                         });

}  // namespace
}  // namespace physics_test
