// The table: cushions, jaws, pockets, rail tops and leaving the table.

#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using game::CollideBalls;
using game::CollideJaw;
using game::RunSteps;
using game::TableGeometry;

// Ball radius in mm used for start positions and expected limits. It has to equal the radius the
// tables here are built with, since some checks compare a position with HalfWidth - kR exactly.
constexpr float kR = 29.0f;

// Steps until the ball has a cushion contact; false after `limit` steps.
bool StepUntilCushion(PhysicsContext& w, int ball, int limit) {
  // Advances one step at a time so the caller sees the ball right after the step of its contact,
  // before later steps change its velocity and spin. CushionCount is a running total, so a ball
  // that already has a contact makes this return true after one step.
  for (int k = 0; k < limit; ++k) {
    RunSteps(w, 1);
    if (w.Balls[ball].CushionCount > 0) return true;
  }
  return false;
}

// The scaled coordinate is 1 or -1 and puts the ball 5 mm short of its contact line. At 1500 mm/s
// a step covers 1500 * 0.0038667 = 5.8 mm, so the cushion is reached almost at once.
struct CushionCase {
  // Start: for a side cushion x in units of (HalfWidth - r - 5) and z in mm;
  // for an end cushion x in mm and z in units of (HalfLength - r - 5).
  float x, z;
  bool endCushion;
  float vx, vz;
  int32_t code;
};

class Cushion : public testing::TestWithParam<CushionCase> {};

TEST_P(Cushion, ReflectsTheBallAndRecordsItsCode) {
  const CushionCase& c = GetParam();
  // Built without balls because the start depends on HalfWidth and HalfLength, which are known
  // once the scene exists. The rack is filled afterwards and Rerack puts the ball on the table.
  auto scene = MakeTable(kPoolNineFoot, {});
  const TableGeometry& t = scene->Table;
  const float x = c.endCushion ? c.x : c.x * (t.HalfWidth - kR - 5);
  const float z = c.endCushion ? c.z * (t.HalfLength - kR - 5) : c.z;
  scene->Rack[0] = Vec3{x, 0, z};
  scene->RackCount = 1;
  scene->Rerack();
  PhysicsContext& w = scene->World;
  RecordingEvents events;
  w.CollectEvents = 1;
  w.CurrentPhase = game::kRollingPhase;
  game::StrikeBall(w, 0, Vec3{c.vx, 0, c.vz}, Vec3{0, 0, 0});
  ASSERT_TRUE(StepUntilCushion(w, 0, 100));
  // Events gathered during the steps reach the recorder through this drain, so its counter can be
  // checked only afterwards.
  game::DrainEvents(w, events);
  const BallState& b = w.Balls[0];
  ASSERT_EQ(b.CushionCount, 1);
  EXPECT_EQ(b.Cushions[0], c.code);
  EXPECT_EQ(b.Events[0], 0);
  // Sent back, about nine tenths as fast.
  const float before = c.endCushion ? c.vz : c.vx;
  const float after = c.endCushion ? b.Velocity.z : b.Velocity.x;
  // A negative product means the velocity component across the cushion has changed sign. For 1500
  // mm/s the next check accepts 1350 give or take 75, which leaves room for the ball's other speed
  // changes.
  EXPECT_LT(before * after, 0.0f);
  EXPECT_NEAR(std::fabs(after), 0.9f * std::fabs(before), 0.05f * std::fabs(before));
  EXPECT_LE(std::fabs(b.Position.x), t.HalfWidth - kR + 0.01f);
  EXPECT_LE(std::fabs(b.Position.z), t.HalfLength - kR + 0.01f);
  EXPECT_EQ(b.Spin.x, 0.0f);
  EXPECT_EQ(b.Spin.z, 0.0f);
  EXPECT_EQ(events.bort, 1);
}

// Each side cushion has two codes chosen by the sign of z, hence the pairs at 600 and -600. An end
// cushion has a single code over its width.
INSTANTIATE_TEST_SUITE_P(
    AllSix, Cushion,
    testing::Values(CushionCase{1, 600, false, 1500, 0, rules::CUSHION_RIGHT_FOOT},
                    CushionCase{1, -600, false, 1500, 0, rules::CUSHION_RIGHT_HEAD},
                    CushionCase{-1, 600, false, -1500, 0, rules::CUSHION_LEFT_FOOT},
                    CushionCase{-1, -600, false, -1500, 0, rules::CUSHION_LEFT_HEAD},
                    CushionCase{200, 1, true, 0, 1500, rules::CUSHION_FOOT},
                    CushionCase{200, -1, true, 0, -1500, rules::CUSHION_HEAD}));

// Guards the put-back when there is almost no speed across the line. Undoing 2 mm of overlap along
// the path at 1e-6 mm/s would take 2,000,000 s, and at 500 mm/s along the cushion that would throw
// the ball a billion mm away. At exactly zero the time would be a division by zero.
TEST(CushionGuards, BallBeyondTheLineWithLittleOrNoSpeedAcrossItIsPutBack) {
  for (float across : {0.0f, 1e-6f, -1e-6f}) {
    auto scene = MakeTable(kPoolNineFoot, {{0, 0, 600}});
    PhysicsContext& w = scene->World;
    const TableGeometry& t = scene->Table;
    BallState& b = w.Balls[0];
    b.Position.x = t.HalfWidth - kR + 2.0f;
    b.Velocity = Vec3{across, 0, 500};
    CollideBalls(w);
    EXPECT_TRUE(AllFinite(w));
    EXPECT_EQ(b.Position.x, t.HalfWidth - kR) << across;
    // The allowance is 3 * 500 * 0.0038667 = 5.8 mm along the cushion, so x is corrected without a
    // long move in z.
    EXPECT_NEAR(b.Position.z, 600.0f, 3 * 500 * game::kPhysicsStepTime) << "a few steps at most";
    EXPECT_EQ(b.CushionCount, 1);
  }
}

// The point is 20 mm from the ball's centre along x, inside the 29 mm radius, so the contact
// normal is the x axis. Only the x part is reversed and scaled, 500 * 0.8 = 400, while z keeps its
// 300.
TEST(Jaw, PointReflectsTheBallAtEightTenths) {
  auto scene = MakeTable(kPoolNineFoot, {{100, 0, 100}});
  PhysicsContext& w = scene->World;
  RecordingEvents events;
  w.CollectEvents = 1;
  w.CurrentPhase = game::kRollingPhase;
  events.host = true;
  BallState& b = w.Balls[0];
  b.Velocity = Vec3{500, 0, 300};
  b.Spin = Vec3{5, 6, 7};
  CollideJaw(w, 120, 100, 0);
  game::DrainEvents(w, events);
  EXPECT_FLOAT_EQ(b.Velocity.x, -400.0f);
  EXPECT_FLOAT_EQ(b.Velocity.z, 300.0f);
  // The ball is moved back by one step of its old velocity: 500 * 0.0038667 = 1.93 mm, giving x =
  // 98.07. Spin about the vertical axis survives the contact; the other two parts are cleared.
  EXPECT_FLOAT_EQ(b.Position.x, 100.0f - game::kPhysicsStepTime * 500.0f);
  EXPECT_EQ(b.Spin.x, 0.0f);
  EXPECT_EQ(b.Spin.y, 6.0f);
  EXPECT_EQ(b.Spin.z, 0.0f);
  ASSERT_EQ(b.CushionCount, 1);
  EXPECT_EQ(b.Cushions[0], rules::CUSHION_FOOT);
  EXPECT_EQ(events.bort, 1);
  ASSERT_EQ(events.sent.size(), 1u);
  EXPECT_EQ(events.sent[0], game::kSoundCushion);
  // Out of reach: nothing.
  CollideJaw(w, 300, 300, 0);
  EXPECT_EQ(b.CushionCount, 1);
}

// With the centre exactly on the point the distance is zero and gives no normal to divide out. The
// whole velocity is reversed at eight tenths instead, so z turns from 300 to -240 too, unlike in
// the ordinary contact above.
TEST(JawGuards, CentreOnThePointSendsTheBallBack) {
  auto scene = MakeTable(kPoolNineFoot, {{100, 0, 100}});
  PhysicsContext& w = scene->World;
  BallState& b = w.Balls[0];
  b.Velocity = Vec3{500, 0, 300};
  CollideJaw(w, 100, 100, 0);
  EXPECT_TRUE(AllFinite(w));
  EXPECT_FLOAT_EQ(b.Velocity.x, -400.0f);
  EXPECT_FLOAT_EQ(b.Velocity.z, -240.0f);
}

// The geometry is given for the quadrant where x and z are positive; sx and sz mirror it into the
// other three.
struct JawSegmentCase {
  int group;  // 0 middle-pocket jaw, 1 corner jaw on the end cushion, 2 on the side cushion
  int sx, sz;
  int32_t code;
};

class JawSegment : public testing::TestWithParam<JawSegmentCase> {};

// The ball touches the middle of the segment from its open side, moving
// straight into it.
TEST_P(JawSegment, ReflectsAndRecordsTheQuadrantsCode) {
  const JawSegmentCase& c = GetParam();
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, 0}});
  const TableGeometry& t = scene->Table;
  float a[2], bb[2];
  // Tells which quadrants need their normal turned round. Groups 0 and 2 turn it where sx and sz
  // have the same sign, group 1 where they differ, because its end points run the other way along
  // the jaw.
  bool flipSame = true;
  if (c.group == 0) {
    a[0] = t.SideJawOuterX, a[1] = t.SideJawOuterZ, bb[0] = t.HalfWidth, bb[1] = t.SideMouthZ;
  } else if (c.group == 1) {
    a[0] = t.CornerJawEndX, a[1] = t.HalfLength, bb[0] = t.CornerJawEndOuterX, bb[1] = t.CornerJawEndOuterZ;
    flipSame = false;
  } else {
    a[0] = t.CornerJawSideX, a[1] = t.CornerJawSideZ, bb[0] = t.CornerJawSideOuterX,
    bb[1] = t.CornerJawSideOuterZ;
  }
  const float ax = c.sx * a[0], az = c.sz * a[1], bx = c.sx * bb[0], bz = c.sz * bb[1];
  // A perpendicular to the segment from a to b. Mirroring one axis leaves it pointing to the wrong
  // side, while mirroring both keeps it right, so the sign of sx * sz decides whether to negate
  // it.
  float mx = bz - az, mz = ax - bx;
  const bool same = c.sx * c.sz > 0;
  if (flipSame ? same : !same) mx = -mx, mz = -mz;
  const float ml = std::hypot(mx, mz);
  mx /= ml, mz /= ml;
  PhysicsContext& w = scene->World;
  BallState& ball = w.Balls[0];
  // Stands 28 mm from the segment's middle along the normal, so the ball overlaps the jaw by 1 mm.
  // A wrongly turned normal would put it behind the jaw and the contact would not match.
  ball.Position.x = (ax + bx) / 2 + mx * (kR - 1);
  ball.Position.z = (az + bz) / 2 + mz * (kR - 1);
  ball.Velocity = Vec3{-1000 * mx, 0, -1000 * mz};
  // Called directly rather than through RunSteps, so cloth friction does not blur the result: 1000
  // mm/s straight in comes back as 900 along the normal, nine tenths against the point's eight
  // tenths.
  CollideBalls(w);
  ASSERT_EQ(ball.CushionCount, 1);
  EXPECT_EQ(ball.Cushions[0], c.code);
  EXPECT_NEAR(ball.Velocity.x, 900 * mx, 0.05f);
  EXPECT_NEAR(ball.Velocity.z, 900 * mz, 0.05f);
}

// Groups 0 and 1 share one code per quadrant: 2, 3, 0 and 5. Group 2 depends on sz alone, 1 for
// positive and 4 for negative, whichever side the jaw is on.
INSTANTIATE_TEST_SUITE_P(
    AllTwelve, JawSegment,
    testing::Values(JawSegmentCase{0, 1, 1, 2}, JawSegmentCase{0, 1, -1, 3}, JawSegmentCase{0, -1, 1, 0},
                    JawSegmentCase{0, -1, -1, 5}, JawSegmentCase{1, 1, 1, 2}, JawSegmentCase{1, 1, -1, 3},
                    JawSegmentCase{1, -1, 1, 0}, JawSegmentCase{1, -1, -1, 5}, JawSegmentCase{2, 1, 1, 1},
                    JawSegmentCase{2, 1, -1, 4}, JawSegmentCase{2, -1, 1, 1}, JawSegmentCase{2, -1, -1, 4}));

TEST(JawSegmentGuards, SegmentWithBothEndsAtOneZGivesNoContact) {
  // The carom tables' middle "jaw" runs along z = 0.
  auto scene = MakeTable(kCaromSmall, {{0, 0, 0}});
  PhysicsContext& w = scene->World;
  BallState& b = w.Balls[0];
  // Half a millimetre short of the side cushion's contact line, so that cushion gives no contact
  // of its own. The segment has no extent in z, and a slope or division based on that extent would
  // not be finite.
  b.Position = Vec3{scene->Table.HalfWidth - kR - 0.5f, kR, 10.0f};
  b.Velocity = Vec3{0, 0, -300};
  CollideBalls(w);
  EXPECT_EQ(b.CushionCount, 0);
  EXPECT_TRUE(AllFinite(w));
}

class PocketCapture : public testing::TestWithParam<int> {};

// Every pocket of every table with pockets: a ball rolled at the pocket's
// mouth drops in, falls below the floor and leaves play.
TEST_P(PocketCapture, BallRolledAtEachPocketDropsAndLeavesPlay) {
  const int type = GetParam();
  for (int k = 0; k < 6; ++k) {
    auto scene = MakeTable(type, {{0, 0, 0}});
    const TableGeometry& t = scene->Table;
    PhysicsContext& w = scene->World;
    RecordingEvents events;
    w.CollectEvents = 1;
    w.CurrentPhase = game::kRollingPhase;
    const float px = t.PocketX[k], pz = t.PocketZ[k];
    // Straight across into a middle pocket, along the 45-degree bisector
    // into a corner pocket.
    const bool middle = k == 0 || k == 3;
    // A unit vector towards the pocket, with the signs taken from the pocket's own coordinates.
    // Starting 300 mm back along it sends the ball straight over the pocket's centre, at 1500 mm/s
    // in both the middle and corner cases.
    const float ux = (px > 0 ? 1.0f : -1.0f) * (middle ? 1.0f : 0.70710678f);
    const float uz = middle ? 0.0f : (pz > 0 ? 1.0f : -1.0f) * 0.70710678f;
    w.Balls[0].Position.x = px - 300 * ux;
    w.Balls[0].Position.z = pz - 300 * uz;
    game::StrikeBall(w, 0, Vec3{1500 * ux, 0, 1500 * uz}, Vec3{0, 0, 0});
    const game::RestResult rest = game::AdvanceToRest(w, 10.0f);
    game::DrainEvents(w, events);
    const BallState& b = w.Balls[0];
    EXPECT_TRUE(rest.AtRest);
    EXPECT_EQ(b.Pocket, k) << "table " << type << " pocket " << k;
    EXPECT_EQ(b.InPlay, 0);
    EXPECT_EQ(b.Moving, 0);
    EXPECT_LT(b.Position.y, -40.0f);
    // Held within 0.1 r of the centre, give or take its last step's move.
  EXPECT_LE(std::hypot(b.Position.x - px, b.Position.z - pz), 0.1f * kR + 6.0f);
    EXPECT_EQ(w.PocketOccupied[k], 1);
    EXPECT_EQ(events.lusa, 1);
    EXPECT_TRUE(AllFinite(w));
  }
}

INSTANTIATE_TEST_SUITE_P(TablesWithPockets, PocketCapture, testing::Values(0, 1, 2, 3, 6, 7, 8));

// The Pocket field is set by hand so that the fall is tested without a capture first. The ball
// starts 14.5 mm from the centre and moves outward; after one step it must be within the 2.9 mm
// hold circle, lower, and heading back.
TEST(PocketFall, OffCentreBallIsDrawnToTheHoldCircleAtOnce) {
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, 0}});
  const TableGeometry& t = scene->Table;
  PhysicsContext& w = scene->World;
  BallState& b = w.Balls[0];
  b.Position = Vec3{t.PocketX[3] - 0.5f * kR, kR, t.PocketZ[3]};
  b.Pocket = 3;
  b.Moving = 1;
  b.Velocity = Vec3{-200, 0, 0};
  RunSteps(w, 1);
  const float d = std::hypot(b.Position.x - t.PocketX[3], b.Position.z - t.PocketZ[3]);
  EXPECT_LE(d, 0.1f * kR + 0.05f);
  EXPECT_GT(b.Velocity.x, 0.0f) << "bounced off the pocket wall";
  EXPECT_LT(b.Position.y, kR);
}

TEST(CaromTable, NoBallIsEverCaptured) {
  for (int type : {kCaromSmall, kCaromLarge}) {
    for (int direction = 0; direction < 16; ++direction) {
      auto scene = MakeTable(type, {{0, 0, 0}, {-110, 0, -300}, {0, 0, 600}});
      PhysicsContext& w = scene->World;
      // Sixteen directions 22.5 degrees apart. The extra 0.1 radian keeps them off the table's
      // axes, so the shots reach both side and end cushions at slanting angles.
      const float angle = direction * 3.14159265f / 8 + 0.1f;
      game::StrikeBall(w, 0, Vec3{6000 * std::sin(angle), 0, 6000 * std::cos(angle)}, Vec3{0, 0, 0});
      game::AdvanceToRest(w, 30.0f);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.Balls[i].Pocket, -1) << "type " << type << " direction " << direction;
        EXPECT_EQ(w.Balls[i].InPlay, 1);
      }
      for (int32_t occupied : w.PocketOccupied) EXPECT_EQ(occupied, 0);
      EXPECT_TRUE(AllFinite(w));
    }
  }
}

TEST(LeavingTheTable, HighBallPassesTheCushionBouncesOnTheRailAndIsParked) {
  auto scene = MakeTable(kPoolNineFoot, {{200, 0, 0}});
  const TableGeometry& t = scene->Table;
  PhysicsContext& w = scene->World;
  BallState& b = w.Balls[0];
  // The centre starts 5 mm above RailHeight + 0.8 r. At 2000 mm/s the 50 mm to the cushion line
  // takes 0.025 s, in which gravity lowers the ball about 3 mm, so it is still above that height
  // there and no cushion contact is counted.
  b.Position = Vec3{200, kR * 0.8f + t.RailHeight + 5, t.HalfLength - 50};
  game::StrikeBall(w, 0, Vec3{0, 0, 2000}, Vec3{0, 0, 0});
  bool railBounce = false;
  int steps = 0;
  // Contact describes the latest step, so a rail bounce has to be caught inside the loop. The
  // limit of 1000 steps, about 3.9 s, turns a ball that never leaves into a failure instead of a
  // hang.
  while (b.LeftTable == 0 && steps < 1000) {
    RunSteps(w, 1);
    railBounce = railBounce || b.Contact == 2;
    ++steps;
  }
  EXPECT_TRUE(railBounce);
  EXPECT_EQ(b.LeftTable, 1);
  EXPECT_EQ(b.CushionCount, 0);
  EXPECT_TRUE(game::AdvanceToRest(w, 10.0f).AtRest);
  // Parked, it sinks below r - 800 in the next step and leaves play.
  RunSteps(w, 2);
  EXPECT_EQ(b.InPlay, 0);
  EXPECT_EQ(b.Moving, 0);
  EXPECT_EQ(b.Position.y, kR - 800.0f);
  EXPECT_EQ(b.Pocket, -1);
}

TEST(LeavingTheTable, FastLoftedBallFliesOffWithoutTouchingTheRail) {
  auto scene = MakeTable(kPoolNineFoot, {{0, 0, 1000}});
  PhysicsContext& w = scene->World;
  BallState& b = w.Balls[0];
  // The upward 1500 mm/s carries the ball about 115 mm above its start height in 0.15 s, while it
  // travels some 460 mm towards the foot end.
  game::StrikeBall(w, 0, Vec3{0, 1500, 3000}, Vec3{0, 0, 0});
  b.Position.y = 100;
  int steps = 0;
  while (b.LeftTable == 0 && steps < 1000) {
    RunSteps(w, 1);
    EXPECT_NE(b.Contact, 2);
    ++steps;
  }
  EXPECT_EQ(b.LeftTable, 1);
  EXPECT_TRUE(game::AdvanceToRest(w, 10.0f).AtRest);
  RunSteps(w, 2);
  EXPECT_EQ(b.InPlay, 0);
}

}  // namespace
}  // namespace physics_test


namespace physics_test {
namespace {

// A three-cushion stroke met in self-play: the cue ball reached the corner
// of the large carom table and was pushed off the table over the rail.
TEST(CaromTable, StrokeIntoTheCornerFromSelfPlayStaysOnTheTable) {
  auto scene = MakeTable(kCaromLarge, {{-651.262268f, 0, -930.247986f},
                                       {-610.252686f, 0, -761.307617f},
                                       {289.660034f, 0, -1136.084595f}});
  PhysicsContext& w = scene->World;
  const TableGeometry& t = scene->Table;
  // Dividing by the length makes the direction exactly unit, so the stroke keeps its speed of 5980
  // mm/s. That is 23.1 mm per step, which the 25 mm margin in the loop covers.
  const float len = std::hypot(0.962636f, -0.270798f);
  game::StrikeBall(w, 0, Vec3{5980.071289f * 0.962636f / len, 0, 5980.071289f * -0.270798f / len},
                   Vec3{0, 0, 0});
  int steps = 0;
  // Checks run after every step because a ball could go over the rail and the final positions
  // alone would not show when. The limit is about 155 s of play.
  while (steps < 40000 && !game::AreBallsStopped(w)) {
    game::RunSteps(w, 1);
    ++steps;
    // Within a step's travel of the cushion faces, never over the rail.
    for (int i = 0; i < 3; ++i) {
      const BallState& b = w.Balls[i];
      ASSERT_LE(std::fabs(b.Position.x), t.HalfWidth + 25.0f) << "ball " << i << " step " << steps;
      ASSERT_LE(std::fabs(b.Position.z), t.HalfLength + 25.0f) << "ball " << i << " step " << steps;
      ASSERT_EQ(b.LeftTable, 0) << "ball " << i << " step " << steps;
    }
  }
  EXPECT_LT(steps, 40000) << "the balls came to rest";
  for (int i = 0; i < 3; ++i) {
    // Tighter than the bound in the loop: at rest the centre may pass its contact line, 29 mm
    // inside the cushion face, by at most 1 mm.
    EXPECT_LE(std::fabs(w.Balls[i].Position.x), t.HalfWidth - 29.0f + 1.0f) << "ball " << i;
    EXPECT_LE(std::fabs(w.Balls[i].Position.z), t.HalfLength - 29.0f + 1.0f) << "ball " << i;
  }
}

}  // namespace
}  // namespace physics_test
