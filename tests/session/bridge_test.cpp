/*
 * Feeds the rules bridge answers from a fake rule module and checks what gets through to the live
 * balls, the match variables and the caller. A test writes the module's next answers into one
 * shared object, calls a bridge function on the fixture's records and reads back the results. The
 * fixture wires the plugin's function pointers to free functions that return those answers, and
 * points the records at its own arrays. It also resets the answers before each test, so no test
 * depends on another having run first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "physics/rules_bridge.h"

namespace {

// A rule module whose answers the test sets: every value a faulty or hostile
// module could give must stop at the bridge.
struct FakeAnswers {
  rules::Vec3 position{0, 29, 0};
  // Also the value that replaces a refused pocket number, so the default passes through unchanged.
  int32_t pocket = -1;
  int32_t inHandMode = 0;
  int32_t cueBall = 0;
  rules::Vec3 dir{0, 0, 1};
  int32_t end = 0;
};
// Shared at file scope because the plugin table holds plain function pointers, which can carry no
// state of their own.
FakeAnswers answers;

int StartPos(const rules::TableGeometry*, rules::RuleBallRecord* balls, rules::MatchState*, int32_t* mode,
             int32_t) {
  // Fills three records to match the fixture's BallCount, all with the same position and pocket,
  // so a bad position spoils the whole rack at once.
  for (int i = 0; i < 3; ++i) {
    balls[i].InPlay = 1;
    balls[i].Pocket = answers.pocket;
    balls[i].Position = answers.position;
  }
  *mode = answers.inHandMode;
  return 1;
}
rules::Vec3* SetPos(rules::Vec3* out, rules::RuleBallRecord*, const rules::TableGeometry*, int32_t,
                    rules::MatchState*, float, float, int32_t) {
  *out = answers.position;
  return out;
}
bool IsTab(const int32_t*) { return false; }
bool Choose(int32_t, rules::RuleBallRecord*, const rules::TableGeometry*, rules::MatchState*, int32_t*,
            rules::RuleBallRecord*) {
  return false;
}
rules::Vec3* GetDir(rules::Vec3* out, const rules::TableGeometry*, rules::RuleBallRecord*, int32_t*,
                    int32_t* cue, rules::MatchState*, int32_t) {
  *cue = answers.cueBall;
  *out = answers.dir;
  return out;
}
bool Recalc(const rules::RuleBallRecord*, rules::RuleBallRecord* after, const rules::TableGeometry*,
            rules::MatchState*, int32_t* cue, int32_t* mode, int32_t*) {
  // Only record 1 takes the answer, which is why the verdict test looks at live ball 1; records 0
  // and 2 stay as the bridge passed them.
  after[1].Pocket = answers.pocket;
  after[1].Position = answers.position;
  *cue = answers.cueBall;
  *mode = answers.inHandMode;
  return true;
}
int IsEnd(rules::MatchState*, rules::RuleBallRecord*) { return answers.end; }

class Bridge : public ::testing::Test {
 protected:
  // The verdict test also calls this for each of its cases. It restores the answers and the places
  // of three balls, but not mode, shots, cue or the two record arrays.
  void SetUp() override {
    answers = FakeAnswers{};
    plugin.Game_StartPos = StartPos;
    plugin.Game_SetPosBitok = SetPos;
    plugin.Game_IsTab = IsTab;
    plugin.Game_IsChooseSharLusa = Choose;
    plugin.Game_GetDir = GetDir;
    plugin.Game_Recalc = Recalc;
    plugin.Game_IsEnd = IsEnd;
    // Borrowed pointer: live must not be resized while world uses it.
    world.Balls = live.data();
    world.BallCount = 3;
    world.Table = &table;
    // The order is that of the fields in RuleRecords. The last three are all int32_t pointers, so
    // swapping two of them would still compile.
    records = {&plugin, &world, &table, &match, balls, before, &mode, &shots, &cue};
    // Balls 0, 1 and 2 stand at x 0, 100 and 200; the 100 is what later tests expect when a new
    // position for ball 1 is refused.
    for (int i = 0; i < 3; ++i) game::PlaceBall(live[i], 100.0f * i, 29.0f, 0.0f);
  }
  rules::RulePlugin plugin;
  std::vector<rules::BallState> live = std::vector<rules::BallState>(rules::kMaxBallRecords);
  game::PhysicsContext world;
  // With all sizes zero the verdict test's position x 50, z 60 is still accepted; the test of
  // table limits sets real sizes first.
  rules::TableGeometry table{};
  rules::MatchState match{};
  rules::RuleBallRecord balls[rules::kMaxBallRecords]{};
  rules::RuleBallRecord before[rules::kMaxBallRecords]{};
  // shots and cue start away from 0, so the first RackFrame has to reset them for the rack test to
  // pass.
  int32_t mode = 0, shots = 5, cue = 2;
  game::RuleRecords records;
};

// Ordered comparisons with NaN are false, so a check that only asks whether a value is too small
// or too large lets it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(Bridge, RackStartsAtBallZeroWithAKnownInHandMode) {
  struct Case {
    int32_t moduleMode;
    int32_t kept;
  } cases[] = {{-1, -1}, {0, 0}, {1, 1}, {2, 2}, {3, 0}, {-7, 0}, {1 << 30, 0}};
  // Modes -1 to 2 are kept as given; 3, -7 and 1 << 30 fall back to 0.
  for (const Case& c : cases) {
    answers.inHandMode = c.moduleMode;
    game::RackFrame(records, 1, 2);
    EXPECT_EQ(mode, c.kept) << c.moduleMode;
    EXPECT_EQ(cue, 0);
    EXPECT_EQ(shots, 0);
  }
}

// Position and pocket are judged apart: with pocket -9 and a good position the ball still moves to
// x 10 and only the pocket becomes -1, while a NaN position leaves it at x 100.
TEST_F(Bridge, VerdictWithBadPositionOrPocketNeverReachesThePhysics) {
  struct Case {
    rules::Vec3 position;
    int32_t pocket;
    float expectX;
    int32_t expectPocket;
  } cases[] = {
      {{50, 29, 60}, 3, 50, 3},
      {{kNaN, 29, 0}, -1, 100, -1},
      {{std::numeric_limits<float>::infinity(), 0, 0}, 7, 100, -1},
      {{10, 29, 10}, -9, 10, -1},
  };
  for (const Case& c : cases) {
    // Puts ball 1 back at x 100; otherwise the 50 of the first case would remain and a refused
    // position could not be told by its 100.
    SetUp();
    // Non-zero values, so the checks below show that the verdict clears the motion state and
    // leaves the orientation alone.
    live[1].Orientation[0] = 0.5f;
    live[1].Moving = 1;
    live[1].Contact = 2;
    live[1].HitCount = 3;
    answers.position = c.position;
    answers.pocket = c.pocket;
    EXPECT_EQ(game::RefereeShot(records), 0);
    EXPECT_FLOAT_EQ(live[1].Position.x, c.expectX);
    EXPECT_EQ(live[1].Pocket, c.expectPocket);
    EXPECT_EQ(live[1].Moving, 0);
    EXPECT_EQ(live[1].Contact, 0);
    EXPECT_EQ(live[1].HitCount, 0);
    EXPECT_EQ(live[1].Orientation[0], 0.5f) << "the drawn pose stays";
  }
}

TEST_F(Bridge, PositionsOffTheTableAreRefused) {
  // A pool table 1270 x 2540 between the cushions, rails 100 wider.
  table.HalfWidth = 635;
  table.HalfLength = 1270;
  table.RailHalfWidth = 735;
  table.RailHalfLength = 1370;
  struct Case {
    const char* name;
    rules::Vec3 position;
    int32_t inPlay;
    bool placed;
  } cases[] = {
      {"on the bed", {300, 29, -900}, 1, true},
      {"on the rail", {-735, 29, 1370}, 1, true},
      {"5 m off to the side", {5000, 29, 0}, 1, false},
      {"past the far rail", {0, 29, -1371}, 1, false},
      {"1e30 across", {1e30f, 29, 0}, 1, false},
      {"1e30 along", {0, 29, 1e30f}, 1, false},
      {"1e30 up", {0, 1e30f, 0}, 1, false},
      {"1 m above the bed", {0, 1001, 0}, 1, false},
      {"a pocketed ball is not on the bed", {5000, -800, 0}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // OnTable judges the position alone, whereas BallsFromRules also looks at InPlay: the pocketed
    // ball at x 5000 fails the first and is still placed by the second. The rail edge itself
    // counts as on the table, so z 1370 passes and -1371 does not.
    EXPECT_EQ(game::OnTable(table, c.position), c.placed && c.inPlay == 1);
    // As a rack: every ball of the fake rack where the case puts it.
    answers.position = c.position;
    game::RackFrame(records, 1, 2);
    // StartPos marks its balls in play, so the case's value has to be written after RackFrame.
    for (int i = 0; i < 3; ++i) balls[i].InPlay = c.inPlay;
    for (int i = 0; i < 3; ++i) game::PlaceBall(live[i], 100.0f * i, 29.0f, 0.0f);
    // The result counts refused balls: 3 when the shared position is bad, and then ball 1 keeps x
    // 100 and z 0.
    EXPECT_EQ(game::BallsFromRules(records), c.placed ? 0 : 3);
    EXPECT_FLOAT_EQ(live[1].Position.x, c.placed ? c.position.x : 100.0f);
    EXPECT_FLOAT_EQ(live[1].Position.z, c.placed ? c.position.z : 0.0f);
  }
}

// With three balls, cue index 2 is kept and 3 becomes 0. End codes 1 and 2 pass; 5 and -3 become
// 0.
TEST_F(Bridge, RefereeKeepsCueBallAndEndCodeInRange) {
  struct Case {
    int32_t cueBall;
    int32_t end;
    int32_t expectCue;
    int32_t expectEnd;
  } cases[] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 0, 0, 0}, {-1, 5, 0, 0}, {22, -3, 0, 0}};
  for (const Case& c : cases) {
    answers.cueBall = c.cueBall;
    answers.end = c.end;
    EXPECT_EQ(game::RefereeShot(records), c.expectEnd);
    EXPECT_EQ(cue, c.expectCue);
  }
}

// The old record must be copied to before ahead of the overwrite: x 7 ends up there, while balls
// takes x 100 from the live ball.
TEST_F(Bridge, BallsToRulesKeepsThePreviousRecords) {
  balls[1].Position = rules::Vec3{7, 8, 9};
  live[1].HitCount = 2;
  live[1].Hits[0] = 0;
  live[1].Hits[1] = 2;
  game::BallsToRules(records);
  EXPECT_EQ(before[1].Position.x, 7.0f);
  EXPECT_EQ(balls[1].Position.x, 100.0f);
  EXPECT_EQ(balls[1].HitCount, 2);
  EXPECT_EQ(balls[1].Hits[1], 2);
}

// The y of the module's direction carries the speed, x and z the heading. {3, 4000, 4} has a flat
// length of 5, giving x 0.6 and speed 4000; 1e9 is cut to 20000, and a y of 5 gives 0.
TEST_F(Bridge, ComputerPlanIsCheckedBeforeUse) {
  struct Case {
    rules::Vec3 dir;
    int32_t cueBall;
    float expectX;
    float expectSpeed;
    int32_t expectCue;
  } cases[] = {
      {{3, 4000, 4}, 1, 0.6f, 4000, 1},
      {{1, 5, 0}, 0, 1.0f, 0, 0},
      {{0, 3000, 0}, 2, 0.0f, 3000, 2},
      {{kNaN, kNaN, 1}, 0, 0.0f, 0, 0},
      {{1, 1e9f, 0}, 9, 1.0f, 20000, 2},
  };
  for (const Case& c : cases) {
    // A refused cue index leaves the old one in place here, unlike in RefereeShot, so each case
    // needs a known start: 9 keeps 2.
    cue = 2;
    answers.dir = c.dir;
    answers.cueBall = c.cueBall;
    const game::ComputerPlan plan = game::PlanComputerShot(records, 0);
    EXPECT_FLOAT_EQ(plan.Direction.x, c.expectX);
    EXPECT_TRUE(std::isfinite(plan.Direction.z));
    EXPECT_FLOAT_EQ(plan.Speed, c.expectSpeed);
    EXPECT_EQ(cue, c.expectCue);
    const rules::Vec3 v = game::PlannedVelocity(plan, 139.0f);
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.z));
  }
}

TEST_F(Bridge, InHandSpotRefusesNonFiniteAndFindsFreeSpots) {
  rules::Vec3 p{1, 2, 3};
  answers.position = rules::Vec3{kNaN, 0, 0};
  // On refusal the caller's point stays untouched, so x is still 1.
  EXPECT_FALSE(game::InHandSpot(records, 1, 0, 0, 0, &p));
  EXPECT_EQ(p.x, 1.0f);
  answers.position = rules::Vec3{100, 29, 30};
  EXPECT_TRUE(game::InHandSpot(records, 1, kNaN, 0, 0, &p));
  // The current cue ball is left out of the distance check, so its own spot counts as free while
  // ball 1 still blocks.
  cue = 0;
  EXPECT_FALSE(game::SpotIsFree(records, p)) << "ball 1 is 30 mm away";
  EXPECT_TRUE(game::SpotIsFree(records, rules::Vec3{400, 29, 400}));
  EXPECT_TRUE(game::SpotIsFree(records, rules::Vec3{0, 29, 0})) << "the cue ball's own spot";
}

// The search includes the given index and moves on from there: 1 gives 1, then 2 once ball 1 is
// out. An index past the end starts again at 0, and -1 means no ball is left.
TEST_F(Bridge, NextBallInPlayEndsWhenNoneIsInPlay) {
  EXPECT_EQ(game::NextBallInPlay(records, 1), 1);
  live[1].InPlay = 0;
  EXPECT_EQ(game::NextBallInPlay(records, 1), 2);
  EXPECT_EQ(game::NextBallInPlay(records, 99), 0);
  for (int i = 0; i < 3; ++i) live[i].InPlay = 0;
  EXPECT_EQ(game::NextBallInPlay(records, 0), -1);
}

}  // namespace
