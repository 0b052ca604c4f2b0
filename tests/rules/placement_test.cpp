/*
 * Calls Game_SetPosBitok of the built modules and checks where a cue ball in hand ends up. Placing
 * racks a game once and keeps balls, match and table, so successive Place calls move the same ball
 * on from where the last one left it. The sign of Shooter picks the path: a positive id follows
 * the mouse deltas, a negative one takes a step drawn from the random argument. The mode argument
 * and InHandZone decide whether and where the ball may move, and the same mode can act differently
 * from game to game.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/rules/module_fixture.h"

namespace {

using rules::MatchState;
using rules::RuleBallRecord;
using rules::TableGeometry;
using rules::Vec3;
using rules_test::Module;

struct Placing {
  RuleBallRecord balls[rules_test::kBalls];
  MatchState match = rules_test::NewMatch();
  TableGeometry table;

  Placing(const char* key, int tableType) : table(rules_test::Table(tableType)) {
    int32_t inHand = 0;
    Module(key).Game_StartPos(&table, balls, &match, &inHand, 100);
    // Racking may change the shooter, so it is set afterwards to give the tests a known human
    // player.
    match.Shooter = 1;
  }
  Vec3 Place(const char* key, int32_t mode, float dx, float dz, int32_t random = 0) {
    // The -1 values would show through if the module left the output unwritten.
    Vec3 out{-1, -1, -1};
    Vec3* r = Module(key).Game_SetPosBitok(&out, balls, &table, mode, &match, dx, dz, random);
    // The result has to arrive twice, in the passed vector and in the cue ball's record. The
    // height is left out of that comparison.
    EXPECT_EQ(r, &out);
    EXPECT_EQ(out.x, balls[0].Position.x);
    EXPECT_EQ(out.z, balls[0].Position.z);
    return out;
  }
};

TEST(HandPlacement, MovesByAFifthOfTheMouseAndLiftsTheBall) {
  Placing p("nineball", 0);
  p.balls[0].Position = {0, 29, -700};
  const Vec3 v = p.Place("nineball", 1, 50, 100);
  EXPECT_FLOAT_EQ(v.x, 10.0f);
  EXPECT_FLOAT_EQ(v.z, -720.0f);
  EXPECT_FLOAT_EQ(v.y, 89.9f);
}

TEST(HandPlacement, SlidesAlongTheHeadString) {
  Placing p("threeball", 0);
  const float head = -p.table.HalfLength / 2.0f;
  // The axes are tried separately: x moves by 20, while z would reach head + 15, beyond the
  // string, and so keeps its value.
  p.balls[0].Position = {0, 29, head - 5.0f};
  const Vec3 v = p.Place("threeball", 1, 100, -100);
  EXPECT_FLOAT_EQ(v.x, 20.0f);
  EXPECT_FLOAT_EQ(v.z, head - 5.0f);
  // The side cushion stops x, z still follows.
  p.balls[0].Position = {p.table.HalfWidth - 30.0f, 29, head - 100.0f};
  const Vec3 w = p.Place("threeball", 1, 100, 100);
  EXPECT_FLOAT_EQ(w.x, p.table.HalfWidth - 30.0f);
  EXPECT_FLOAT_EQ(w.z, head - 120.0f);
}

TEST(HandPlacement, AnywhereButNotForTheNetworkPeer) {
  Placing p("tenball", 1);
  p.balls[0].Position = {0, 29, 500};
  EXPECT_FLOAT_EQ(p.Place("tenball", 2, 0, -100).z, 520.0f);
  // Shooter and IdB of 0 stand for the network peer. The ball is still at 520 from the call
  // before, so reading 520 again means it did not move.
  p.match.IdB = 0;
  p.match.Shooter = 0;
  const Vec3 v = p.Place("tenball", 2, 0, -100);
  EXPECT_FLOAT_EQ(v.z, 520.0f);
  EXPECT_FLOAT_EQ(v.y, 89.9f);
  // Fifteen-ball lets the peer's moves through.
  Placing q("fifteenball", 1);
  q.match.IdB = 0;
  q.match.Shooter = 0;
  q.balls[0].Position = {0, 29, 500};
  EXPECT_FLOAT_EQ(q.Place("fifteenball", 2, 0, -100).z, 520.0f);
}

TEST(HandPlacement, FarHouseIsMirrored) {
  Placing p("rupyramid", 2);
  // In zone 2 both signs turn: dx 50 gives -10 and dz 50 gives +10. The ball starts at height 0
  // and comes out at 105.4, so the height is set from the radius, 3.1 times 34, and not added to
  // the old one.
  p.match.InHandZone = 2;
  const float foot = p.table.HalfLength / 2.0f;
  p.balls[0].Position = {0, 0, foot + 100.0f};
  const Vec3 v = p.Place("rupyramid", 1, 50, 50);
  EXPECT_FLOAT_EQ(v.x, -10.0f);
  EXPECT_FLOAT_EQ(v.z, foot + 110.0f);
  EXPECT_FLOAT_EQ(v.y, 105.4f);
  // Not past the foot string.
  const Vec3 w = p.Place("rupyramid", 1, 0, -1000);
  EXPECT_FLOAT_EQ(w.z, foot + 110.0f);
}

TEST(HandPlacement, SnookerKeepsTheBallInTheD) {
  Placing p("snooker", 6);
  const float baulk = 700.0f - p.table.HalfLength;
  p.balls[0].Position = {280, 30, baulk - 50.0f};
  // x would leave the D, z may still move.
  const Vec3 v = p.Place("snooker", 1, 100, 100);
  // x would become 300, past the D's radius of 292. With x kept, the z step gives an offset of
  // (280, -70) from the middle of the baulk line, a distance of 288.6 and still inside.
  EXPECT_FLOAT_EQ(v.x, 280.0f);
  EXPECT_FLOAT_EQ(v.z, baulk - 70.0f);
  // Never in front of the baulk line.
  p.balls[0].Position = {0, 30, baulk - 5.0f};
  EXPECT_FLOAT_EQ(p.Place("snooker", 1, 0, -100).z, baulk - 5.0f);
  // Zone 0: the ball stays.
  p.match.InHandZone = 0;
  EXPECT_FLOAT_EQ(p.Place("snooker", 1, 0, 100).z, baulk - 5.0f);
}

struct NoMove {
  const char* key;
  int table;
  int32_t mode;
  int32_t zone;
};

class NoMoveTest : public ::testing::TestWithParam<NoMove> {};

// The deltas and the random value are large enough to move the ball if the module acted on them,
// for the human shooter 1 as well as the computer shooter -2. The height must stay at 29 too: a
// ball that may not be placed is not lifted.
TEST_P(NoMoveTest, BallStaysWhereItIs) {
  const NoMove& c = GetParam();
  for (int32_t shooter : {1, -2}) {
    Placing p(c.key, c.table);
    p.match.InHandZone = c.zone;
    p.match.Shooter = shooter;
    p.balls[0].Position = {12, 29, -600};
    const Vec3 v = p.Place(c.key, c.mode, 100, 100, 5000);
    EXPECT_EQ(v.x, 12.0f) << c.key;
    EXPECT_EQ(v.z, -600.0f) << c.key;
    EXPECT_EQ(v.y, 29.0f) << c.key;
  }
}

// The fields are key, table type, mode and zone. Some cases stop at the mode, such as 0 for
// threeball or 3 for nineball. Others have a usable mode but a zone that gives no room, such as
// mode 1 with zone 0 for eightball.
INSTANTIATE_TEST_SUITE_P(Modules, NoMoveTest,
                         ::testing::Values(NoMove{"threeball", 0, 0, 1}, NoMove{"nineball", 0, 3, 1},
                                           NoMove{"tenball", 0, 0, 1}, NoMove{"fifteenball", 0, 0, 1},
                                           NoMove{"eightball", 0, 0, 1}, NoMove{"eightball", 0, 1, 0},
                                           NoMove{"fourteenone", 0, 1, 0}, NoMove{"rupyramid", 2, 1, 0},
                                           NoMove{"moscowpyramid", 2, 2, 3}, NoMove{"snooker", 6, 1, 2},
                                           NoMove{"carom", 4, -1, 0}, NoMove{"caromcushion", 4, 0, 1}));

// The random argument maps straight to the step: 0 gives x -116 and no z step, 32767 gives x +116
// and a full 116 towards the head cushion. In zone 2 the z step turns round, so 700 becomes 816.
TEST(ComputerPlacement, ArgumentStepOfEightBallAndFourteenOne) {
  for (const char* key : {"eightball", "fourteenone"}) {
    Placing p(key, 0);
    p.match.Shooter = -2;
    p.match.InHandZone = 1;
    p.balls[0].Position = {0, 29, -700};
    Vec3 v = p.Place(key, 1, 0, 0, 0);
    EXPECT_FLOAT_EQ(v.x, -116.0f) << key;
    EXPECT_FLOAT_EQ(v.z, -700.0f) << key;
    EXPECT_FLOAT_EQ(v.y, 29.0f) << key;
    // Place moves the stored ball, so the start is written again before the next call.
    p.balls[0].Position = {0, 29, -700};
    v = p.Place(key, 1, 0, 0, 32767);
    EXPECT_FLOAT_EQ(v.x, 116.0f) << key;
    EXPECT_FLOAT_EQ(v.z, -816.0f) << key;
    p.match.InHandZone = 2;
    p.balls[0].Position = {0, 29, 700};
    v = p.Place(key, 1, 0, 0, 32767);
    EXPECT_FLOAT_EQ(v.z, 816.0f) << key;
  }
}

// The seeded modules step by the first two values of the generator seeded
// with the argument.
TEST(ComputerPlacement, SeededStepsAreRepeatable) {
  // xSpan limits the sideways step in either direction, zSpan the step back towards the head
  // cushion. Exact places are not listed, only that equal seeds agree and the limits hold.
  struct Case {
    const char* key;
    int table;
    int32_t mode;
    float xSpan, zSpan;
  };
  const Case cases[] = {{"threeball", 0, 1, 116, 116}, {"carom", 4, 1, 116, 116},
                        {"rupyramid", 2, 1, 136, 136}, {"american", 2, 0, 68, 136}};
  // A start behind the head string of every table used here.
  const float start = -700.0f;
  for (const Case& c : cases) {
    Placing p(c.key, c.table);
    p.match.Shooter = -1;
    p.match.InHandZone = 1;
    p.balls[0].Position = {0, 29, start};
    const Vec3 a = p.Place(c.key, c.mode, 0, 0, 4242);
    p.balls[0].Position = {0, 29, start};
    const Vec3 b = p.Place(c.key, c.mode, 0, 0, 4242);
    EXPECT_EQ(a.x, b.x) << c.key;
    EXPECT_EQ(a.z, b.z) << c.key;
    EXPECT_LE(std::fabs(a.x), c.xSpan) << c.key;
    EXPECT_LE(a.z, start) << c.key;
    EXPECT_GE(a.z, start - c.zSpan) << c.key;
    EXPECT_EQ(a.y, 29.0f) << c.key;
  }
}

// A referee may leave the ball in hand outside the zone it gives: ten-ball's
// and fifteen-ball's spot 609 mm from the head cushion lies beyond the head
// string of the small pool table; a far house given while the ball lies at
// the head. Whoever places it, the ball ends inside the zone.
struct OutsideZone {
  const char* key;
  int table;
  int32_t mode;
  int32_t zone;
  // A factor of -1 with offset 609 lies 609 from the head cushion; -0.5 with -34 lies 34 behind
  // the head string.
  float startZ;  // relative to the table's HalfLength: startZ * HalfLength + offset
  float offset;
  bool far;
};

class OutsideZoneTest : public ::testing::TestWithParam<OutsideZone> {};

TEST_P(OutsideZoneTest, BallIsBroughtIntoTheZone) {
  const OutsideZone& c = GetParam();
  const float radius = Module(c.key).Game_GetRadius();
  for (int32_t shooter : {1, -2}) {
    SCOPED_TRACE(shooter);
    Placing p(c.key, c.table);
    p.match.InHandZone = c.zone;
    p.match.Shooter = shooter;
    const float z = c.startZ * p.table.HalfLength + c.offset;
    p.balls[0].Position = {0, 0, z};
    const float head = -p.table.HalfLength / 2.0f;
    const float foot = p.table.HalfLength / 2.0f;
    // Each step starts where the last one ended, so this also checks that a ball once brought in
    // does not leave again. The changing random argument varies the computer's steps.
    for (int step = 0; step < 3; ++step) {
      // No mouse movement at all: the ball still may not stay outside.
      const Vec3 v = p.Place(c.key, c.mode, 0, 0, 1000 * step);
      EXPECT_LE(std::fabs(v.z), p.table.HalfLength - radius) << c.key;
      EXPECT_LE(std::fabs(v.x), p.table.HalfWidth - radius) << c.key;
      if (c.far) {
        EXPECT_GE(v.z, foot) << c.key << " from " << z;
      } else {
        EXPECT_LE(v.z, head) << c.key << " from " << z;
      }
    }
  }
}

// In these cases zone 2 goes with far set, while zones 0 and 1 both mean the head side.
INSTANTIATE_TEST_SUITE_P(
    Modules, OutsideZoneTest,
    ::testing::Values(OutsideZone{"tenball", 0, 1, 0, -1.0f, 609.0f, false},
                      OutsideZone{"fifteenball", 0, 1, 0, -1.0f, 609.0f, false},
                      OutsideZone{"nineball", 0, 1, 0, 0.0f, 0.0f, false},
                      OutsideZone{"eightball", 0, 1, 2, -0.5f, -29.0f, true},
                      OutsideZone{"fourteenone", 1, 1, 1, 0.5f, 0.0f, false},
                      OutsideZone{"rupyramid", 2, 1, 2, -0.5f, -34.0f, true},
                      OutsideZone{"rupyramid", 3, 1, 2, 0.0f, 0.0f, true},
                      OutsideZone{"moscowpyramid", 2, 1, 2, -0.5f, -34.0f, true},
                      OutsideZone{"moscowpyramid", 3, 1, 1, 0.5f, 34.0f, false},
                      OutsideZone{"american", 2, 1, 1, 0.0f, 0.0f, false}));

// Either side of the D passes, +145 or -145, and z may step back by up to 116.
TEST(ComputerPlacement, SnookerPicksASideOfTheD) {
  Placing p("snooker", 7);
  p.match.Shooter = -3;
  p.balls[0].Position = {0, 30, -900};
  const Vec3 v = p.Place("snooker", 1, 0, 0);
  EXPECT_EQ(std::fabs(v.x), 145.0f);
  EXPECT_LE(v.z, -900.0f);
  EXPECT_GE(v.z, -1016.0f);
}

TEST(ComputerPlacement, AnywhereSearchesRoundTheBallOn) {
  for (const char* key : {"threeball", "nineball", "tenball", "eightball"}) {
    Placing p(key, 1);
    p.match.Shooter = -1;
    // With ball 1 gone, the search has to find its place by another ball.
    p.balls[1].Pocket = 1;
    p.balls[1].InPlay = 0;
    p.balls[0].Position = {0, 29, 0};
    const Vec3 v = p.Place(key, 2, 0, 0, 77);
    EXPECT_EQ(v.y, 29.0f) << key;
    bool nearTarget = false;
    // The place found is 108 from some ball, 50 more than two radii, and more than 58 from those
    // still in play, so the cue ball touches none of them.
    for (int n = 1; n < Module(key).Game_GetCountShar(); ++n) {
      const float dx = v.x - p.balls[n].Position.x;
      const float dz = v.z - p.balls[n].Position.z;
      const float d = std::sqrt(dx * dx + dz * dz);
      if (p.balls[n].InPlay != 0) {
        EXPECT_GT(d, 58.0f) << key << " ball " << n;
      }
      nearTarget |= std::fabs(d - 108.0f) < 0.01f;
    }
    EXPECT_TRUE(nearTarget) << key;
    EXPECT_LE(std::fabs(v.x), p.table.HalfWidth - 29.0f);
    EXPECT_LE(std::fabs(v.z), p.table.HalfLength - 29.0f);
  }
}

TEST(ComputerPlacement, BlockedSpotFallsBackToAFreePlace) {
  Placing p("nineball", 0);
  p.match.Shooter = -1;
  // The ball on is boxed in by the others, and the cue ball lies on a ball.
  const Vec3 on{0, 29, 300};
  p.balls[1].Position = on;
  // Eight balls stand 45 degrees apart, 100 from the ball on. A spot 108 from that ball is at most
  // about 41 from the nearest of them, less than the 58 needed, so no such spot is free.
  int n = 2;
  for (int a = 0; a < 8; ++a) {
    const float angle = a * 0.785398f;
    p.balls[n++].Position = {on.x + 100.0f * std::cos(angle), 29, on.z + 100.0f * std::sin(angle)};
  }
  // Staying put is no way out either, since the cue ball now coincides with ball 2.
  p.balls[0].Position = p.balls[2].Position;
  const Vec3 v = p.Place("nineball", 2, 0, 0, 5);
  for (int b = 1; b <= 9; ++b) {
    const float dx = v.x - p.balls[b].Position.x;
    const float dz = v.z - p.balls[b].Position.z;
    // 3364 is 58 squared, two radii, compared without taking the root.
    EXPECT_GT(dx * dx + dz * dz, 3364.0f) << "ball " << b;
  }
}

}  // namespace
