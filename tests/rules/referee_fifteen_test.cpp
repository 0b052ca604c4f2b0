/*
 * Runs the "fifteenball" and "fourteenone" referees through a table of single shots. Racked builds
 * a fresh match and rack with player 1 at the table, a case's setup edits that one Shot, and Judge
 * changes the same object in place. The test then compares message, turn, score, fouls and frames
 * with the case's expected values, and an optional check looks at ball positions. Setup has to run
 * between Racked and Judge, because input and verdict share the Shot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/rules/module_fixture.h"

namespace {

using rules_test::AddCushion;
using rules_test::AddHit;
using rules_test::LeaveTable;
using rules_test::Module;
using rules_test::Pot;
using rules_test::Shot;

constexpr int kTable = 0;
const float kHalfLength = rules_test::Table(kTable).HalfLength;
// Distance of the foot string from the table's centre; the head string is at -kFoot.
const float kFoot = kHalfLength / 2.0f;

// The rows of Cases() fill this by position, so the field order matters: {8, 2, -3, 0, 0, 1, 0, 0,
// 0} reads message 8, player 2 next, A at -3, B at 0, no fouls, cue ball in hand, no frame won.
// Swapping fields would still compile.
struct Expect {
  int32_t message;
  int32_t shooter;
  int32_t scoreA, scoreB;
  int32_t foulsA;
  int32_t inHandMode;
  int frameEnd;
  int32_t framesA, framesB;
};

struct PointCase {
  const char* name;
  const char* key;
  std::function<void(Shot&)> setup;
  Expect expect;
  std::function<void(const Shot&)> check;
};

Shot Racked(const char* key, int target) {
  Shot shot;
  shot.match = rules_test::NewMatch(3, target);
  rules_test::RackShot(Module(key), rules_test::Table(kTable), shot);
  shot.match.Shooter = 1;
  rules_test::StartShot(shot);
  return shot;
}

// Nominates for the player at the table now, so a setup that changes Shooter must do so first. A
// pocket of -1 means that none was named.
void Call(Shot& s, int ball, int pocket) {
  s.match.BallOn[s.match.ShooterIndex()] = ball;
  s.match.CalledPocket[s.match.ShooterIndex()] = pocket;
}

// Changes both records, ends of the range included. With `after` alone the balls would look like
// pots of this shot and score.
void PotBefore(Shot& s, int first, int last) {
  for (int n = first; n <= last; ++n) {
    Pot(s.before[n], 0);
    Pot(s.after[n], 0);
    s.before[n].Position = s.after[n].Position = {-624.0f, -40.0f, 0.0f};
  }
}

// A break that drives `driven` object balls and the cue ball to a cushion.
void Break(Shot& s, int driven) {
  // A count of zero is what makes this the opening break.
  s.shotCount = 0;
  AddHit(s.after[0], 15);
  AddCushion(s.after[0], 2);
  for (int n = 1; n <= driven; ++n) AddCushion(s.after[n], 1);
}

// Every ball of the triangle is at least a ball's width from every other.
void ExpectRackedApart(const Shot& s) {
  for (int n = 1; n <= 15; ++n) {
    EXPECT_EQ(s.after[n].InPlay, 1) << n;
    EXPECT_EQ(s.after[n].Pocket, -1) << n;
    for (int o = n + 1; o <= 15; ++o) {
      const float dx = s.after[n].Position.x - s.after[o].Position.x;
      const float dz = s.after[n].Position.z - s.after[o].Position.z;
      // Distances are compared squared. Balls rest at y = 29, so a width is 58 and 58 * 58 = 3364;
      // the bound is one lower to allow for float rounding.
      EXPECT_GE(dx * dx + dz * dz, 3363.0f) << n << " and " << o;
    }
  }
}

std::vector<PointCase> Cases() {
  return {
      {"FifteenPotsScoreTheirNumbers", "fifteenball",
       [](Shot& s) {
         AddHit(s.after[0], 14);
         Pot(s.after[14], 1);
         Pot(s.after[15], 2);
       },
       {0, 1, 29, 0, 0, 0, 0, 0, 0}, nullptr},
      {"FifteenCueBallDropsWithThePots", "fifteenball",
       [](Shot& s) {
         // The foul cancels the 14 + 15 points, leaving just the 3-point penalty.
         AddHit(s.after[0], 14);
         Pot(s.after[14], 1);
         Pot(s.after[15], 2);
         Pot(s.after[0], 3);
       },
       {8, 2, -3, 0, 0, 1, 0, 0, 0},
       [](const Shot& s) {
         EXPECT_EQ(s.after[14].Pocket, -1);
         EXPECT_EQ(s.after[15].Pocket, -1);
         EXPECT_EQ(s.after[0].Position.y, 0.0f);
         EXPECT_EQ(s.after[0].Position.z, 609.0f - kHalfLength);
       }},
      {"FifteenMiss", "fifteenball", [](Shot& s) { s.match.Score[0] = 10; }, {9, 2, 7, 0, 0, 0, 0, 0, 0},
       [](const Shot& s) { EXPECT_EQ(s.after[0].Position.z, s.before[0].Position.z) << "the cue ball stays"; }},
      {"FifteenObjectBallOffTheTable", "fifteenball",
       [](Shot& s) {
         // The pot of ball 3 would score, but ball 9 leaving the table makes the shot a foul, so
         // both balls return and A loses 3.
         AddHit(s.after[0], 3);
         Pot(s.after[3], 4);
         LeaveTable(s.after[9]);
       },
       {3, 2, -3, 0, 0, 0, 0, 0, 0},
       [](const Shot& s) {
         EXPECT_EQ(s.after[9].InPlay, 1);
         EXPECT_EQ(s.after[3].Pocket, -1);
         EXPECT_EQ(s.after[9].Position.x, 0.0f);
       }},
      {"FifteenRespotAvoidsTheCueBall", "fifteenball",
       [](Shot& s) {
         // With the rack moved to x = 400, the cue ball is what blocks the respot.
         for (int n = 1; n <= 15; ++n) s.before[n].Position.x = s.after[n].Position.x = 400.0f;
         s.after[0].Position = {0.0f, 29.0f, kFoot + 10.0f};
         AddHit(s.after[0], 3);
         AddCushion(s.after[3], 1);
         LeaveTable(s.after[6]);
       },
       {3, 2, -3, 0, 0, 0, 0, 0, 0},
       [](const Shot& s) {
         EXPECT_EQ(s.after[0].Position.z, kFoot + 10.0f);
         // The balls would touch at 10 + 58 = 68 past the foot string; the respot is one further
         // on.
         EXPECT_FLOAT_EQ(s.after[6].Position.z, kFoot + 69.0f);
       }},
      {"FifteenFrameEndsWhenTheLeaderCannotBeCaught", "fifteenball",
       [](Shot& s) {
         // Balls 5 and 10 are left. The 10 makes it 60:50, and the 5 could lift B only to 55, so
         // the frame ends.
         PotBefore(s, 1, 4);
         PotBefore(s, 6, 9);
         PotBefore(s, 11, 15);
         s.match.Score[0] = 50;
         s.match.Score[1] = 50;
         AddHit(s.after[0], 10);
         Pot(s.after[10], 1);
       },
       {0, 1, 60, 50, 0, 0, 1, 1, 0}, nullptr},
      {"FifteenGoesOnWhileTheTrailerCanCatchUp", "fifteenball",
       [](Shot& s) {
         // The same two balls, but now A reaches 55 and B can still get 50 + 5 = 55. A possible
         // tie keeps the frame open.
         PotBefore(s, 1, 4);
         PotBefore(s, 6, 9);
         PotBefore(s, 11, 15);
         s.match.Score[0] = 45;
         s.match.Score[1] = 50;
         AddHit(s.after[0], 10);
         Pot(s.after[10], 1);
       },
       {0, 1, 55, 50, 0, 0, 0, 0, 0}, nullptr},
      {"FifteenLevelScoresWithNoBallLeftGoToThePotter", "fifteenball",
       [](Shot& s) {
         // Ball 5 is the last one: 55 + 5 = 60 levels the scores, and A wins the frame for having
         // potted it.
         PotBefore(s, 1, 4);
         PotBefore(s, 6, 15);
         s.match.Score[0] = 55;
         s.match.Score[1] = 60;
         AddHit(s.after[0], 5);
         Pot(s.after[5], 1);
       },
       {0, 1, 60, 60, 0, 0, 1, 1, 0}, nullptr},
      {"FifteenLeaderFoulsAwayTheLastChance", "fifteenball",
       [](Shot& s) {
         // No contact is recorded, so A falls from 60 to 57. B could reach only 50 + 5 = 55, so A
         // wins the frame on a foul of A's own.
         PotBefore(s, 1, 4);
         PotBefore(s, 6, 15);
         s.match.Score[0] = 60;
         s.match.Score[1] = 50;
       },
       {9, 2, 57, 50, 0, 0, 1, 1, 0}, nullptr},
      {"FifteenTrailerPotsButCannotCatchUp", "fifteenball",
       [](Shot& s) {
         // A climbs to 40 and could get 45 with the last ball, still short of 60, so B wins
         // although A potted.
         PotBefore(s, 1, 4);
         PotBefore(s, 6, 9);
         PotBefore(s, 11, 15);
         s.match.Score[0] = 30;
         s.match.Score[1] = 60;
         AddHit(s.after[0], 10);
         Pot(s.after[10], 1);
       },
       {0, 1, 40, 60, 0, 0, 1, 0, 1}, nullptr},
      {"FourteenOneShortBreakIsIllegal", "fourteenone", [](Shot& s) { Break(s, 1); },
       {14, 2, -2, 0, 1, 0, 0, 0, 0}, [](const Shot& s) { EXPECT_EQ(s.shotCount, 1); }},
      {"FourteenOneShortBreakWithACalledPot", "fourteenone",
       [](Shot& s) {
         // One driven ball is too few for a legal break, as the row above shows, but a called pot
         // makes up for it.
         Break(s, 1);
         Call(s, 5, 1);
         Pot(s.after[5], 1);
       },
       {0, 1, 1, 0, 0, 0, 0, 0, 0}, nullptr},
      {"FourteenOneGoodBreakWithoutCallPassesTheTurn", "fourteenone", [](Shot& s) { Break(s, 2); },
       {4, 2, 0, 0, 0, 0, 0, 0, 0}, nullptr},
      {"FourteenOneThirdFoulCostsFifteenMore", "fourteenone",
       [](Shot& s) {
         // The third foul costs 1 + 15, so 20 becomes 4, and the foul count returns to 0.
         s.match.Fouls[0] = 2;
         s.match.Score[0] = 20;
       },
       {9, 2, 4, 0, 0, 0, 0, 0, 0}, nullptr},
      {"FourteenOneCalledPotCountsEveryBall", "fourteenone",
       [](Shot& s) {
         // Once the called 7 drops, the 12 counts as well: one point each, whatever the number on
         // the ball.
         Call(s, 7, 3);
         AddHit(s.after[0], 7);
         Pot(s.after[7], 3);
         Pot(s.after[12], 2);
       },
       {0, 1, 2, 0, 0, 0, 0, 0, 0}, [](const Shot& s) { EXPECT_EQ(s.after[12].Pocket, 2); }},
      {"FourteenOneUncalledPotComesBack", "fourteenone",
       [](Shot& s) {
         // The 12 falls but the nominated 7 does not. That is no foul: the turn passes and no
         // point is lost.
         Call(s, 7, 3);
         AddHit(s.after[0], 7);
         Pot(s.after[12], 2);
       },
       {4, 2, 0, 0, 0, 0, 0, 0, 0},
       [](const Shot& s) {
         EXPECT_EQ(s.after[12].Pocket, -1);
         EXPECT_EQ(s.after[12].InPlay, 1);
         EXPECT_EQ(s.after[12].Position.y, 29.0f);
       }},
      {"FourteenOneCueBallInHandBehindTheHeadString", "fourteenone",
       [](Shot& s) {
         Call(s, 7, 3);
         AddHit(s.after[0], 7);
         Pot(s.after[7], 3);
         Pot(s.after[0], 0);
       },
       {8, 2, -1, 0, 1, 1, 0, 0, 0},
       [](const Shot& s) {
         EXPECT_EQ(s.after[7].Pocket, -1) << "a pot on a foul comes back";
         EXPECT_EQ(s.after[0].Position.z, -kFoot - 29.0f);
         EXPECT_EQ(s.match.InHandZone, 1);
       }},
      {"FourteenOneNominationWithoutPocket", "fourteenone",
       [](Shot& s) {
         Call(s, 7, -1);
         AddHit(s.after[0], 7);
         AddCushion(s.after[7], 0);
       },
       {4, 2, 0, 0, 0, 0, 0, 0, 0}, nullptr},
      {"FourteenOneReracksAroundTheLastBall", "fourteenone",
       [](Shot& s) {
         // Only the 15 is left once the 14 drops. It lies outside the triangle, so it stays there
         // while the other fourteen are racked.
         PotBefore(s, 1, 13);
         s.before[15].Position = s.after[15].Position = {300.0f, 29.0f, -200.0f};
         Call(s, 14, 2);
         AddHit(s.after[0], 14);
         Pot(s.after[14], 2);
       },
       {0, 1, 1, 0, 0, 0, 0, 0, 0},
       [](const Shot& s) {
         ExpectRackedApart(s);
         EXPECT_EQ(s.after[15].Position.x, 300.0f);
         EXPECT_EQ(s.after[15].Position.z, -200.0f);
         EXPECT_EQ(s.after[4].Position.x, 0.0f) << "ball 4 takes the 15's place";
         // Neighbours in the rack are 60 apart, 2 more than a ball's width, so rows are 60 *
         // sqrt(3) / 2 = 51.96 apart. The 15's place is in the third row, two rows past the apex.
         EXPECT_NEAR(s.after[4].Position.z, kFoot + 2 * 51.9615f, 1e-3);
         EXPECT_NEAR(s.after[3].Position.z, kFoot + 51.9615f, 1e-3);
         for (int n = 1; n <= 15; ++n) {
           // Ball 4 has the apex in a full rack, as the empty-table case expects; here it has
           // moved to the 15's place and nothing fills the gap.
           const float dz = s.after[n].Position.z - kFoot;
           EXPECT_FALSE(s.after[n].Position.x == 0.0f && std::fabs(dz) < 1.0f) << "apex stays empty";
         }
       }},
      {"FourteenOneLastBallInTheRackMovesToTheApex", "fourteenone",
       [](Shot& s) {
         PotBefore(s, 1, 13);
         // 60 past the foot string is inside the triangle, so this ball cannot stay and takes the
         // free apex.
         s.before[15].Position = s.after[15].Position = {0.0f, 29.0f, kFoot + 60.0f};
         Call(s, 14, 2);
         AddHit(s.after[0], 14);
         Pot(s.after[14], 2);
       },
       {0, 1, 1, 0, 0, 0, 0, 0, 0},
       [](const Shot& s) {
         ExpectRackedApart(s);
         EXPECT_EQ(s.after[15].Position.x, 0.0f);
         EXPECT_EQ(s.after[15].Position.z, kFoot);
       }},
      {"FourteenOneEmptyTableRacksAllFifteen", "fourteenone",
       [](Shot& s) {
         PotBefore(s, 1, 14);
         s.before[0].Position = s.after[0].Position = {10.0f, 29.0f, kFoot + 100.0f};
         Call(s, 15, 1);
         AddHit(s.after[0], 15);
         // The pot scores and player 1 keeps the turn; the cue ball comes in hand here without a
         // foul.
         Pot(s.after[15], 1);
       },
       {0, 1, 1, 0, 0, 1, 0, 0, 0},
       [](const Shot& s) {
         ExpectRackedApart(s);
         EXPECT_EQ(s.after[4].Position.z, kFoot);
         EXPECT_EQ(s.after[4].Position.x, 0.0f);
         // The cue ball lay inside the new triangle: in hand behind the head string.
         EXPECT_EQ(s.after[0].Position.z, -kFoot - 29.0f);
         EXPECT_EQ(s.match.InHandZone, 1);
       }},
      {"FourteenOneTargetReachedWinsTheFrame", "fourteenone",
       [](Shot& s) {
         // One point short of the target of 50 that the test passes to Racked.
         s.match.Score[1] = 49;
         s.match.Shooter = 2;
         Call(s, 7, 3);
         AddHit(s.after[0], 7);
         Pot(s.after[7], 3);
       },
       {0, 2, 0, 50, 0, 0, 1, 0, 1}, nullptr},
  };
}

class PointGamesRefereeTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(PointGamesRefereeTest, Shot) {
  const PointCase& c = GetParam();
  Shot shot = Racked(c.key, 50);
  c.setup(shot);
  rules_test::Judge(Module(c.key), rules_test::Table(kTable), shot);
  const Expect& e = c.expect;
  EXPECT_EQ(shot.recalcMessage, e.message);
  EXPECT_EQ(shot.match.Shooter, e.shooter);
  EXPECT_EQ(shot.match.Score[0], e.scoreA);
  EXPECT_EQ(shot.match.Score[1], e.scoreB);
  EXPECT_EQ(shot.match.Fouls[0], e.foulsA);
  EXPECT_EQ(shot.inHandMode, e.inHandMode);
  EXPECT_EQ(shot.frameEnd, e.frameEnd);
  EXPECT_EQ(shot.match.Frames[0], e.framesA);
  EXPECT_EQ(shot.match.Frames[1], e.framesB);
  // A nomination holds for one shot. If judging left it set, it would apply to the next shot too.
  if (std::string(c.key) == "fourteenone") {
    EXPECT_EQ(shot.match.BallOn[0], -1);
    EXPECT_EQ(shot.match.CalledPocket[1], -1);
  }
  if (c.check) c.check(shot);
}

// GoogleTest needs parameter names to be unique and free of spaces and punctuation, so the names
// in Cases() must keep to that.
INSTANTIATE_TEST_SUITE_P(PointGames, PointGamesRefereeTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

}  // namespace
