/*
 * Checks what Game_StartPos writes for a new frame: ball places, reset fields, who breaks and the
 * message; and which ball Game_GetBall names as next. Expected places are spots measured from an
 * anchor on the table, so one case serves tables of different sizes. Records and matches are
 * filled with stale values first, and the expected result says for the field and game whether
 * racking resets the value or leaves it. The tests call the modules directly and not through
 * RackShot, because they need their own random values and sometimes the effect of a single call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/rules/module_fixture.h"

namespace {

using rules::MatchState;
using rules::RuleBallRecord;
using rules::TableGeometry;
using rules_test::Module;

// Rows of a triangle lie half the centre distance times this apart: centres 60 apart give rows 30
// * 1.732 = 51.96 deep.
constexpr double kSqrt3 = 1.7320508075688772;

// x is measured from the long axis of the table, z from the anchor and growing towards the foot.
struct Spot {
  int ball;
  float x;
  float z;  // relative to `from`
  enum From { Foot, Head, Baulk, Centre } from;
};

// height is the expected y, while radius feeds the cushion and overlap checks. The two differ for
// snooker, 30 against 29.
struct RackCase {
  const char* key;
  float height;
  float radius;
  std::vector<Spot> spots;
};

// The head lies at negative z, the foot at positive. A HalfLength of 1000 would give Foot 500,
// Head -500, Baulk -300 and Centre 0.
float Anchor(Spot::From from, const TableGeometry& t) {
  switch (from) {
    case Spot::Foot: return t.HalfLength / 2.0f;
    case Spot::Head: return -t.HalfLength / 2.0f;
    case Spot::Baulk: return 700.0f - t.HalfLength;
    case Spot::Centre: return 0.0f;
  }
  // Reached only with a value outside the enumerators.
  return 0.0f;
}

// Row depths for centres 60, 60.02, 70.02 and 58.2 apart: about 51.96, 51.98, 60.64 and 50.40. The
// float factors are widened before the multiplication, so their own rounding is kept and the
// product is rounded to float once.
const float s60 = static_cast<float>(30.0 * kSqrt3);
const float s6002 = static_cast<float>(static_cast<double>(30.01f) * kSqrt3);
const float s7002 = static_cast<float>(static_cast<double>(35.01f) * kSqrt3);
const float s3 = static_cast<float>(static_cast<double>(29.1f) * kSqrt3);

// Multiples of a row depth count the rows behind the apex: eightball's ball 3, at x -120.04 and
// four depths back, is a corner of the fifth row. Balls that are not listed are held only by the
// general distance and cushion checks in RackTest. Record 0 is the cue ball, measured from the
// head string or the baulk line.
std::vector<RackCase> RackCases() {
  return {
      {"threeball", 29, 29, {{1, 0, 0, Spot::Foot}, {2, -30, s3, Spot::Foot}, {3, 30, s3, Spot::Foot},
                             {0, 0, -29, Spot::Head}}},
      {"nineball", 29, 29, {{1, 0, 0, Spot::Foot}, {9, 0, 2 * s60, Spot::Foot}, {5, 60, 2 * s60, Spot::Foot},
                            {6, -30, 3 * s60, Spot::Foot}, {8, 0, 4 * s60, Spot::Foot}, {0, 0, -29, Spot::Head}}},
      {"tenball", 29, 29, {{1, 0, 0, Spot::Foot}, {10, 0, 2 * s60, Spot::Foot}, {6, -90, 3 * s60, Spot::Foot},
                           {9, 90, 3 * s60, Spot::Foot}, {0, 0, -29, Spot::Head}}},
      {"eightball", 29, 29, {{1, 0, 0, Spot::Foot}, {9, 30.01f, s6002, Spot::Foot}, {8, 0, 2 * s6002, Spot::Foot},
                             {3, -120.04f, 4 * s6002, Spot::Foot}, {10, 120.04f, 4 * s6002, Spot::Foot},
                             {0, 0, -31, Spot::Head}}},
      {"fifteenball", 29, 29, {{15, 0, 0, Spot::Foot}, {1, -120, 4 * s60, Spot::Foot},
                               {5, 120, 4 * s60, Spot::Foot}, {11, 0, 2 * s60, Spot::Foot}, {0, 0, -29, Spot::Head}}},
      {"fourteenone", 29, 29, {{15, 0, 0, Spot::Foot}, {1, -120, 4 * s60, Spot::Foot},
                               {9, 90, 3 * s60, Spot::Foot}, {0, 0, -29, Spot::Head}}},
      {"snooker", 30, 29, {{4, 0, 60, Spot::Foot}, {15, 0, 60 + 2 * s60, Spot::Foot},
                           {2, -120, 60 + 4 * s60, Spot::Foot}, {3, 120, 60 + 4 * s60, Spot::Foot},
                           {16, 292, 0, Spot::Baulk}, {17, -292, 0, Spot::Baulk}, {18, 0, 0, Spot::Baulk},
                           {19, 0, 0, Spot::Centre}, {20, 0, 0, Spot::Foot}, {0, 0, -90, Spot::Baulk}}},
      {"rupyramid", 34, 34, {{4, 0, 0, Spot::Foot}, {1, -70.02f, 4 * s7002, Spot::Foot},
                             {3, 140.04f, 4 * s7002, Spot::Foot}, {15, 0, 2 * s7002, Spot::Foot},
                             {0, 0, -34, Spot::Head}}},
      {"moscowpyramid", 34, 34, {{4, 0, 0, Spot::Foot}, {2, -140.04f, 4 * s7002, Spot::Foot},
                                 {0, 0, -34, Spot::Head}}},
      {"american", 34, 34, {{4, 0, 0, Spot::Foot}, {10, 105.03f, 3 * s7002, Spot::Foot},
                            {0, 0, -34, Spot::Head}}},
      {"carom", 29, 29, {{0, 0, 0, Spot::Head}, {1, -110, 0, Spot::Head}, {2, 0, 0, Spot::Foot}}},
      {"caromcushion", 29, 29, {{0, 0, 0, Spot::Head}, {1, -110, 0, Spot::Head}, {2, 0, 0, Spot::Foot}}},
  };
}

class RackTest : public ::testing::TestWithParam<RackCase> {};

TEST_P(RackTest, EveryAllowedTable) {
  const RackCase& c = GetParam();
  const core::RulePlugin& m = Module(c.key);
  ASSERT_NE(m.Game_StartPos, nullptr);
  int32_t count = 0;
  // Game_GetTables is not told the size of this array, so a module may report at most three tables
  // here.
  int32_t ids[3];
  m.Game_GetTables(&count, ids);
  const int balls = m.Game_GetCountShar();
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE("table " + std::to_string(ids[i]));
    const TableGeometry t = rules_test::Table(ids[i]);
    RuleBallRecord rack[rules_test::kBalls];
    // Leftovers of a played frame, so that a field the module fails to reset is caught below.
    for (RuleBallRecord& b : rack) {
      b.InPlay = 0;
      b.Pocket = 3;
      b.LeftTable = 1;
      b.HitCount = 4;
      b.EventCount = 9;
    }
    MatchState match = rules_test::NewMatch(5, 50);
    // A frame already won makes this a later frame, and the count itself has to survive the
    // racking.
    match.Frames[0] = 1;
    match.InHandZone = 7;
    int32_t inHand = 0;
    EXPECT_EQ(m.Game_StartPos(&t, rack, &match, &inHand, 20000), 1);

    for (const Spot& s : c.spots) {
      // The margins absorb float rounding; z gets the wider one because it adds an anchor to the
      // offset.
      EXPECT_NEAR(rack[s.ball].Position.x, s.x, 1e-3) << "ball " << s.ball;
      EXPECT_NEAR(rack[s.ball].Position.z, Anchor(s.from, t) + s.z, 2e-3) << "ball " << s.ball;
    }
    for (int n = 0; n < balls; ++n) {
      const RuleBallRecord& b = rack[n];
      EXPECT_EQ(b.InPlay, 1);
      EXPECT_EQ(b.Pocket, -1);
      EXPECT_EQ(b.LeftTable, 0);
      EXPECT_EQ(b.HitCount, 0);
      EXPECT_EQ(b.CushionCount, 0);
      EXPECT_EQ(b.EventCount, 9) << "the event list is the session's";
      EXPECT_EQ(b.Position.y, c.height);
      EXPECT_LE(std::fabs(b.Position.x), t.HalfWidth - c.radius);
      EXPECT_LE(std::fabs(b.Position.z), t.HalfLength - c.radius);
      for (int o = n + 1; o < balls; ++o) {
        const float dx = b.Position.x - rack[o].Position.x;
        const float dz = b.Position.z - rack[o].Position.z;
        // Balls may touch but not overlap, with half a unit of slack. In threeball, balls 2 and 3
        // are 60 apart and clear the limit of 57.5.
        EXPECT_GE(std::sqrt(dx * dx + dz * dz), 2 * c.radius - 0.5f) << n << " and " << o;
      }
    }
    // This reads one record beyond the count, so kBalls must stay larger than the biggest game,
    // and snooker already uses 22.
    EXPECT_EQ(rack[balls].InPlay, 0) << "records past the ball count are left alone";
    EXPECT_EQ(match.Frames[0], 1);
    EXPECT_EQ(match.FramesToWin, 5);
    EXPECT_EQ(match.TargetScore, 50);
    EXPECT_STREQ(match.NameA, "Alice");
    EXPECT_EQ(match.IdB, 2);
  }
}

// The key becomes part of the test's name, so it has to be unique in the list and free of
// punctuation.
INSTANTIATE_TEST_SUITE_P(AllModules, RackTest, ::testing::ValuesIn(RackCases()),
                         [](const ::testing::TestParamInfo<RackCase>& info) { return std::string(info.param.key); });

// The cue ball in hand at the start of a frame rests wholly behind the line
// the player is shown (the head string, or snooker's baulk line), on every
// table of the game.
TEST(Racks, CueBallStartsWhollyBehindTheDrawnLine) {
  // The two carom games are left out: their cue ball stands on the head string itself and is not
  // in hand.
  for (const char* key : {"threeball", "nineball", "tenball", "eightball", "fifteenball", "fourteenone", "snooker",
                          "rupyramid", "moscowpyramid", "american"}) {
    const core::RulePlugin& m = Module(key);
    const float radius = m.Game_GetRadius();
    int32_t count = 0;
    int32_t ids[3];
    m.Game_GetTables(&count, ids);
    for (int i = 0; i < count; ++i) {
      const TableGeometry t = rules_test::Table(ids[i]);
      const float line = ids[i] <= 3 ? -t.HalfLength / 2.0f : 700.0f - t.HalfLength;
      RuleBallRecord rack[rules_test::kBalls];
      MatchState match = rules_test::NewMatch();
      int32_t inHand = 0;
      m.Game_StartPos(&t, rack, &match, &inHand, 1234);
      EXPECT_EQ(inHand, 1) << key;
      // Nineball's centre lies 29 behind the line, which puts the edge exactly on it and calls for
      // the small tolerance. Eightball's lies 31 behind and leaves a gap of 2.
      EXPECT_LE(rack[0].Position.z + radius, line + 1e-3f) << key << " table " << ids[i];
    }
  }
}

TEST(Racks, SnookerBlackBeyondTheReds) {
  for (int type : {6, 7, 8}) {
    const TableGeometry t = rules_test::Table(type);
    RuleBallRecord rack[rules_test::kBalls];
    MatchState match = rules_test::NewMatch();
    int32_t inHand = 0;
    Module("snooker").Game_StartPos(&t, rack, &match, &inHand, 1);
    // Centre of the fifth and last row of reds: the apex red is 60 beyond the foot spot and four
    // row depths follow.
    const float lastRow = t.HalfLength / 2.0f + 60.0f + 4 * s60;
    // The black goes midway between a point 30 past those centres and the foot cushion, so its
    // place shifts with the table's length.
    EXPECT_NEAR(rack[21].Position.z, (lastRow + 30.0f + t.HalfLength) / 2.0f, 2e-3);
    EXPECT_EQ(rack[21].Position.x, 0.0f);
  }
}

TEST(Racks, ThreeBallLowRandomMovesBallThreeTowardTheApex) {
  const TableGeometry t = rules_test::Table(0);
  const core::RulePlugin& m = Module("threeball");
  RuleBallRecord low[rules_test::kBalls], high[rules_test::kBalls];
  MatchState match = rules_test::NewMatch();
  int32_t inHand = 0;
  // The two values are neighbours on either side of the threshold: 16382 puts ball 3 one unit
  // nearer the apex than 16383 does. RackTest racks with 20000, on the upper side, so its table
  // lists the place without the shift.
  m.Game_StartPos(&t, low, &match, &inHand, 16382);
  m.Game_StartPos(&t, high, &match, &inHand, 16383);
  EXPECT_FLOAT_EQ(high[3].Position.z - low[3].Position.z, 1.0f);
  EXPECT_EQ(high[2].Position.z, low[2].Position.z);
}

struct FrameFields {
  const char* key;
  int32_t ballOn;
  int32_t inHandMode;
  int32_t inHandZone;  // 7: left as it was
  int32_t colourOn;    // 5: left as it was
};

class FrameFieldsTest : public ::testing::TestWithParam<FrameFields> {};

TEST_P(FrameFieldsTest, ResetForANewFrame) {
  const FrameFields& f = GetParam();
  const core::RulePlugin& m = Module(f.key);
  int32_t count = 0, ids[3];
  m.Game_GetTables(&count, ids);
  const TableGeometry t = rules_test::Table(ids[0]);
  RuleBallRecord rack[rules_test::kBalls];
  MatchState match = rules_test::NewMatch();
  // A finished frame makes this a later one. In a first frame the draw for the break would leave
  // 101 in Message, and the check for 0 would fail.
  match.Frames[1] = 1;
  // Fouls, scores, called pocket, ball on and message get values that differ from the expected
  // ones, so an untouched field cannot pass as a reset one.
  match.Fouls[0] = 2;
  match.Fouls[1] = 1;
  match.Score[0] = 30;
  match.Score[1] = -4;
  match.CalledPocket[0] = 3;
  match.BallOn[1] = 12;
  match.ColourOn[0] = 5;
  match.InHandZone = 7;
  match.Message = 15;
  int32_t inHand = 0;
  m.Game_StartPos(&t, rack, &match, &inHand, 3);
  EXPECT_EQ(inHand, f.inHandMode);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(match.Fouls[i], 0);
    EXPECT_EQ(match.Score[i], 0);
    EXPECT_EQ(match.CalledPocket[i], -1);
    EXPECT_EQ(match.BallOn[i], f.ballOn);
  }
  EXPECT_EQ(match.InHandZone, f.inHandZone);
  EXPECT_EQ(match.ColourOn[0], f.colourOn);
  EXPECT_EQ(match.Message, 0);
}

// Mode -1 marks the carom games, where the cue ball is not in hand after racking. Five games set
// the zone to 1 and the rest leave it, and snooker alone resets ColourOn.
INSTANTIATE_TEST_SUITE_P(AllModules, FrameFieldsTest,
                         ::testing::Values(FrameFields{"threeball", 1, 1, 7, 5}, FrameFields{"nineball", 1, 1, 7, 5},
                                           FrameFields{"tenball", 1, 1, 7, 5}, FrameFields{"eightball", -1, 1, 1, 5},
                                           FrameFields{"fifteenball", -1, 1, 7, 5},
                                           FrameFields{"fourteenone", -1, 1, 1, 5},
                                           FrameFields{"snooker", -1, 1, 1, -1},
                                           FrameFields{"rupyramid", -1, 1, 1, 5},
                                           FrameFields{"moscowpyramid", -1, 1, 1, 5},
                                           FrameFields{"american", -1, 1, 7, 5}, FrameFields{"carom", -1, -1, 7, 5},
                                           FrameFields{"caromcushion", -1, -1, 7, 5}),
                         [](const ::testing::TestParamInfo<FrameFields>& info) {
                           return std::string(info.param.key);
                         });

// In the cases that draw, shooterBefore differs from the expected shooter, so a module that
// skipped the draw would fail.
struct BreakerCase {
  const char* key;
  int32_t random;
  int framesA, framesB, framesToWin;
  int32_t shooterBefore;
  int32_t shooter;   // 0: either player (drawn by the module's own generator)
  int32_t message;
};

class BreakerTest : public ::testing::TestWithParam<BreakerCase> {};

// As the session racks: twice with the same match.
TEST_P(BreakerTest, DrawnOnTheFirstFrameOnly) {
  const BreakerCase& c = GetParam();
  const core::RulePlugin& m = Module(c.key);
  int32_t count = 0, ids[3];
  m.Game_GetTables(&count, ids);
  const TableGeometry t = rules_test::Table(ids[0]);
  rules_test::Shot shot;
  shot.match = rules_test::NewMatch(c.framesToWin);
  shot.match.Frames[0] = c.framesA;
  shot.match.Frames[1] = c.framesB;
  shot.match.Shooter = c.shooterBefore;
  // The first call gets another random value of the same parity. In a first frame both calls draw
  // and the second one decides: threeball's first case is racked with 16384, then with 16382, and
  // 16382 gives player 1.
  m.Game_StartPos(&t, shot.before, &shot.match, &shot.inHandMode, c.random + 2);
  m.Game_StartPos(&t, shot.after, &shot.match, &shot.inHandMode, c.random);
  if (c.shooter == 0) {
    EXPECT_TRUE(shot.match.Shooter == 1 || shot.match.Shooter == 2);
  } else {
    EXPECT_EQ(shot.match.Shooter, c.shooter);
  }
  EXPECT_EQ(shot.match.Message, c.message);
}

// Two kinds of draw appear. Some games split the random range near its middle, with the edge
// differing by one: 16383 gives player 2 in threeball but player 1 in nineball. Others go by
// parity, as eightball does with 7 for player 1 and 8 for player 2. Message 101 comes with the
// draw of a first frame and 110 with that of a decider, where both players need one more frame, as
// at 2:2 in a match to 3. A 0 means nothing was drawn.
INSTANTIATE_TEST_SUITE_P(
    Modules, BreakerTest,
    ::testing::Values(BreakerCase{"threeball", 16382, 0, 0, 3, 2, 1, 101},
                      BreakerCase{"threeball", 16383, 0, 0, 3, 1, 2, 101},
                      BreakerCase{"nineball", 16383, 0, 0, 3, 2, 1, 101},
                      BreakerCase{"nineball", 16384, 0, 0, 3, 1, 2, 101},
                      BreakerCase{"tenball", 0, 0, 0, 3, 2, 1, 101},
                      BreakerCase{"fifteenball", 32767, 0, 0, 3, 1, 2, 101},
                      BreakerCase{"american", 16383, 0, 0, 3, 2, 1, 101},
                      BreakerCase{"fourteenone", 16383, 0, 0, 3, 1, 2, 101},
                      BreakerCase{"carom", 100, 0, 0, 3, 2, 1, 101},
                      BreakerCase{"caromcushion", 20000, 0, 0, 3, 1, 2, 101},
                      BreakerCase{"eightball", 7, 0, 0, 3, 2, 1, 101},
                      BreakerCase{"eightball", 8, 0, 0, 3, 1, 2, 101},
                      BreakerCase{"moscowpyramid", 9, 0, 0, 3, 2, 1, 101},
                      BreakerCase{"snooker", 5, 0, 0, 3, 1, 0, 101},
                      // Later frames: the two swaps cancel, the shooter stays.
                      BreakerCase{"threeball", 1, 0, 1, 3, 2, 2, 0},
                      BreakerCase{"eightball", 1, 1, 0, 3, 2, 2, 0},
                      BreakerCase{"snooker", 1, 1, 0, 3, 1, 1, 0},
                      // Deciding frame of the Russian and Moscow pyramids.
                      BreakerCase{"rupyramid", 5, 2, 2, 3, 2, 1, 110},
                      BreakerCase{"rupyramid", 4, 2, 2, 3, 1, 2, 110},
                      BreakerCase{"moscowpyramid", 3, 1, 1, 2, 2, 1, 110},
                      BreakerCase{"rupyramid", 4, 1, 2, 3, 1, 1, 0},
                      // A match of one frame: the first frame is also the decider.
                      BreakerCase{"rupyramid", 4, 0, 0, 1, 1, 2, 101}));

// A single call shows what racking twice hides. Eightball turns shooter 1 into 2; threeball then
// gets the same match and leaves the 2 as it is.
TEST(Racks, OneCallOfTheSwappingModulesHandsTheBreakOver) {
  const TableGeometry t = rules_test::Table(0);
  RuleBallRecord rack[rules_test::kBalls];
  MatchState match = rules_test::NewMatch();
  match.Frames[0] = 1;
  int32_t inHand = 0;
  Module("eightball").Game_StartPos(&t, rack, &match, &inHand, 1);
  EXPECT_EQ(match.Shooter, 2);
  Module("threeball").Game_StartPos(&t, rack, &match, &inHand, 1);
  EXPECT_EQ(match.Shooter, 2);
}

// When no object ball is left the highest number is returned, 9 in nineball and 3 in threeball.
// The games without a fixed order answer -1.
TEST(BallOn, LowestBallNotPocketedInTheRotationGames) {
  struct Case {
    const char* key;
    std::vector<int> pocketed;
    int expected;
  };
  const Case cases[] = {
      {"nineball", {}, 1},
      {"nineball", {1, 2}, 3},
      {"nineball", {1, 2, 3, 4, 5, 6, 7, 8}, 9},
      {"nineball", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9},
      {"threeball", {2}, 1},
      {"threeball", {1, 2, 3}, 3},
      {"tenball", {1, 3}, 2},
      {"tenball", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 10},
      {"eightball", {}, -1},
      {"snooker", {}, -1},
      {"carom", {}, -1},
  };
  for (const Case& c : cases) {
    RuleBallRecord balls[rules_test::kBalls];
    // Pocket alone is set and InPlay stays as constructed, so the answer has to follow from
    // Pocket.
    for (int n : c.pocketed) balls[n].Pocket = 2;
    EXPECT_EQ(Module(c.key).Game_GetBall(balls), c.expected) << c.key;
  }
}

}  // namespace
