// The pyramid referees (Russian, Moscow, American) through the built
// modules: fouls, scores, respots, owed balls, the cue ball in hand and the
// end of frame and match.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/rules/module_fixture.h"

namespace rules_test {
namespace {

constexpr int kTableType = 2;  // Russian 4.5 x 9 ft, HalfLength 1282, HalfWidth 642
constexpr float kHalfLength = 1282.0f;
constexpr float kFootString = kHalfLength / 2.0f;
// A cue ball in hand is placed one ball radius, 34, behind the string: 641 + 34 gives z = -675 in
// the near house and 675 in the far one.
constexpr float kNearHouseZ = -kFootString - 34.0f;
constexpr float kFarHouseZ = kFootString + 34.0f;
// Moscow and American respots use a row 35 off the foot cushion, at z = 1247. The 35 is half of
// the row's 70 spacing, not the ball radius of 34.
constexpr float kFootRowZ = kHalfLength - 35.0f;

// Holds one shot at a time. A test calls Start, shapes the records with the helpers, then calls
// Judge, which rewrites shot_ in place for the expectations to read. `before` is the table as the
// shot began and `after` as it ended, so a ball changed in `after` alone is something this shot
// did.
class PyramidReferee : public ::testing::Test {
 protected:
  // Loops call this once per case: it replaces the whole shot, so nothing carries over. key_ must
  // be set first because module() looks the referee up by it. Player A shoots, and no house
  // restriction applies until a test sets InHandZone.
  void Start(const std::string& key) {
    key_ = key;
    shot_ = Shot{};
    table_ = Table(kTableType);
    shot_.match = NewMatch(3);
    RackShot(module(), table_, shot_);
    shot_.match.Shooter = shot_.match.IdA;
    shot_.match.InHandZone = 0;
    StartShot(shot_);
  }

  const core::RulePlugin& module() { return Module(key_); }

  // A contact has two sides, so both balls get an entry. Further calls add to them, as when ball 4
  // is hit by the cue ball and then hits the 9.
  void Hit(int striker, int first) {
    AddHit(shot_.after[striker], first);
    AddHit(shot_.after[first], striker);
  }
  // Changes `after` alone, which makes the ball a pot of this shot, lying below the bed at y =
  // -40.
  void Sink(int ball, int pocket = 2) {
    Pot(shot_.after[ball], pocket);
    shot_.after[ball].Position = {table_.PocketX[pocket], -40.0f, table_.PocketZ[pocket]};
  }
  // Changes both records, so the ball was down before the shot and does not score now. It still
  // lies in a pocket, from which an owed ball can be taken.
  void Gone(int ball, int pocket = 1) {
    for (RuleBallRecord* balls : {shot_.before, shot_.after}) {
      Pot(balls[ball], pocket);
      balls[ball].Position = {table_.PocketX[pocket], -40.0f, table_.PocketZ[pocket]};
    }
  }
  // Moves both records, so the ball does not seem to have travelled. 34 is the height of a ball
  // resting on the bed. Pocket state is untouched: this does not bring a potted ball back up.
  void Place(int ball, float x, float z) {
    shot_.before[ball].Position = {x, 34.0f, z};
    shot_.after[ball].Position = {x, 34.0f, z};
  }
  // Every object ball parked in a row near the head cushion, clear of the foot end.
  void ClearFootEnd() {
    // x runs from -560 for ball 1 to 560 for ball 15 in steps of 80, wider than a ball's 68. z =
    // -1000 lies behind the head string at -641, so the whole row is in the near house. Call this
    // before Gone or Sink, whose positions it would overwrite.
    for (int n = 1; n <= 15; ++n) Place(n, -560.0f + 80.0f * static_cast<float>(n - 1), -1000.0f);
  }
  void Call(int ball, int pocket) {
    shot_.match.BallOn[shot_.match.ShooterIndex()] = ball;
    shot_.match.CalledPocket[shot_.match.ShooterIndex()] = pocket;
  }
  // The qualified name is needed because the member hides the namespace function.
  void Judge() { rules_test::Judge(module(), table_, shot_); }

  std::string key_;
  TableGeometry table_;
  Shot shot_;
};

// ---- Russian pyramid -------------------------------------------------------

TEST_F(PyramidReferee, RussianCalledPotScoresTheBallsValue) {
  struct Case {
    int ball;
    int points;
  };
  // Ball 1 is worth 11; the 7 and the 15 score their own number.
  for (const Case& c : {Case{1, 11}, Case{7, 7}, Case{15, 15}}) {
    SCOPED_TRACE(c.ball);
    Start("rupyramid");
    Call(c.ball, 2);
    Hit(0, c.ball);
    Sink(c.ball, 2);
    Judge();
    EXPECT_EQ(shot_.recalcMessage, 0);
    EXPECT_EQ(shot_.match.Score[0], c.points);
    EXPECT_EQ(shot_.match.Score[1], 0);
    EXPECT_EQ(shot_.match.Shooter, shot_.match.IdA);
    EXPECT_EQ(shot_.after[c.ball].Pocket, 2) << "the called ball stays down";
    EXPECT_EQ(shot_.match.BallOn[0], -1);
    EXPECT_EQ(shot_.match.CalledPocket[0], -1);
    EXPECT_EQ(shot_.shotCount, 2);
    EXPECT_EQ(shot_.match.InHandZone, 0);
  }
}

TEST_F(PyramidReferee, RussianUncalledBallComesBackToTheFootEndWithoutScore) {
  Start("rupyramid");
  ClearFootEnd();
  Call(1, 2);
  Hit(0, 1);
  Sink(1, 2);
  // Ball 5 drops beside the called ball 1. The call covers one ball, so the score is 11 and not
  // 16.
  Sink(5, 4);
  Judge();
  EXPECT_EQ(shot_.match.Score[0], 11);
  EXPECT_EQ(shot_.after[5].InPlay, 1);
  EXPECT_EQ(shot_.after[5].Pocket, -1);
  // One millimetre on from the first clear point, the foot spot.
  EXPECT_FLOAT_EQ(shot_.after[5].Position.x, 1.0f);
  EXPECT_FLOAT_EQ(shot_.after[5].Position.y, 34.0f);
  EXPECT_FLOAT_EQ(shot_.after[5].Position.z, kFootString + 1.0f);
}

TEST_F(PyramidReferee, RussianRespotAvoidsBallsAtTheFootEnd) {
  Start("rupyramid");
  // The rack still stands at the foot end, so the respot has to search for room. Pocket 5 is
  // called but the ball falls in pocket 2, which earns nothing.
  Call(3, 5);
  Hit(0, 3);
  Sink(3, 2);  // wrong pocket
  Judge();
  EXPECT_EQ(shot_.recalcMessage, rules::MES_TURN_PASSES);
  EXPECT_EQ(shot_.match.Score[0], 0);
  const RuleBallRecord& ball = shot_.after[3];
  EXPECT_EQ(ball.Pocket, -1);
  EXPECT_GE(ball.Position.z, kFootString);
  EXPECT_GE(ball.Position.x, 0.0f);
  for (int n = 0; n <= 15; ++n) {
    if (n == 3) continue;
    const float dx = shot_.after[n].Position.x - ball.Position.x;
    const float dz = shot_.after[n].Position.z - ball.Position.z;
    // Balls of radius 34 touch at a distance of 68; the bound of 66 leaves a little slack but
    // still catches a real overlap.
    EXPECT_GE(dx * dx + dz * dz, 66.0f * 66.0f) << "ball " << n;
  }
}

TEST_F(PyramidReferee, RussianShotWithoutACalledPotPassesTheTurn) {
  struct Case {
    const char* name;
    int ball;
    int pocket;
  };
  // A nominated ball still on the table never counts, even with no pocket called.
  for (const Case& c : {Case{"no pocket called", 6, -1}, Case{"nothing called", -1, -1}, Case{"missed", 6, 3}}) {
    SCOPED_TRACE(c.name);
    Start("rupyramid");
    Call(c.ball, c.pocket);
    // The 9 is touched first even where the 6 is nominated. That is no foul: the turn passes and
    // the score stays 0.
    Hit(0, 9);
    Judge();
    EXPECT_EQ(shot_.recalcMessage, rules::MES_TURN_PASSES);
    EXPECT_EQ(shot_.match.Shooter, shot_.match.IdB);
    EXPECT_EQ(shot_.match.Score[0], 0);
  }
}

TEST_F(PyramidReferee, RussianFoulsCostFiveAndGiveFive) {
  struct Case {
    const char* name;
    bool hit;
    int first;
    bool cuePotted;
    bool cueOff;
    int zone;
    int message;
    bool cueInHand;
  };
  // Each foul moves 5 points across, from 20:30 to 15:35. A miss that also loses the cue ball is
  // charged once, not twice.
  const Case cases[] = {
      {"miss", false, 0, false, false, 0, rules::MES_NO_CONTACT, false},
      {"cue ball off", true, 4, false, true, 0, rules::MES_BALL_OFF_TABLE, true},
      {"cue ball potted", true, 4, true, false, 0, rules::MES_CUE_BALL_POCKETED, true},
      {"miss and in-off: the last foul names it", false, 0, true, false, 0, rules::MES_CUE_BALL_POCKETED, true},
      {"house ball first from the near house", true, 10, false, false, 1, rules::MES_HOUSE_BALL_HIT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("rupyramid");
    Place(10, 200.0f, -900.0f);  // in the house
    // With zone 1 the cue ball is played from the near house, and ball 10 at z = -900 may not be
    // the first contact. The zone lasts for one shot: it is 0 afterwards unless the cue ball comes
    // in hand.
    shot_.match.InHandZone = c.zone;
    shot_.match.Score[0] = 20;
    shot_.match.Score[1] = 30;
    Call(4, 2);
    if (c.hit) Hit(0, c.first);
    if (c.cuePotted) Sink(0);
    if (c.cueOff) LeaveTable(shot_.after[0]);
    Judge();
    EXPECT_EQ(shot_.recalcMessage, c.message);
    EXPECT_EQ(shot_.match.Score[0], 15);
    EXPECT_EQ(shot_.match.Score[1], 35);
    EXPECT_EQ(shot_.match.Shooter, shot_.match.IdB);
    EXPECT_EQ(shot_.inHandMode, c.cueInHand ? 1 : 0);
    EXPECT_EQ(shot_.match.InHandZone, c.cueInHand ? 1 : 0);
    if (c.cueInHand) {
      EXPECT_EQ(shot_.after[0].InPlay, 1);
      EXPECT_EQ(shot_.after[0].Pocket, -1);
      EXPECT_EQ(shot_.after[0].LeftTable, 0);
      EXPECT_FLOAT_EQ(shot_.after[0].Position.z, kNearHouseZ);
    }
  }
}

TEST_F(PyramidReferee, RussianHouseBallIsFairWhenNotPlayedFromTheHouse) {
  Start("rupyramid");
  Place(10, 200.0f, -900.0f);
  // Ball 10 lies where it does in the foul case above, but zone 0 means the shot was not played
  // from the house, so hitting it first is allowed.
  shot_.match.InHandZone = 0;
  Call(10, 5);
  Hit(0, 10);
  Sink(10, 5);
  Judge();
  EXPECT_EQ(shot_.recalcMessage, 0);
  EXPECT_EQ(shot_.match.Score[0], 10);
}

TEST_F(PyramidReferee, RussianCalledPotWithAFoulComesBack) {
  Start("rupyramid");
  Call(8, 2);
  Hit(0, 8);
  Sink(8, 2);
  // Losing the cue ball cancels the called pot: no 8 points, just the penalty, so 0:0 becomes
  // -5:5. Scores may go below zero.
  Sink(0, 1);
  Judge();
  EXPECT_EQ(shot_.recalcMessage, rules::MES_CUE_BALL_POCKETED);
  EXPECT_EQ(shot_.after[8].InPlay, 1);
  EXPECT_EQ(shot_.match.Score[0], -5);
  EXPECT_EQ(shot_.match.Score[1], 5);
}

TEST_F(PyramidReferee, RussianCueBallGoesToTheFarHouseWhenNothingIsBeyondTheFootString) {
  Start("rupyramid");
  // Every object ball is now at z = -1000, which leaves the foot end empty. The cue ball then goes
  // to zone 2, at z = 675 instead of -675.
  ClearFootEnd();
  Hit(0, 3);
  Sink(0);
  Judge();
  EXPECT_EQ(shot_.match.InHandZone, 2);
  EXPECT_EQ(shot_.inHandMode, 1);
  EXPECT_FLOAT_EQ(shot_.after[0].Position.x, 0.0f);
  EXPECT_FLOAT_EQ(shot_.after[0].Position.y, 0.0f);
  EXPECT_FLOAT_EQ(shot_.after[0].Position.z, kFarHouseZ);
}

TEST_F(PyramidReferee, RussianObjectBallOffTheTableComesBackWithoutFoul) {
  Start("rupyramid");
  Call(2, 0);
  Hit(0, 2);
  // Ball 7 just returns to the table. The turn passes because the called 2 stayed up, and neither
  // score moves.
  LeaveTable(shot_.after[7]);
  Judge();
  EXPECT_EQ(shot_.recalcMessage, rules::MES_TURN_PASSES);
  EXPECT_EQ(shot_.match.Score[0], 0);
  EXPECT_EQ(shot_.match.Score[1], 0);
  EXPECT_EQ(shot_.after[7].InPlay, 1);
  EXPECT_EQ(shot_.after[7].LeftTable, 0);
  EXPECT_FLOAT_EQ(shot_.after[7].Position.y, 34.0f);
}

TEST_F(PyramidReferee, RussianLastBallEarnsTheClearanceBonus) {
  Start("rupyramid");
  for (int n = 2; n <= 15; ++n) Gone(n);
  shot_.match.Score[0] = 30;
  Call(1, 3);
  Hit(0, 1);
  Sink(1, 3);
  Judge();
  // Ball 1 gives 11, and being the last ball down gives 10 more.
  EXPECT_EQ(shot_.match.Score[0], 30 + 11 + 10);
}

TEST_F(PyramidReferee, RussianFrameAndMatchEnd) {
  struct Case {
    const char* name;
    int scoreA, scoreB, framesB;
    int result, message;
    int framesA, framesBAfter;
  };
  // Balls 2 to 15 are worth 119, ball 1 adds 11 and the clearance 10, which makes 140 in all. 70
  // is exactly half, so 71 is the first winning score. Result 0 means play on, 1 frame won, 2
  // match won; B's third frame decides a match made with NewMatch(3).
  const Case cases[] = {
      {"70 is not enough", 70, 60, 0, 0, 0, 0, 0},
      {"71 wins the frame", 71, 60, 0, 1, rules::MES_FRAME_WON, 1, 0},
      {"player B at 71", 40, 71, 0, 1, rules::MES_FRAME_WON, 0, 1},
      {"player B's last frame", 40, 75, 2, 2, rules::MES_MATCH_WON, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("rupyramid");
    shot_.match.Score[0] = c.scoreA;
    shot_.match.Score[1] = c.scoreB;
    shot_.match.Frames[1] = c.framesB;
    // Asked directly, without Judge, so no shot changes the scores first.
    const int result = module().Game_IsEnd(&shot_.match, shot_.after);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(shot_.match.Message, c.message);
    EXPECT_EQ(shot_.match.Frames[0], c.framesA);
    EXPECT_EQ(shot_.match.Frames[1], c.framesBAfter);
  }
}

TEST_F(PyramidReferee, RussianFoulAtSixtyEightToSeventyLosesTheFrame) {
  Start("rupyramid");
  shot_.match.Score[0] = 68;
  shot_.match.Score[1] = 70;
  Judge();  // the cue ball touched nothing
  // The penalty is booked before the frame check, so A's own foul carries B from 70 past 71.
  EXPECT_EQ(shot_.match.Score[0], 63);
  EXPECT_EQ(shot_.match.Score[1], 75);
  EXPECT_EQ(shot_.frameEnd, 1);
  EXPECT_EQ(shot_.match.Frames[1], 1);
}

// One step of a linear congruential generator. It relies on unsigned arithmetic wrapping at 32
// bits; signed overflow would be undefined.
uint32_t NextState(uint32_t x) { return x * 214013u + 2531011u; }

TEST_F(PyramidReferee, RussianSeventyAllRespotsBallOneForADecider) {
  Start("rupyramid");
  // With all object balls down, the 5-point foul turns 75:65 into 70:70 and leaves nothing to pot
  // that could settle the frame.
  for (int n = 1; n <= 15; ++n) Gone(n);
  shot_.match.Score[0] = 75;
  shot_.match.Score[1] = 65;
  Place(0, 120.0f, 377.6f);
  Judge();  // player A misses: 70 all
  EXPECT_EQ(shot_.recalcMessage, rules::MES_RESPOTTED_DECIDER);
  EXPECT_EQ(shot_.frameEnd, 0);
  EXPECT_EQ(shot_.after[1].InPlay, 1);
  EXPECT_EQ(shot_.after[1].Pocket, -1);
  EXPECT_FLOAT_EQ(shot_.after[1].Position.x, 0.0f);
  EXPECT_FLOAT_EQ(shot_.after[1].Position.y, 34.0f);
  EXPECT_FLOAT_EQ(shot_.after[1].Position.z, kFootString);
  EXPECT_FLOAT_EQ(shot_.after[0].Position.z, kNearHouseZ);
  EXPECT_EQ(shot_.inHandMode, 1);
  EXPECT_EQ(shot_.match.InHandZone, 1);
  // The generator is seeded with the cue ball's whole-millimetre z.
  const int draw = static_cast<int>((NextState(377u) >> 16) & 0x7FFFu);
  EXPECT_EQ(shot_.match.Shooter, draw <= 16383 ? shot_.match.IdA : shot_.match.IdB);
}

TEST_F(PyramidReferee, RussianNominations) {
  Start("rupyramid");
  MatchState& m = shot_.match;
  auto ask = [&](int query) {
    return module().Game_IsChooseSharLusa(query, shot_.after, &table_, &m, &shot_.shotCount, shot_.after);
  };
  EXPECT_TRUE(ask(0));
  EXPECT_TRUE(ask(1));
  m.BallOn[0] = -1;
  // Query 2 needs a nominated ball: refused while BallOn is -1, granted once it holds 5. Queries 0
  // and 1 are granted without one.
  EXPECT_FALSE(ask(2));
  m.BallOn[0] = 5;
  EXPECT_TRUE(ask(2));
}

// ---- Moscow pyramid --------------------------------------------------------

TEST_F(PyramidReferee, MoscowEveryPotScoresOne) {
  Start("moscowpyramid");
  Hit(0, 4);
  Hit(4, 9);
  Sink(4);
  Sink(9, 3);
  // A wrong index on purpose of the check below: this game is played with ball 0, and judging has
  // to set the index back to it.
  shot_.cueBallIndex = 3;
  Judge();
  EXPECT_EQ(shot_.recalcMessage, 0);
  EXPECT_EQ(shot_.match.Score[0], 2);
  EXPECT_EQ(shot_.match.Shooter, shot_.match.IdA);
  EXPECT_EQ(shot_.shotCount, 3) << "counted twice per shot";
  EXPECT_EQ(shot_.cueBallIndex, 0);
}

TEST_F(PyramidReferee, MoscowNoPotPassesTheTurn) {
  Start("moscowpyramid");
  Hit(0, 4);
  Judge();
  EXPECT_EQ(shot_.recalcMessage, rules::MES_TURN_PASSES);
  EXPECT_EQ(shot_.match.Shooter, shot_.match.IdB);
  EXPECT_EQ(shot_.match.Score[0], 0);
}

TEST_F(PyramidReferee, MoscowPottedCueBallScoresAndSinksTheLowestBall) {
  Start("moscowpyramid");
  // With ball 1 already down, ball 2 is the lowest on the table and so the one that gets sunk.
  Gone(1);
  Hit(0, 6);
  Sink(0, 4);
  Judge();
  EXPECT_EQ(shot_.recalcMessage, 0);
  // The point is for the cue ball; ball 2 going down with it adds none.
  EXPECT_EQ(shot_.match.Score[0], 1);
  EXPECT_EQ(shot_.match.Shooter, shot_.match.IdA);
  const RuleBallRecord& sunk = shot_.after[2];
  EXPECT_EQ(sunk.InPlay, 0);
  EXPECT_EQ(sunk.Pocket, 0);
  EXPECT_FLOAT_EQ(sunk.Position.x, table_.PocketX[0]);
  EXPECT_FLOAT_EQ(sunk.Position.y, -40.0f);
  EXPECT_FLOAT_EQ(sunk.Position.z, -table_.PocketZ[0]);
  EXPECT_EQ(shot_.inHandMode, 1);
  EXPECT_EQ(shot_.match.InHandZone, 1);
  EXPECT_EQ(shot_.after[0].Pocket, -1);
  EXPECT_FLOAT_EQ(shot_.after[0].Position.z, kNearHouseZ);
}

TEST_F(PyramidReferee, MoscowFoulsCostAPointAndABall) {
  struct Case {
    const char* name;
    bool contact;
    int first;
    int zone;
    // 0 cannot stand for none, because it is the cue ball's own index.
    int offBall;  // -1 none
    int message;
  };
  const Case cases[] = {
      {"no ball touched another", false, 0, 0, -1, rules::MES_NO_CONTACT},
      {"house ball from the near house", true, 10, 1, -1, rules::MES_HOUSE_BALL_HIT},
      {"object ball off the table", true, 4, 0, 6, rules::MES_BALL_OFF_TABLE},
      {"cue ball off the table", true, 4, 0, 0, rules::MES_BALL_OFF_TABLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("moscowpyramid");
    Place(10, 200.0f, -900.0f);
    shot_.match.InHandZone = c.zone;
    shot_.match.Score[0] = 3;
    if (c.contact) Hit(0, c.first);
    if (c.offBall >= 0) LeaveTable(shot_.after[c.offBall]);
    Judge();
    EXPECT_EQ(shot_.recalcMessage, c.message);
    EXPECT_EQ(shot_.match.Score[0], 2);
    EXPECT_EQ(shot_.match.Fouls[0], 1) << "no ball in a pocket: the ball stays owed";
    EXPECT_EQ(shot_.match.Shooter, shot_.match.IdB);
    EXPECT_EQ(shot_.match.InHandZone, c.offBall == 0 ? 1 : 0);
    if (c.offBall >= 0) {
      EXPECT_EQ(shot_.after[c.offBall].InPlay, 1);
      EXPECT_EQ(shot_.after[c.offBall].LeftTable, 0);
    }
  }
}

TEST_F(PyramidReferee, MoscowFoulPotComesBackToTheFootRow) {
  Start("moscowpyramid");
  ClearFootEnd();
  // Gives the owed ball a pocket to come from. Without it the debt would stay open, as in the test
  // above.
  Gone(12);
  Hit(0, 5);
  Hit(5, 7);
  Sink(7);
  LeaveTable(shot_.after[5]);
  Judge();
  EXPECT_EQ(shot_.recalcMessage, rules::MES_BALL_OFF_TABLE);
  // A pot on a foul does not count, so ball 7 adds nothing and 0 - 1 = -1 remains.
  EXPECT_EQ(shot_.match.Score[0], -1);
  // Ball 5 takes the row's middle, ball 7 the next place; the debt takes ball 12 from its pocket.
  EXPECT_FLOAT_EQ(shot_.after[5].Position.x, 0.0f);
  EXPECT_FLOAT_EQ(shot_.after[5].Position.y, 35.0f);
  EXPECT_FLOAT_EQ(shot_.after[5].Position.z, kFootRowZ);
  EXPECT_FLOAT_EQ(shot_.after[7].Position.x, 70.0f);
  EXPECT_FLOAT_EQ(shot_.after[7].Position.z, kFootRowZ);
  EXPECT_EQ(shot_.after[12].Pocket, -1);
  // The row fills from the middle outwards, positive side first: 0, 70, -70.
  EXPECT_FLOAT_EQ(shot_.after[12].Position.x, -70.0f);
  EXPECT_EQ(shot_.match.Fouls[0], 0);
}

TEST_F(PyramidReferee, MoscowOwedBallIsPaidWithTheNextBallThatDrops) {
  Start("moscowpyramid");
  ClearFootEnd();
  // A owes one ball and B two, while two balls drop. A keeps both points although both balls go
  // back up: the 11 pays A's debt and the 9 pays one of B's.
  shot_.match.Fouls[0] = 1;
  shot_.match.Fouls[1] = 2;
  Hit(0, 9);
  Sink(9);
  Sink(11, 3);
  Judge();
  EXPECT_EQ(shot_.match.Score[0], 2);
  EXPECT_EQ(shot_.match.Fouls[0], 0) << "player A's debt is paid first";
  EXPECT_EQ(shot_.match.Fouls[1], 1) << "one ball left for player B; the rest waits";
  EXPECT_EQ(shot_.after[11].Pocket, -1) << "highest ball first";
  EXPECT_EQ(shot_.after[9].Pocket, -1);
  EXPECT_FLOAT_EQ(shot_.after[11].Position.x, 0.0f);
  EXPECT_FLOAT_EQ(shot_.after[9].Position.x, 70.0f);
}

TEST_F(PyramidReferee, FullFootRowMovesOnToTheNextRow) {
  Start("moscowpyramid");
  ClearFootEnd();
  // Ten balls cover all seventeen places of the foot row.
  const float xs[] = {35, -35, 175, -175, 315, -315, 455, -455, 560, -560};
  for (int i = 0; i < 10; ++i) Place(i + 2, xs[i], kFootRowZ);
  Hit(0, 1);
  LeaveTable(shot_.after[1]);
  Judge();
  EXPECT_EQ(shot_.after[1].InPlay, 1);
  EXPECT_FLOAT_EQ(shot_.after[1].Position.x, 0.0f);
  // The next row is 70 nearer the middle of the table: 1247 - 70 = 1177.
  EXPECT_FLOAT_EQ(shot_.after[1].Position.z, kHalfLength - 105.0f);
}

TEST_F(PyramidReferee, EightBallsWinAndClearTheFrameCounters) {
  for (const char* key : {"moscowpyramid", "american"}) {
    struct Case {
      int scoreA, scoreB, framesA;
      int result, winner;
    };
    // 7:7 plays on and 8 wins the frame. In the last case A already has two frames, so this third
    // one ends the match with result 2.
    for (const Case& c : {Case{7, 7, 0, 0, -1}, Case{8, 3, 0, 1, 0}, Case{2, 9, 0, 1, 1}, Case{8, 0, 2, 2, 0}}) {
      SCOPED_TRACE(std::string(key) + " " + std::to_string(c.scoreA) + ":" + std::to_string(c.scoreB));
      Start(key);
      shot_.match.Score[0] = c.scoreA;
      shot_.match.Score[1] = c.scoreB;
      shot_.match.Fouls[0] = 1;
      shot_.match.Frames[0] = c.framesA;
      const int result = module().Game_IsEnd(&shot_.match, shot_.after);
      EXPECT_EQ(result, c.result);
      if (c.winner < 0) {
        EXPECT_EQ(shot_.match.Message, 0);
        EXPECT_EQ(shot_.match.Score[0], c.scoreA);
        continue;
      }
      EXPECT_EQ(shot_.match.Message, c.result == 2 ? rules::MES_MATCH_WON : rules::MES_FRAME_WON);
      EXPECT_EQ(shot_.match.Frames[c.winner], (c.winner == 0 ? c.framesA : 0) + 1);
      // A won frame wipes scores and owed balls, so the next one starts level. The 7:7 case has
      // left the loop body by now with its score intact.
      EXPECT_EQ(shot_.match.Score[0], 0);
      EXPECT_EQ(shot_.match.Score[1], 0);
      EXPECT_EQ(shot_.match.Fouls[0], 0);
    }
  }
}

TEST_F(PyramidReferee, PyramidsWithoutNominations) {
  for (const char* key : {"moscowpyramid", "american"}) {
    Start(key);
    for (int query = 0; query <= 2; ++query) {
      EXPECT_FALSE(module().Game_IsChooseSharLusa(query, shot_.after, &table_, &shot_.match, &shot_.shotCount,
                                                  shot_.after))
          << key << " " << query;
    }
  }
}

// ---- American pyramid ------------------------------------------------------

TEST_F(PyramidReferee, AmericanPotWithContactKeepsTheTable) {
  Start("american");
  // Here the index names the struck ball, which need not be ball 0.
  shot_.cueBallIndex = 6;
  // A leftover nomination. The game takes none, yet judging still clears it.
  shot_.match.BallOn[0] = 3;
  Hit(6, 3);
  Sink(3);
  Sink(6, 0);  // the struck ball counts like any other
  Judge();
  EXPECT_EQ(shot_.recalcMessage, 0);
  EXPECT_EQ(shot_.match.Score[0], 2);
  EXPECT_EQ(shot_.match.Shooter, shot_.match.IdA);
  EXPECT_EQ(shot_.cueBallIndex, 6);
  EXPECT_EQ(shot_.shotCount, 2);
  EXPECT_EQ(shot_.match.BallOn[0], -1);
  EXPECT_EQ(shot_.inHandMode, 0) << "no cue ball in hand after the break";
}

TEST_F(PyramidReferee, AmericanPotAndBallOffIsAFoulButKeepsTheTable) {
  Start("american");
  ClearFootEnd();
  Hit(0, 4);
  Hit(4, 8);
  Sink(4);
  LeaveTable(shot_.after[8]);
  Judge();
  EXPECT_EQ(shot_.recalcMessage, rules::MES_BALL_OFF_TABLE);
  // The pot is void, so the score is just the penalty. The debt stays open because ball 4 is back
  // on the table and no pocket holds a ball to pay with. A shoots again since a ball did drop,
  // foul or not.
  EXPECT_EQ(shot_.match.Score[0], -1);
  EXPECT_EQ(shot_.match.Fouls[0], 1);
  EXPECT_EQ(shot_.match.Shooter, shot_.match.IdA);
  for (int ball : {4, 8}) {
    EXPECT_EQ(shot_.after[ball].InPlay, 1) << ball;
    EXPECT_EQ(shot_.after[ball].Pocket, -1) << ball;
    EXPECT_FLOAT_EQ(shot_.after[ball].Position.z, kFootRowZ) << ball;
  }
}

TEST_F(PyramidReferee, AmericanShotWithoutContactIsAFoulAndPassesTheTurn) {
  struct Case {
    const char* name;
    int striker;
    bool strikerPotted;
    int nextIndex;
  };
  // The index moves on when the struck ball dropped, even though that ball comes back up: 5 goes
  // to 6, and 15 wraps round to 0.
  const Case cases[] = {
      {"struck ball stays up", 5, false, 5},
      {"struck ball dropped: the next ball", 5, true, 6},
      {"after the last ball: ball 0", 15, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("american");
    ClearFootEnd();
    shot_.cueBallIndex = c.striker;
    if (c.strikerPotted) Sink(c.striker);
    Judge();
    EXPECT_EQ(shot_.recalcMessage, rules::MES_NO_CONTACT);
    EXPECT_EQ(shot_.match.Score[0], -1);
    EXPECT_EQ(shot_.match.Shooter, shot_.match.IdB);
    EXPECT_EQ(shot_.cueBallIndex, c.nextIndex);
    EXPECT_EQ(shot_.after[c.striker].Pocket, -1) << "a foul's pot comes back";
  }
}

TEST_F(PyramidReferee, AmericanDebtTakesTheCueBallFromThePocket) {
  Start("american");
  ClearFootEnd();
  // Ball 0 can pay a debt like any other ball in this game, so it is put in a pocket before the
  // shot.
  Gone(0, 5);
  shot_.match.Fouls[1] = 2;
  shot_.cueBallIndex = 2;
  // A's shot makes contact and pots nothing, yet B's debt is still settled as far as it can be:
  // one ball is down, so 2 becomes 1.
  Hit(2, 3);
  Judge();
  EXPECT_EQ(shot_.after[0].Pocket, -1);
  EXPECT_EQ(shot_.after[0].InPlay, 1);
  EXPECT_EQ(shot_.match.Fouls[1], 1) << "no further ball down: the rest waits";
}

}  // namespace
}  // namespace rules_test
