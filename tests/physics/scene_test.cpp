// Whole shots from the shared scenes, and the rest test.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using game::AdvanceToRest;
using game::AreBallsStopped;

constexpr float kR = 29.0f;

// The gap allows 0.01 mm for rounding, but speed, spin and height are compared exactly, because
// coming to rest sets them rather than letting them fade towards a value. Balls out of play are
// skipped after the checks on the whole world, and height and rail limits apply only to balls
// still on the table.
void ExpectSettled(const PhysicsContext& w) {
  EXPECT_TRUE(AllFinite(w));
  EXPECT_GE(SmallestGap(w), 2 * kR - 0.01f);
  for (int32_t i = 0; i < w.BallCount; ++i) {
    const BallState& b = w.Balls[i];
    if (b.InPlay == 0) continue;
    EXPECT_EQ(b.Velocity.x, 0.0f);
    EXPECT_EQ(b.Spin.x, 0.0f);
    if (b.Pocket == -1 && b.LeftTable == 0) {
      EXPECT_EQ(b.Position.y, kR) << "ball " << i;
      EXPECT_LE(std::fabs(b.Position.x), w.Table->RailHalfWidth);
      EXPECT_LE(std::fabs(b.Position.z), w.Table->RailHalfLength);
    }
  }
}

TEST(Scenes, BreakComesToRestCleanly) {
  auto scene = game::MakeBreakScene();
  PhysicsContext& w = scene->World;
  ASSERT_EQ(w.BallCount, 16);
  // Checked before the strike, so that a later overlap cannot be blamed on the rack.
  EXPECT_GE(SmallestGap(w), 2 * kR);
  scene->Strike();
  const game::RestResult rest = AdvanceToRest(w, 120.0f);
  EXPECT_TRUE(rest.AtRest);
  ExpectSettled(w);
  ASSERT_GT(w.Balls[0].HitCount, 0);
  EXPECT_EQ(w.Balls[0].Hits[0], 15) << "the cue ball meets the apex first";
  int cushions = 0;
  // Adds one for each ball other than the cue ball that touched a cushion, however often it did
  // so; two such balls are enough.
  for (int32_t i = 1; i < w.BallCount; ++i) cushions += w.Balls[i].CushionCount > 0;
  EXPECT_GE(cushions, 2);
}

TEST(Scenes, SnookerBreakComesToRestCleanly) {
  auto scene = game::MakeSnookerScene();
  PhysicsContext& w = scene->World;
  ASSERT_EQ(w.BallCount, 22);
  EXPECT_GE(SmallestGap(w), 2 * kR);
  scene->Strike();
  EXPECT_TRUE(AdvanceToRest(w, 120.0f).AtRest);
  ExpectSettled(w);
  ASSERT_GT(w.Balls[0].HitCount, 0);
  // Balls 1 to 15 are the reds, so a first hit of 16 or more would mean that a colour was met
  // first.
  EXPECT_GE(w.Balls[0].Hits[0], 1);
  EXPECT_LE(w.Balls[0].Hits[0], 15) << "the cue ball meets a red first";
}

TEST(Scenes, CutShotPotsTheObjectBall) {
  auto scene = game::MakeCutShotScene();
  PhysicsContext& w = scene->World;
  scene->Strike();
  EXPECT_TRUE(AdvanceToRest(w, 30.0f).AtRest);
  const BallState& cue = w.Balls[0];
  const BallState& object = w.Balls[1];
  ASSERT_GE(cue.HitCount, 1);
  EXPECT_EQ(cue.Hits[0], 1);
  // Pocket holds the index of the pocket that took the ball, and -1 for a ball that is in none, as
  // the cue ball must be here.
  EXPECT_EQ(object.Pocket, 2);
  EXPECT_EQ(cue.Pocket, -1);
  ExpectSettled(w);
}

TEST(RestTest, IgnoresBallsOutOfPlayAndUsesSquaredLimits) {
  struct Case {
    Vec3 velocity, spin;
    bool rest;
  };
  // The limit applies to the squared length of the whole vector: 3.1 gives 9.61 and rests, 3.2
  // gives 10.24 and does not, and (2,2,2) gives 12 and does not, though each component alone is
  // small. Spin is held to a limit of the same kind. The NaN case demands that a speed which
  // cannot be compared counts as moving.
  const Case cases[] = {{{3.2f, 0, 0}, {0, 0, 0}, false},  // squared speed 10.24
                        {{3.1f, 0, 0}, {0, 0, 0}, true},
                        {{2, 2, 2}, {0, 0, 0}, false},
                        {{0, 0, 0}, {0, 3.2f, 0}, false},
                        {{0, 0, 0}, {1, 1, 1}, true},
                        {{std::numeric_limits<float>::quiet_NaN(), 0, 0}, {0, 0, 0}, false}};
  for (const Case& c : cases) {
    auto scene = MakeTable(kPoolNineFoot, {{0, 0, 0}, {200, 0, 0}});
    PhysicsContext& w = scene->World;
    RecordingEvents events;
    w.CollectEvents = 1;
    w.Balls[0].Velocity = c.velocity;
    w.Balls[0].Spin = c.spin;
    // Ball 1 is out of play but fast: it must not delay the rest, yet its velocity is still
    // cleared once rest is found.
    w.Balls[1].InPlay = 0;
    w.Balls[1].Velocity = Vec3{500, 0, 0};
    EXPECT_EQ(AreBallsStopped(w), c.rest) << c.velocity.x << " " << c.spin.y;
    // The rest test does not call the recorder itself; the stop is queued in the world and
    // delivered here, once if the balls rest and not at all otherwise.
    game::DrainEvents(w, events);
    EXPECT_EQ(events.stopped, c.rest ? 1 : 0);
    if (c.rest) {
      EXPECT_EQ(w.Balls[0].Velocity.x, 0.0f);
      EXPECT_EQ(w.Balls[0].Spin.y, 0.0f);
      EXPECT_EQ(w.Balls[1].Velocity.x, 0.0f) << "every ball is zeroed";
    }
  }
}

TEST(RestTest, AdvanceToRestStopsAtItsBound) {
  auto scene = game::MakeBreakScene();
  scene->Strike();
  const game::RestResult r = AdvanceToRest(scene->World, 0.1f);
  EXPECT_FALSE(r.AtRest);
  // 0.1 s over a step of 29/7500 s is 25.86, cut down to 25 whole steps, so the simulated time
  // stays within the bound.
  EXPECT_EQ(r.Steps, static_cast<int32_t>(0.1 / (29.0 / 7500.0)));
}

TEST(Setup, PlaceBallsPutsUnlistedBallsOutOfReach) {
  auto scene = MakeTable(kPoolNineFoot, {});
  // The third ball shares the first one's spot but is out of play. If it could still be reached,
  // ball 0 would record a hit during the steps below.
  const Vec3 positions[3] = {{0, 0, 0}, {100, 0, 0}, {0, 0, 0}};
  const int32_t inPlay[3] = {1, 1, 0};
  PhysicsContext& w = scene->World;
  game::PlaceBalls(w, positions, 3, inPlay);
  EXPECT_EQ(w.BallCount, 3);
  EXPECT_EQ(w.Balls[2].InPlay, 0);
  game::StrikeBall(w, 0, Vec3{0, 0, 0}, Vec3{0, 0, 0});
  game::RunSteps(w, 5);
  EXPECT_EQ(w.Balls[0].HitCount, 0);
  EXPECT_EQ(w.Balls[2].Moving, 0);
  EXPECT_TRUE(AllFinite(w));
}


TEST(Setup, SnapshotWithoutTracesSimulatesTheSame) {
  auto original = game::MakeSnookerScene();
  auto copy = game::MakeSnookerScene();
  // Set in both worlds because it belongs to the world, and copying single balls does not carry it
  // over. BallCount is copied by hand below for the same reason.
  original->World.PreviewDone = 1;
  copy->World.PreviewDone = 1;
  original->Strike();
  // 200 steps are about 0.77 s, so the copy is taken partway through the shot, with hits and
  // motion already recorded.
  game::RunSteps(original->World, 200);
  for (int32_t i = 0; i < original->World.BallCount; ++i) {
    game::CopyBallState(copy->World.Balls[i], original->World.Balls[i]);
  }
  copy->World.BallCount = original->World.BallCount;
  game::AdvanceToRest(original->World, 60.0f);
  game::AdvanceToRest(copy->World, 60.0f);
  for (int32_t i = 0; i < original->World.BallCount; ++i) {
    // Equality is by bits, so any state that steers the simulation but is missing from the copy
    // shows up as soon as it changes a result.
    EXPECT_TRUE(SameBits(original->World.Balls[i], copy->World.Balls[i])) << "ball " << i;
  }
}

TEST(Setup, RuleRecordsRoundTrip) {
  auto scene = game::MakeCutShotScene();
  PhysicsContext& w = scene->World;
  scene->Strike();
  game::AdvanceToRest(w, 30.0f);
  rules::RuleBallRecord records[2];
  game::CopyBallsToRecords(w, records);
  EXPECT_EQ(records[1].Pocket, 2);
  // Potting the ball also takes it out of play in the record, and that flag must survive the way
  // back below.
  EXPECT_EQ(records[1].InPlay, 0);
  ASSERT_EQ(records[0].HitCount, 1);
  EXPECT_EQ(records[0].Hits[0], 1);
  EXPECT_EQ(records[0].EventCount, w.Balls[0].EventCount);

  records[1].Pocket = 9;  // a faulty module's pocket number
  records[0].Position = Vec3{10, 29, 20};
  // Placing from records keeps positions and the in-play flag but starts a fresh shot: an unusable
  // pocket number turns into -1, and hits, events and velocity are cleared although the record of
  // ball 0 still holds a hit.
  game::PlaceBallsFromRecords(w, records, 2);
  EXPECT_EQ(w.Balls[1].Pocket, -1);
  EXPECT_EQ(w.Balls[1].InPlay, 0);
  EXPECT_EQ(w.Balls[0].Position.x, 10.0f);
  EXPECT_EQ(w.Balls[0].HitCount, 0);
  EXPECT_EQ(w.Balls[0].EventCount, 0);
  EXPECT_EQ(w.Balls[0].Velocity.x, 0.0f);
}

}  // namespace
}  // namespace physics_test
