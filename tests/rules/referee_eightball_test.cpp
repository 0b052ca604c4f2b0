/*
 * Checks the eight-ball referee by judging one prepared stroke per case, then checks its answers
 * about nominations. Each case starts from a freshly racked shot, which its setup edits with
 * calls, groups, contacts and pots before Judge runs. The fields common to all cases are compared
 * with an Expect row, and an optional check looks at details such as respotted balls. In this game
 * match.Score holds each player's group instead of points.
 */
#include <gtest/gtest.h>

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

constexpr int kTable = 1;
const float kHalfLength = rules_test::Table(kTable).HalfLength;

// Groups are 0 for an open table, 1 for balls 1 to 7, 2 for 9 to 15, and 3 for the player who has
// won the rack. The in-hand pair is 2 and 1 when the opponent gets the cue ball in hand, otherwise
// 0 and 0.
struct Expect {
  int32_t message;
  int32_t shooter;
  int32_t groupA, groupB;
  int32_t inHandMode;
  int32_t inHandZone;
  int frameEnd;
  int32_t framesA, framesB;
};

// The setup edits the racked shot before judging. The check may be null when the Expect row says
// enough.
struct EightCase {
  const char* name;
  std::function<void(Shot&)> setup;
  Expect expect;
  std::function<void(const Shot&)> check;
};

// Player A to shoot after the break, nothing nominated yet.
Shot Racked() {
  Shot shot;
  shot.match = rules_test::NewMatch(3);
  rules_test::RackShot(Module("eightball"), rules_test::Table(kTable), shot);
  // Set before StartShot and before any Call, which picks its slot from the current shooter.
  shot.match.Shooter = 1;
  rules_test::StartShot(shot);
  return shot;
}

// Writes to the slot of whoever is shooting, here player A at index 0. Values are not checked, so
// cases can pass -1 or 99 on purpose.
void Call(Shot& s, int ball, int pocket) {
  s.match.BallOn[s.match.ShooterIndex()] = ball;
  s.match.CalledPocket[s.match.ShooterIndex()] = pocket;
}

void Groups(Shot& s, int a, int b) {
  s.match.Score[0] = a;
  s.match.Score[1] = b;
}

// Potting the balls in both states makes them gone before the stroke. If only the after state had
// them, they would look like pots of this shot.
void ClearGroup(Shot& s, int first) {
  for (int n = first; n < first + 7; ++n) {
    Pot(s.before[n], 0);
    Pot(s.after[n], 0);
  }
}

std::vector<EightCase> Cases() {
  return {
      {"BreakPottingABallKeepsTheBreaker",
       [](Shot& s) {
         s.shotCount = 0;
         AddHit(s.after[0], 1);
         Pot(s.after[3], 1);
       },
       {0, 1, 0, 0, 0, 0, 0, 0, 0},
       [](const Shot& s) {
         // A pot on the break does not settle the groups, so no next ball is suggested.
         EXPECT_EQ(s.shotCount, 1);
         EXPECT_EQ(s.match.BallOn[0], -1);
       }},
      {"BreakWithoutPotKeepsTheBreakerToo",
       [](Shot& s) {
         s.shotCount = 0;
         AddHit(s.after[0], 1);
         AddCushion(s.after[5], 1);
       },
       {0, 1, 0, 0, 0, 0, 0, 0, 0}, nullptr},
      {"EightOnTheBreakLosesTheRack",
       [](Shot& s) {
         s.shotCount = 0;
         AddHit(s.after[0], 1);
         // The rack goes to player B, yet the shooter stays 1: losing a rack does not by itself
         // move the turn.
         Pot(s.after[8], 2);
       },
       {15, 1, 0, 3, 0, 0, 1, 0, 1}, nullptr},
      {"CalledPotOnAnOpenTableGivesTheGroup",
       [](Shot& s) {
         // Ball 12 is from the upper group, so player A becomes 2 and player B 1.
         Call(s, 12, 2);
         AddHit(s.after[0], 12);
         Pot(s.after[12], 2);
       },
       {0, 1, 2, 1, 0, 0, 0, 0, 0},
       [](const Shot& s) {
         // The suggestion moves to the lowest ball left in the new group. Player B, who is not at
         // the table, gets none.
         EXPECT_EQ(s.match.BallOn[0], 9);
         EXPECT_EQ(s.match.BallOn[1], -1);
         EXPECT_EQ(s.match.CalledPocket[0], -1);
       }},
      {"CalledPotAfterHittingTheOtherGroupFirst",
       [](Shot& s) {
         Call(s, 12, 2);
         // The first contact decides the foul, but the called pot still settles the groups, so
         // both results appear in one row.
         AddHit(s.after[0], 3);
         AddHit(s.after[3], 12);
         Pot(s.after[12], 2);
       },
       {7, 2, 2, 1, 2, 1, 0, 0, 0},
       [](const Shot& s) {
         EXPECT_EQ(s.after[0].Position.y, 87.0f);
         // With a half length of 1335 this is -667.5 - 29 = -696.5, one ball radius behind the
         // head line.
         EXPECT_EQ(s.after[0].Position.z, -kHalfLength / 2.0f - 29.0f);
         EXPECT_EQ(s.match.BallOn[1], 1);
       }},
      {"WrongPocketPassesTheTurn",
       [](Shot& s) {
         Groups(s, 1, 2);
         Call(s, 3, 0);
         AddHit(s.after[0], 3);
         // Called for pocket 0 but dropped in 5: the turn passes without ball in hand, and player
         // B is offered 9, the lowest of his group.
         Pot(s.after[3], 5);
       },
       {4, 2, 1, 2, 0, 0, 0, 0, 0}, [](const Shot& s) { EXPECT_EQ(s.match.BallOn[1], 9); }},
      {"NoRail",
       [](Shot& s) {
         Groups(s, 1, 2);
         Call(s, 3, 0);
         // Nothing is potted and no cushion follows the contact, which is a foul in itself.
         AddHit(s.after[0], 3);
       },
       {9, 2, 1, 2, 2, 1, 0, 0, 0}, nullptr},
      {"CueBallOffTheTable",
       [](Shot& s) {
         Groups(s, 1, 2);
         Call(s, 3, 0);
         AddHit(s.after[0], 3);
         // The cushion rules out the no-rail foul, leaving the lost cue ball as the only cause.
         AddCushion(s.after[3], 1);
         LeaveTable(s.after[0]);
       },
       {3, 2, 1, 2, 2, 1, 0, 0, 0}, [](const Shot& s) { EXPECT_EQ(s.after[0].InPlay, 1); }},
      {"HittingTheEightFirstWithBallsLeft",
       [](Shot& s) {
         Groups(s, 2, 1);
         Call(s, 10, 1);
         AddHit(s.after[0], 8);
         AddCushion(s.after[8], 1);
       },
       {7, 2, 2, 1, 2, 1, 0, 0, 0}, nullptr},
      {"OnTheEightAnyOtherBallFirstIsAFoul",
       [](Shot& s) {
         Groups(s, 1, 2);
         // With 1 to 7 gone, only the 8 is a legal first contact, so touching the 9 is a foul.
         ClearGroup(s, 1);
         Call(s, 8, 4);
         AddHit(s.after[0], 9);
         AddCushion(s.after[9], 1);
       },
       {7, 2, 1, 2, 2, 1, 0, 0, 0}, nullptr},
      {"EightInTheCalledPocketWinsTheRack",
       [](Shot& s) {
         Groups(s, 1, 2);
         ClearGroup(s, 1);
         Call(s, 8, 4);
         AddHit(s.after[0], 8);
         Pot(s.after[8], 4);
         // Two racks already won, so this one makes three and ends the match with frameEnd 2.
         s.match.Frames[0] = 2;
       },
       {0, 1, 3, 1, 0, 0, 2, 3, 0}, [](const Shot& s) { EXPECT_EQ(s.match.Message, rules::MES_MATCH_WON); }},
      {"EightWithTheCueBallLosesTheRack",
       [](Shot& s) {
         Groups(s, 1, 2);
         ClearGroup(s, 1);
         Call(s, 8, 4);
         AddHit(s.after[0], 8);
         Pot(s.after[8], 4);
         // Potting the cue ball as well turns the win into a loss and gives ball in hand for the
         // next rack.
         Pot(s.after[0], 3);
       },
       {15, 2, 1, 3, 2, 1, 1, 0, 1}, nullptr},
      {"EightInAnotherPocketLosesTheRack",
       [](Shot& s) {
         Groups(s, 1, 2);
         ClearGroup(s, 1);
         Call(s, 8, 4);
         AddHit(s.after[0], 8);
         Pot(s.after[8], 1);
       },
       {15, 2, 1, 3, 0, 0, 1, 0, 1}, nullptr},
      {"EightBeforeTheGroupIsClearedLosesTheRack",
       [](Shot& s) {
         Groups(s, 2, 1);
         Call(s, 9, 1);
         AddHit(s.after[0], 9);
         Pot(s.after[9], 1);
         // The 9 is a good called pot, so the shooter stays 1 even though the early 8 hands the
         // rack to player B.
         Pot(s.after[8], 2);
       },
       {15, 1, 2, 3, 0, 0, 1, 0, 1}, nullptr},
      {"ObjectBallOffTheTableComesBack",
       [](Shot& s) {
         Groups(s, 1, 2);
         Call(s, 3, 0);
         AddHit(s.after[0], 3);
         AddCushion(s.after[3], 1);
         // An object ball leaving the table is no foul: the turn passes with no ball in hand and
         // the ball is put back on the centre line.
         LeaveTable(s.after[5]);
       },
       {4, 2, 1, 2, 0, 0, 0, 0, 0},
       [](const Shot& s) {
         EXPECT_EQ(s.after[5].LeftTable, 0);
         EXPECT_EQ(s.after[5].InPlay, 1);
         EXPECT_EQ(s.after[5].Position.x, 0.0f);
       }},
      {"NominationWithoutAPocketIsNoCalledPot",
       [](Shot& s) {
         // A ball without a pocket does not count as a call. The contact and cushion are legal, so
         // the turn simply passes and the table stays open.
         Call(s, 6, -1);
         AddHit(s.after[0], 6);
         AddCushion(s.after[6], 1);
       },
       {4, 2, 0, 0, 0, 0, 0, 0, 0}, nullptr},
      {"NominationOutsideTheBallsIsIgnored",
       [](Shot& s) {
         Groups(s, 1, 2);
         // Ball 2 does fall in pocket 2, but without a valid call it cannot keep player A at the
         // table.
         Call(s, 99, 2);
         AddHit(s.after[0], 2);
         Pot(s.after[2], 2);
       },
       {4, 2, 1, 2, 0, 0, 0, 0, 0}, nullptr},
  };
}

class EightBallRefereeTest : public ::testing::TestWithParam<EightCase> {};

TEST_P(EightBallRefereeTest, Shot) {
  const EightCase& c = GetParam();
  Shot shot = Racked();
  c.setup(shot);
  rules_test::Judge(Module("eightball"), rules_test::Table(kTable), shot);
  const Expect& e = c.expect;
  EXPECT_EQ(shot.recalcMessage, e.message);
  EXPECT_EQ(shot.match.Shooter, e.shooter);
  EXPECT_EQ(shot.match.Score[0], e.groupA);
  EXPECT_EQ(shot.match.Score[1], e.groupB);
  EXPECT_EQ(shot.inHandMode, e.inHandMode);
  EXPECT_EQ(shot.match.InHandZone, e.inHandZone);
  EXPECT_EQ(shot.frameEnd, e.frameEnd);
  EXPECT_EQ(shot.match.Frames[0], e.framesA);
  EXPECT_EQ(shot.match.Frames[1], e.framesB);
  // Both calls are cleared after every stroke, won or lost, so an old pocket cannot count for the
  // next one.
  EXPECT_EQ(shot.match.CalledPocket[0], -1);
  EXPECT_EQ(shot.match.CalledPocket[1], -1);
  if (c.check) c.check(shot);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(EightBall, EightBallRefereeTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<EightCase>& info) { return std::string(info.param.name); });

TEST(EightBallNomination, Answers) {
  const core::RulePlugin& m = Module("eightball");
  rules::TableGeometry t = rules_test::Table(kTable);
  Shot s = Racked();
  // The shot is captured by reference, so later changes to the group and ball are seen. The shot
  // count is a copy for each call.
  auto ask = [&](int32_t query, int32_t shots) {
    return m.Game_IsChooseSharLusa(query, s.after, &t, &s.match, &shots, s.after);
  };
  for (int32_t q = 0; q <= 2; ++q) EXPECT_FALSE(ask(q, 0)) << "no nomination on the break";
  EXPECT_TRUE(ask(0, 1));
  EXPECT_TRUE(ask(1, 1));
  struct Legal {
    int32_t group, ball;
    bool legal;
  };
  // Query 2 asks whether the current ball may be nominated. On an open table any ball but the 8
  // passes; with a group, only its own balls do, and the cue ball is refused.
  const Legal table[] = {{0, 3, true}, {0, 12, true}, {0, 8, false}, {1, 7, true}, {1, 9, false},
                         {1, 0, false}, {2, 9, true}, {2, 7, false}, {2, 8, false}};
  for (const Legal& l : table) {
    s.match.Score[0] = l.group;
    s.match.BallOn[0] = l.ball;
    EXPECT_EQ(ask(2, 3), l.legal) << "group " << l.group << " ball " << l.ball;
  }
  // The group is still 2 from the last row, so it is the nominated 8 that silences query 0 while
  // query 1 keeps asking.
  s.match.BallOn[0] = 8;
  EXPECT_FALSE(ask(0, 3)) << "on the 8 only the pocket is asked";
  EXPECT_TRUE(ask(1, 3));
}

}  // namespace
