// Ball against ball: impulse, spin blend, caps, records, sounds and guards.

#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using game::CollideBalls;

constexpr float kR = 29.0f;

// Two balls 0.5 mm into each other along x, moving at each other.
std::unique_ptr<PhysicsScene> HeadOn(float speed) {
  // The centres are 57.5 apart, while balls of radius 29 touch at 58, which gives the overlap of
  // 0.5.
  auto scene = MakeTable(kPoolNineFoot, {{-(kR - 0.25f), 0, 0}, {kR - 0.25f, 0, 0}});
  scene->World.Balls[0].Velocity = Vec3{speed, 0, 0};
  scene->World.Balls[1].Velocity = Vec3{-speed, 0, 0};
  return scene;
}

// Equal masses meeting at equal speeds reverse, scaled by the restitution: 1000 becomes 900 the
// other way. The heights must stay exactly at the radius, so the separation may only move the
// balls sideways.
TEST(BallCollision, HeadOnBallsReboundAtNineTenthsAndRecordEachOther) {
  auto scene = HeadOn(1000.0f);
  PhysicsContext& w = scene->World;
  CollideBalls(w);
  EXPECT_NEAR(w.Balls[0].Velocity.x, -900.0f, 0.01f);
  EXPECT_NEAR(w.Balls[1].Velocity.x, 900.0f, 0.01f);
  EXPECT_EQ(w.Balls[0].Position.y, kR);
  EXPECT_EQ(w.Balls[1].Position.y, kR);
  ASSERT_EQ(w.Balls[0].HitCount, 1);
  ASSERT_EQ(w.Balls[1].HitCount, 1);
  EXPECT_EQ(w.Balls[0].Hits[0], 1);
  EXPECT_EQ(w.Balls[1].Hits[0], 0);
  EXPECT_EQ(w.Balls[0].Events[0], 1);
  EXPECT_EQ(w.Balls[0].EventCount, 1);
  EXPECT_GE(SmallestGap(w), 2 * kR);
}

struct MomentumCase {
  Vec3 offset;  // of ball 1 from ball 0
  Vec3 v0, v1;
  float inverseMass0, inverseMass1;
};

class Momentum : public testing::TestWithParam<MomentumCase> {};

// Each case starts with the balls overlapping and closing. In the third, the closing speed along
// the line of centres is only about 71, because most of the relative motion is sideways.
TEST_P(Momentum, IsConservedByTheImpulse) {
  const MomentumCase& c = GetParam();
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, 0}, {c.offset.x, 0, c.offset.z}});
  PhysicsContext& w = scene->World;
  // The height is added to what MakeTable set, so the offset stays relative to ball 0.
  w.Balls[1].Position.y += c.offset.y;
  w.Balls[0].Velocity = c.v0;
  w.Balls[1].Velocity = c.v1;
  w.InverseMass[0] = c.inverseMass0;
  w.InverseMass[1] = c.inverseMass1;
  const float m0 = 1.0f / c.inverseMass0;
  const float m1 = 1.0f / c.inverseMass1;
  const Vec3 before{m0 * c.v0.x + m1 * c.v1.x, m0 * c.v0.y + m1 * c.v1.y, m0 * c.v0.z + m1 * c.v1.z};
  CollideBalls(w);
  const Vec3& a = w.Balls[0].Velocity;
  const Vec3& b = w.Balls[1].Velocity;
  // The tolerance grows with the momentum involved. For the last case m0 is 0.5, so it is 1e-4 *
  // (600 + 150 + 500) = 0.125. The m0 term keeps it above zero when the starting momenta cancel
  // out.
  const float scale = 1e-4f * (std::fabs(before.x) + std::fabs(before.z) + m0 * 1000.0f);
  EXPECT_NEAR(m0 * a.x + m1 * b.x, before.x, scale);
  EXPECT_NEAR(m0 * a.y + m1 * b.y, before.y, scale);
  EXPECT_NEAR(m0 * a.z + m1 * b.z, before.z, scale);
  EXPECT_EQ(w.Balls[0].HitCount, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Momentum,
    testing::Values(MomentumCase{{57, 0, 0}, {1000, 0, 0}, {0, 0, 0}, game::kBallInverseMass, game::kBallInverseMass},
                    MomentumCase{{30, 0, 48}, {0, 0, 3000}, {0, 0, 0}, game::kBallInverseMass, game::kBallInverseMass},
                    MomentumCase{{-40, 0, 40}, {200, 0, 700}, {-500, 0, -100}, game::kBallInverseMass, game::kBallInverseMass},
                    MomentumCase{{0, 20, 50}, {0, -300, 1500}, {0, 0, 0}, game::kBallInverseMass, game::kBallInverseMass},
                    MomentumCase{{50, 0, 20}, {1200, 0, 300}, {0, 0, 0}, 2.0f, 8.0f}));

class CutAngle : public testing::TestWithParam<float> {};

// The cue ball keeps the tangential speed and 5 % of the normal speed (the
// restitution is 0.9), so the two balls part at a little under 90 degrees.
TEST_P(CutAngle, BallsPartAtTheAngleTheRestitutionGives) {
  const float cut = GetParam() * 3.14159265f / 180.0f;
  // Placing the centres 0.02 closer than touching makes the pair count as a contact, while the
  // line of centres keeps exactly the cut angle from the z axis.
  const float d = 2 * kR - 0.02f;
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, 0}, {d * std::sin(cut), 0, d * std::cos(cut)}});
  PhysicsContext& w = scene->World;
  w.Balls[0].Velocity = Vec3{0, 0, 2000};
  CollideBalls(w);
  const Vec3& cue = w.Balls[0].Velocity;
  const Vec3& object = w.Balls[1].Velocity;
  const double dot = cue.x * object.x + cue.z * object.z;
  const double parting = std::acos(dot / (std::hypot(cue.x, cue.z) * std::hypot(object.x, object.z)));
  // With equal masses the cue ball keeps (1 - 0.9) / 2 = 0.05 of its normal speed. At a 45 degree
  // cut the parting angle is atan(1 / 0.05), about 87.1 degrees; at 15 degrees it is about 79.4.
  const double expected = std::atan2(std::sin(cut), 0.05 * std::cos(cut));
  EXPECT_NEAR(parting, expected, 0.01);
  EXPECT_LE(parting * 180.0 / 3.14159265, 90.0);
  // The object ball leaves along the line of centres.
  EXPECT_NEAR(std::atan2(object.x, object.z), cut, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Degrees, CutAngle, testing::Values(15.0f, 30.0f, 45.0f, 60.0f, 75.0f));

// The blend is nine tenths own spin and one tenth of the other's, done in order. Ball 0 becomes
// (9, 0, 2); ball 1 then mixes with that new value, giving (0.9, 0, 18.2); both are halved.
// Blending from the two starting spins would give ball 1 0.5 and 9.0 instead.
TEST(BallCollision, SpinsBlendThenHalve) {
  auto scene = HeadOn(500.0f);
  PhysicsContext& w = scene->World;
  w.Balls[0].Spin = Vec3{10, 0, 0};
  w.Balls[1].Spin = Vec3{0, 0, 20};
  CollideBalls(w);
  EXPECT_FLOAT_EQ(w.Balls[0].Spin.x, 4.5f);
  EXPECT_FLOAT_EQ(w.Balls[0].Spin.z, 1.0f);
  EXPECT_FLOAT_EQ(w.Balls[1].Spin.x, 0.45f);
  EXPECT_FLOAT_EQ(w.Balls[1].Spin.z, 9.1f);
}

TEST(BallCollision, UpwardSpeedAfterAnImpulseIsCapped) {
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, 0}, {0, 0, 0}});
  PhysicsContext& w = scene->World;
  // Ball 1 sits straight above ball 0, with centres 57.5 apart. Without the cap it would leave at
  // 0.95 * 4000 = 3800.
  w.Balls[1].Position.y = 3 * kR - 0.5f;
  w.Balls[0].Velocity = Vec3{0, 4000, 0};
  CollideBalls(w);
  EXPECT_EQ(w.Balls[1].Velocity.y, 1500.0f);
}

// A pair is skipped when its lower-numbered ball is pocketed, but not when the higher one is. So
// ball 0 still records a hit on pocketed ball 1, while a pocketed ball 0 records none.
TEST(BallCollision, PocketedBallIsMetOnlyByLowerNumberedBalls) {
  for (int pocketed : {0, 1}) {
    auto scene = HeadOn(800.0f);
    PhysicsContext& w = scene->World;
    w.Balls[pocketed].Pocket = 3;
    CollideBalls(w);
    EXPECT_EQ(w.Balls[0].HitCount, pocketed == 1 ? 1 : 0) << "pocketed " << pocketed;
  }
}

TEST(BallCollision, ClickSoundsOnlyWhenRollingAndHardEnough) {
  struct Case {
    float speed;
    int32_t phase;
    int32_t network;
    int shar;
    size_t sent;
  };
  // The speed is that of each ball, so 40 means closing at 80, too soft for a click. The local
  // sound and the message to the peer are expected separately: without a network the click is
  // still heard, but nothing is sent.
  const Case cases[] = {{1000, game::kRollingPhase, 1, 1, 1},
                        {1000, game::kRollingPhase, 0, 1, 0},
                        {1000, 11, 1, 0, 0},
                        {40, game::kRollingPhase, 1, 0, 0}};
  for (const Case& c : cases) {
    auto scene = HeadOn(c.speed);
    RecordingEvents events;
    PhysicsContext& w = scene->World;
    w.CollectEvents = 1;
    w.CurrentPhase = c.phase;
    events.host = c.network != 0;
    CollideBalls(w);
    // CollideBalls only queues its events; the listener's counters change when the queue is
    // drained.
    game::DrainEvents(w, events);
    EXPECT_EQ(events.shar, c.shar) << c.speed << " " << c.phase;
    ASSERT_EQ(events.sent.size(), c.sent);
    if (c.sent > 0) {
      EXPECT_EQ(events.sent[0], game::kSoundBall);
    }
  }
}

// Coincident centres give no direction to push along, and normalising the zero offset would divide
// by zero.
TEST(BallCollisionGuards, BallsOnTheSameSpotComeApartWithoutNaN) {
  auto scene = MakeTable(kPoolNineFoot, {{100, 0, 100}, {100, 0, 100}});
  PhysicsContext& w = scene->World;
  CollideBalls(w);
  EXPECT_TRUE(AllFinite(w));
  EXPECT_GE(SmallestGap(w), 2 * kR);
}

// An inverse mass of zero stands for an immovable body. With two of them the sum that an impulse
// is divided by is zero, so the speeds must come out unchanged to the last bit.
TEST(BallCollisionGuards, BodiesWithoutMassExchangeNothing) {
  auto scene = HeadOn(1000.0f);
  PhysicsContext& w = scene->World;
  w.InverseMass[0] = 0.0f;
  w.InverseMass[1] = 0.0f;
  CollideBalls(w);
  EXPECT_TRUE(AllFinite(w));
  EXPECT_EQ(w.Balls[0].Velocity.x, 1000.0f);
  EXPECT_EQ(w.Balls[1].Velocity.x, -1000.0f);
}

// With 50 entries the counters of ball 0 must not move, yet ball 1 still records the same contact:
// the limit applies to each ball by itself.
TEST(BallCollisionGuards, FullHitListStaysFull) {
  auto scene = HeadOn(1000.0f);
  PhysicsContext& w = scene->World;
  w.Balls[0].HitCount = 50;
  w.Balls[0].EventCount = 50;
  CollideBalls(w);
  EXPECT_EQ(w.Balls[0].HitCount, 50);
  EXPECT_EQ(w.Balls[0].EventCount, 50);
  EXPECT_EQ(w.Balls[1].HitCount, 1);
}

}  // namespace
}  // namespace physics_test
