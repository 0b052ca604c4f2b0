/*
 * Runs a table of single shots through the judging of the nineball, tenball and threeball modules.
 * A row's setup writes the contacts, pots and match state of one shot into a freshly racked Shot,
 * the parameterised test has the module judge it, and the outcome is compared first with the row's
 * Expect and then by its optional check. Setup must come between racking and judging, since it
 * edits the records that the judging reads. Cases share no state: a new Shot is built for each.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/rules/module_fixture.h"

namespace {

using rules::RuleBallRecord;
using rules_test::AddCushion;
using rules_test::AddHit;
using rules_test::LeaveTable;
using rules_test::Module;
using rules_test::Pot;
using rules_test::Shot;

constexpr int kTable = 0;

struct Expect {
  // This is compared with shot.recalcMessage, not match.Message. The two differ when a frame is
  // won: the winning rows expect 0 here while their checks find the win in match.Message.
  int32_t message;    // after Game_Recalc
  int32_t shooter;
  int32_t foulsA, foulsB;
  // The rows expect 0 after a legal shot, 2 after a foul and 1 after the tenball foul on the
  // break.
  int32_t inHandMode;
  int32_t shotCount;
  // 0 means the frame goes on, 1 that it is over and 2 that the match is over with it.
  int frameEnd;
  int32_t framesA, framesB;
};

struct RotationCase {
  const char* name;
  const char* key;
  std::function<void(Shot&)> setup;  // after the rack and StartShot: what happened
  Expect expect;
  // May be null when the Expect values say enough.
  std::function<void(const Shot&)> check;
};

// Player A to shoot on a racked table, shot count 1, no fouls.
Shot Racked(const char* key) {
  Shot shot;
  shot.match = rules_test::NewMatch(3);
  rules_test::RackShot(Module(key), rules_test::Table(kTable), shot);
  rules_test::StartShot(shot);
  return shot;
}

// Object balls moved off the long axis and its surroundings, so respots land
// at the first point the search tries.
void ClearLongAxis(Shot& shot, int top) {
  // Both records get the same place, so the ball does not seem to have moved during the shot. Ball
  // 1 goes to (-330, -230) and ball 10 to (-260, 400); x stays between -400 and -190, well clear
  // of x = 0, and neighbours are at least 70 apart in z.
  for (int n = 1; n <= top; ++n) {
    shot.before[n].Position.x = shot.after[n].Position.x = -400.0f + 70.0f * (n % 4);
    shot.before[n].Position.z = shot.after[n].Position.z = -300.0f + 70.0f * n;
  }
}

// The cushion contact keeps the no-rail foul (message 9) out of the case, so the first ball hit
// decides. With ball 1 on, first = 1 gives message 4 and first = 3 gives message 7.
void LegalTouch(Shot& s, int first) {
  AddHit(s.after[0], first);
  AddCushion(s.after[first], rules::CUSHION_FOOT);
}

const float kFoot = rules_test::Table(kTable).HalfLength / 2.0f;
const float kHalfLength = rules_test::Table(kTable).HalfLength;

std::vector<RotationCase> Cases() {
  return {
      {"LegalPotKeepsTheShooter", "nineball",
       [](Shot& s) {
         // A combination: the cue ball meets ball 1, which sends ball 2 down. No cushion contact
         // is needed because a ball is potted.
         AddHit(s.after[0], 1);
         AddHit(s.after[1], 2);
         Pot(s.after[2], 1);
         // Starts at two so that the expected 0 proves the legal shot cleared the count.
         s.match.Fouls[0] = 2;
       },
       {0, 1, 0, 0, 0, 2, 0, 0, 0},
       [](const Shot& s) {
         EXPECT_EQ(s.match.BallOn[0], 1);
         EXPECT_EQ(s.match.BallOn[1], 1);
       }},
      {"MissTouchingNothingIsNoRail", "nineball", [](Shot&) {}, {9, 2, 1, 0, 2, 2, 0, 0, 0},
       [](const Shot& s) {
         // Nineball puts the cue ball in hand back on x = 0, 609 from the end cushion at
         // -kHalfLength.
         EXPECT_EQ(s.after[0].Position.z, 609.0f - kHalfLength);
         EXPECT_EQ(s.after[0].Position.y, 29.0f);
         EXPECT_EQ(s.after[0].Position.x, 0.0f);
       }},
      {"WrongFirstBall", "nineball", [](Shot& s) { LegalTouch(s, 3); }, {7, 2, 1, 0, 2, 2, 0, 0, 0}, nullptr},
      {"CueBallPocketed", "nineball",
       [](Shot& s) {
         LegalTouch(s, 1);
         Pot(s.after[0], 4);
       },
       {8, 2, 1, 0, 2, 2, 0, 0, 0},
       [](const Shot& s) {
         EXPECT_EQ(s.after[0].InPlay, 1);
         EXPECT_EQ(s.after[0].Pocket, -1);
       }},
      {"ObjectBallOffTableWinsTheMessage", "nineball",
       [](Shot& s) {
         ClearLongAxis(s, 9);
         LegalTouch(s, 1);
         // Two fouls in one shot: message 3 beats 8, and the foul count still rises by just one.
         Pot(s.after[0], 4);
         LeaveTable(s.after[4]);
       },
       {3, 2, 1, 0, 2, 2, 0, 0, 0},
       [](const Shot& s) {
         // Ball 4 would stay the ball on for ever once 1-3 are down: it comes back.
         EXPECT_EQ(s.after[4].InPlay, 1);
         EXPECT_EQ(s.after[4].LeftTable, 0);
         EXPECT_EQ(s.after[4].Position.x, 0.0f);
         EXPECT_FLOAT_EQ(s.after[4].Position.z, kFoot + 1.0f);
       }},
      {"PocketedCueBallOutranksTheWrongFirstBall", "tenball",
       [](Shot& s) {
         LegalTouch(s, 4);
         Pot(s.after[0], 2);
       },
       {8, 2, 1, 0, 2, 2, 0, 0, 0}, nullptr},
      {"CueBallOffTable", "tenball",
       [](Shot& s) {
         LegalTouch(s, 1);
         LeaveTable(s.after[0]);
       },
       {3, 2, 1, 0, 2, 2, 0, 0, 0},
       [](const Shot& s) { EXPECT_EQ(s.after[0].LeftTable, 0); }},
      {"LegalShotWithoutPotResetsOnlyTheShootersFouls", "nineball",
       [](Shot& s) {
         // Both players start on two fouls; the shooter's go to 0 while the opponent's stay at 2.
         LegalTouch(s, 1);
         s.match.Fouls[0] = 2;
         s.match.Fouls[1] = 2;
       },
       {4, 2, 0, 2, 0, 2, 0, 0, 0}, nullptr},
      {"NineOnTheBreakWins", "nineball",
       [](Shot& s) {
         // A count of 0 marks the break; judging then raises it to 1.
         s.shotCount = 0;
         AddHit(s.after[0], 1);
         Pot(s.after[9], 2);
       },
       {0, 1, 0, 0, 0, 1, 1, 1, 0}, [](const Shot& s) { EXPECT_EQ(s.match.Message, rules::MES_FRAME_WON); }},
      {"ComboOntoTheTopBallWinsTheMatch", "tenball",
       [](Shot& s) {
         // With two frames already won, this one makes three and ends the match, hence frameEnd 2.
         s.match.Frames[0] = 2;
         AddHit(s.after[0], 1);
         Pot(s.after[10], 5);
       },
       {0, 1, 0, 0, 0, 2, 2, 3, 0}, [](const Shot& s) { EXPECT_EQ(s.match.Message, rules::MES_MATCH_WON); }},
      {"TopBallPottedOnAFoulComesBack", "nineball",
       [](Shot& s) {
         ClearLongAxis(s, 9);
         // Ball 2 first while ball 1 is on is the foul, so the potted 9 is respotted instead of
         // winning.
         AddHit(s.after[0], 2);
         Pot(s.after[9], 2);
       },
       {7, 2, 1, 0, 2, 2, 0, 0, 0},
       [](const Shot& s) {
         EXPECT_EQ(s.after[9].Pocket, -1);
         EXPECT_EQ(s.after[9].InPlay, 1);
         EXPECT_FLOAT_EQ(s.after[9].Position.z, kFoot + 1.0f);
         EXPECT_EQ(s.after[9].Position.y, 29.0f);
       }},
      {"ThirdFoulLosesTheFrame", "nineball",
       [](Shot& s) {
         // The setup adds no contact, so the shot is a miss and A's count goes from 2 to 3. B's
         // count stays at 2, and B gets the frame.
         s.match.Fouls[0] = 2;
         s.match.Fouls[1] = 2;
       },
       {9, 2, 3, 2, 2, 2, 1, 0, 1}, nullptr},
      {"PlayerBsThirdFoulGivesPlayerATheFrame", "threeball",
       [](Shot& s) {
         s.match.Fouls[0] = 2;
         s.match.Fouls[1] = 2;
         s.match.Shooter = 2;
       },
       {9, 1, 2, 3, 2, 2, 1, 1, 0}, nullptr},
      {"ThreeBallTopBallWithTheCueBall", "threeball",
       [](Shot& s) {
         ClearLongAxis(s, 3);
         AddHit(s.after[0], 1);
         AddHit(s.after[1], 3);
         Pot(s.after[3], 2);
         Pot(s.after[0], 1);
       },
       {8, 2, 1, 0, 2, 2, 0, 0, 0},
       [](const Shot& s) {
         // Threeball places the cue ball elsewhere than nineball: a quarter of the table length
         // from the end cushion, at height 87 instead of 29.
         EXPECT_EQ(s.after[0].Position.y, 87.0f);
         EXPECT_EQ(s.after[0].Position.z, -kHalfLength / 2.0f);
         EXPECT_EQ(s.after[3].Pocket, -1);
         EXPECT_FLOAT_EQ(s.after[3].Position.z, kFoot + 1.0f);
       }},
      {"TenBallFoulOnTheBreakIsPlayedAgain", "tenball",
       [](Shot& s) {
         ClearLongAxis(s, 10);
         // After this foul the count stays at 0, so the next shot is a break again, and both
         // potted balls return. Ball 5 is respotted before ball 7, which therefore lands 59 beyond
         // it.
         s.shotCount = 0;
         AddHit(s.after[0], 2);
         Pot(s.after[5], 0);
         Pot(s.after[7], 3);
       },
       {7, 2, 1, 0, 1, 0, 0, 0, 0},
       [](const Shot& s) {
         EXPECT_EQ(s.after[5].Pocket, -1);
         EXPECT_EQ(s.after[7].Pocket, -1);
         EXPECT_FLOAT_EQ(s.after[5].Position.z, kFoot + 1.0f);
         // Ball 7 finds ball 5 in the way and lands behind it.
         EXPECT_FLOAT_EQ(s.after[7].Position.z, kFoot + 60.0f);
       }},
      {"NineBallLowerBallPottedOnAFoulStaysDown", "nineball",
       [](Shot& s) {
         AddHit(s.after[0], 3);
         // Pocket 0 is a real pocket; a ball that is not down has -1. Unlike the top ball, a lower
         // one stays down after a foul.
         Pot(s.after[3], 0);
       },
       {7, 2, 1, 0, 2, 2, 0, 0, 0}, [](const Shot& s) { EXPECT_EQ(s.after[3].Pocket, 0); }},
  };
}

class RotationRefereeTest : public ::testing::TestWithParam<RotationCase> {};

TEST_P(RotationRefereeTest, Shot) {
  const RotationCase& c = GetParam();
  Shot shot = Racked(c.key);
  c.setup(shot);
  rules_test::Judge(Module(c.key), rules_test::Table(kTable), shot);
  const Expect& e = c.expect;
  EXPECT_EQ(shot.recalcMessage, e.message);
  EXPECT_EQ(shot.match.Shooter, e.shooter);
  EXPECT_EQ(shot.match.Fouls[0], e.foulsA);
  EXPECT_EQ(shot.match.Fouls[1], e.foulsB);
  EXPECT_EQ(shot.inHandMode, e.inHandMode);
  EXPECT_EQ(shot.shotCount, e.shotCount);
  EXPECT_EQ(shot.frameEnd, e.frameEnd);
  EXPECT_EQ(shot.match.Frames[0], e.framesA);
  EXPECT_EQ(shot.match.Frames[1], e.framesB);
  // An empty std::function throws when called, so rows without a check are skipped here.
  if (c.check) c.check(shot);
}

INSTANTIATE_TEST_SUITE_P(Rotation, RotationRefereeTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RotationCase>& info) {
                           // GoogleTest accepts just letters, digits and underscores in these
                           // names and needs them to be unique, which binds every row's name.
                           return std::string(info.param.name);
                         });

}  // namespace
