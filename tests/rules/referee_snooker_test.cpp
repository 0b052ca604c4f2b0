// The snooker referee through the built module: fouls and their penalties,
// scoring, colour respots, nominations and the ends of frame and match.

#include <gtest/gtest.h>

#include <vector>

#include "tests/rules/module_fixture.h"

namespace rules_test {
namespace {

constexpr int kTableType = 6;  // 4.5 x 9 ft snooker table, HalfLength 1280
// This is -580 on the long axis, 700 from the cushion at -1280.
constexpr float kBaulk = 700.0f - 1280.0f;
constexpr float kFoot = 640.0f;
// Halfway between 640 + 287.918 = 927.918 and the foot cushion at 1280, which gives 1103.959.
constexpr float kBlackSpotZ = (kFoot + 287.918f + 1280.0f) / 2.0f;

struct ColourSpotCase {
  int colour;
  float x;
  float z;
};
// Colours are balls 16 to 21 and are worth their number less 14, so 2 to 7. Reds are balls 1 to
// 15.
constexpr ColourSpotCase kSpots[] = {{16, 292.0f, kBaulk}, {17, -292.0f, kBaulk}, {18, 0.0f, kBaulk},
                                     {19, 0.0f, 0.0f},     {20, 0.0f, kFoot},     {21, 0.0f, kBlackSpotZ}};

class SnookerReferee : public ::testing::Test {
 protected:
  // Tests that loop over cases call this again for each one, so it has to rebuild everything,
  // starting from an empty Shot. The shooter is set after racking, so player A is at the table
  // whatever the rack left there.
  void SetUp() override {
    shot_ = Shot{};
    table_ = Table(kTableType);
    shot_.match = NewMatch(3);
    RackShot(module(), table_, shot_);
    shot_.match.Shooter = shot_.match.IdA;
    StartShot(shot_);
  }

  const core::RulePlugin& module() { return Module("snooker"); }

  // Red on: a red is the ball to hit.
  void RedOn() {
    // ColourOn[0] holds the phase for whoever is shooting: later tests read index 0 with player B
    // at the table too. BallOn, by contrast, is indexed by player.
    shot_.match.ColourOn[0] = -1;
    // Ball 1 stands for any red here; tests go on to hit and pot other reds legally.
    shot_.match.BallOn[0] = 1;
  }
  // Colour on with the shooter's nomination.
  void ColourOn(int colour) {
    shot_.match.ColourOn[0] = 1;
    shot_.match.BallOn[0] = colour;
  }
  // A ball down before this shot.
  void Gone(int ball) {
    // Both records must show the ball down. Changing just the after record would make it a pot of
    // the shot being judged, which is what Sink does.
    for (RuleBallRecord* balls : {shot_.before, shot_.after}) {
      Pot(balls[ball], 1);
      balls[ball].Position = {table_.PocketX[1], -40.0f, table_.PocketZ[1]};
    }
  }
  void RemoveAllReds() {
    for (int n = 1; n <= 15; ++n) Gone(n);
  }
  // Dropped into pocket 2 during this shot.
  void Sink(int ball) {
    Pot(shot_.after[ball], 2);
    shot_.after[ball].Position = {table_.PocketX[2], -40.0f, table_.PocketZ[2]};
  }
  void Hit(int first) { AddHit(shot_.after[0], first); }
  void Judge() { rules_test::Judge(module(), table_, shot_); }
  // Writes both records, so the ball counts as having stood there before the shot.
  void Place(int ball, float x, float z) {
    shot_.before[ball].Position = {x, 30.0f, z};
    shot_.after[ball].Position = {x, 30.0f, z};
  }

  TableGeometry table_;
  Shot shot_;
};

TEST_F(SnookerReferee, LegalRedScoresOnePutsAColourOnAndKeepsTheTable) {
  RedOn();
  Hit(7);
  Sink(7);
  Judge();
  EXPECT_EQ(shot_.recalcMessage, 0);
  EXPECT_EQ(shot_.match.Score[0], 1);
  EXPECT_EQ(shot_.match.Shooter, shot_.match.IdA);
  EXPECT_EQ(shot_.match.ColourOn[0], 1);
  // A colour is on but none is nominated yet, hence -1.
  EXPECT_EQ(shot_.match.BallOn[0], -1);
  EXPECT_EQ(shot_.after[7].InPlay, 0) << "reds stay down";
  EXPECT_EQ(shot_.shotCount, 2);
  EXPECT_EQ(shot_.frameEnd, 0);
}

TEST_F(SnookerReferee, NoPotPassesTheTurnAndPutsARedOn) {
  ColourOn(20);
  Hit(20);
  Judge();
  EXPECT_EQ(shot_.recalcMessage, rules::MES_TURN_PASSES);
  EXPECT_EQ(shot_.match.Shooter, shot_.match.IdB);
  // The phase goes back to reds when the turn passes, although the shooter was on a colour.
  EXPECT_EQ(shot_.match.ColourOn[0], -1);
  EXPECT_EQ(shot_.match.Score[0], 0);
  EXPECT_EQ(shot_.match.Score[1], 0);
}

TEST_F(SnookerReferee, NominatedColourScoresItsValueAndReturnsToItsSpot) {
  for (const ColourSpotCase& c : kSpots) {
    SCOPED_TRACE(c.colour);
    // Racks afresh, because the previous pass left a score and a changed phase behind.
    SetUp();
    ColourOn(c.colour);
    Hit(c.colour);
    Sink(c.colour);
    Judge();
    EXPECT_EQ(shot_.recalcMessage, 0);
    // Yellow gives 16 - 14 = 2 and black 21 - 14 = 7.
    EXPECT_EQ(shot_.match.Score[0], c.colour - 14);
    EXPECT_EQ(shot_.match.Shooter, shot_.match.IdA);
    EXPECT_EQ(shot_.match.ColourOn[0], -1) << "a red is on again";
    const RuleBallRecord& ball = shot_.after[c.colour];
    EXPECT_EQ(ball.InPlay, 1);
    EXPECT_EQ(ball.Pocket, -1);
    EXPECT_FLOAT_EQ(ball.Position.x, c.x);
    EXPECT_FLOAT_EQ(ball.Position.y, 29.0f);
    EXPECT_FLOAT_EQ(ball.Position.z, c.z);
  }
}

// One foul shot: what the cue ball did and which balls dropped.
struct FoulCase {
  const char* name;
  int colourOn;  // 0 a red is on, else the nominated colour
  int firstHit;  // -1 the cue ball touched nothing
  // Potted balls other than the cue ball, which has its own flag below.
  std::vector<int> potted;
  bool cuePotted;
  bool cueOff;
  int message;
  int penalty;
};

// The penalty is the highest of 4, the value of the ball on and the value of the offending balls.
// Blue first with black on costs 7 for the ball on; black first with yellow on costs 7 for the
// ball hit. In the precedence rows the first ball's own value is what counts: yellow's 2 does not
// take the message from an in-off at 4, while brown's 4 ties with a potted green charged at 4 and
// does.
const FoulCase kFouls[] = {
    {"miss with a red on", 0, -1, {}, false, false, rules::MES_NO_CONTACT, 4},
    {"miss with yellow on is still four", 16, -1, {}, false, false, rules::MES_NO_CONTACT, 4},
    {"miss with black on", 21, -1, {}, false, false, rules::MES_NO_CONTACT, 7},
    {"miss with blue on", 19, -1, {}, false, false, rules::MES_NO_CONTACT, 5},
    {"cue ball off the table", 0, 3, {}, false, true, rules::MES_BALL_OFF_TABLE, 4},
    {"in-off after a red", 0, 3, {3}, true, false, rules::MES_CUE_BALL_POCKETED, 4},
    {"black potted off a red", 0, 3, {21}, false, false, rules::MES_WRONG_BALL_POTTED, 7},
    {"red and pink together", 0, 3, {3, 20}, false, false, rules::MES_WRONG_BALL_POTTED, 6},
    {"red potted with a colour on", 18, 18, {5}, false, false, rules::MES_WRONG_BALL_POTTED, 4},
    {"other colour potted", 17, 17, {19}, false, false, rules::MES_WRONG_BALL_POTTED, 5},
    {"colour first with a red on", 0, 19, {}, false, false, rules::MES_WRONG_FIRST_BALL, 5},
    {"yellow first with a red on", 0, 16, {}, false, false, rules::MES_WRONG_FIRST_BALL, 4},
    {"red first with green on", 17, 4, {}, false, false, rules::MES_WRONG_FIRST_BALL, 4},
    {"blue first with black on", 21, 19, {}, false, false, rules::MES_WRONG_FIRST_BALL, 7},
    {"black first with yellow on", 16, 21, {}, false, false, rules::MES_WRONG_FIRST_BALL, 7},
    // Precedence: a later foul only takes the message when it costs at least as much.
    {"in-off beats a cheaper first ball", 0, 16, {}, true, false, rules::MES_CUE_BALL_POCKETED, 4},
    {"dearer first ball beats an in-off", 0, 20, {}, true, false, rules::MES_WRONG_FIRST_BALL, 6},
    {"equal first ball takes the message", 0, 18, {17}, false, false, rules::MES_WRONG_FIRST_BALL, 4},
    {"cheaper first ball keeps the pot's message", 0, 17, {20}, false, false, rules::MES_WRONG_BALL_POTTED, 6},
    {"highest wrong ball sets the value", 0, 3, {16, 19}, false, false, rules::MES_WRONG_BALL_POTTED, 5},
    {"off beats a miss", 0, -1, {}, false, true, rules::MES_BALL_OFF_TABLE, 4},
};

TEST_F(SnookerReferee, FoulsGiveTheOpponentThePenaltyAndTheTable) {
  for (const FoulCase& c : kFouls) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Unequal scores above zero show that the penalty is added to the opponent's score rather than
    // written over it, and that the fouler's is left alone.
    shot_.match.Score[0] = 10;
    shot_.match.Score[1] = 20;
    if (c.colourOn == 0) {
      RedOn();
    } else {
      ColourOn(c.colourOn);
    }
    // With -1 the cue ball's record gets no hit at all, which makes the shot a miss.
    if (c.firstHit >= 0) Hit(c.firstHit);
    for (int b : c.potted) Sink(b);
    if (c.cuePotted) Sink(0);
    if (c.cueOff) LeaveTable(shot_.after[0]);
    Judge();
    EXPECT_EQ(shot_.recalcMessage, c.message);
    EXPECT_EQ(shot_.match.Score[0], 10) << "the fouler scores nothing";
    EXPECT_EQ(shot_.match.Score[1], 20 + c.penalty);
    EXPECT_EQ(shot_.match.Shooter, shot_.match.IdB);
    EXPECT_EQ(shot_.match.ColourOn[0], -1);
    for (int b : c.potted) {
      // Just the colours are checked for coming back; potted reds stay down even after a foul.
      if (b >= 16) {
        EXPECT_EQ(shot_.after[b].InPlay, 1) << "colour " << b << " comes back";
      }
    }
    // The opponent plays from where the cue ball lies unless it was pocketed or left the table.
    const bool inHand = c.cuePotted || c.cueOff;
    EXPECT_EQ(shot_.inHandMode, inHand ? 1 : 0);
    if (inHand) {
      EXPECT_EQ(shot_.after[0].InPlay, 1);
      EXPECT_EQ(shot_.after[0].LeftTable, 0);
      EXPECT_EQ(shot_.after[0].Pocket, -1);
      EXPECT_FLOAT_EQ(shot_.after[0].Position.x, 0.0f);
      // Behind the baulk line: -580 - 87 = -667.
      EXPECT_FLOAT_EQ(shot_.after[0].Position.z, kBaulk - 87.0f);
    }
  }
}

TEST_F(SnookerReferee, SpotsFollowTheTableSize) {
  for (int type : {6, 7, 8}) {
    SCOPED_TRACE(type);
    SetUp();
    // SetUp has just racked on the default table, so racking, shooter and shot start must be
    // repeated for the new size.
    table_ = Table(type);
    RackShot(module(), table_, shot_);
    shot_.match.Shooter = shot_.match.IdA;
    StartShot(shot_);
    const float halfLength = table_.HalfLength;
    ColourOn(21);
    Hit(21);
    Sink(21);
    // Pocketing the cue ball as well makes this a foul, so one shot shows both the black and the
    // cue ball being put back.
    Sink(0);
    Judge();
    EXPECT_FLOAT_EQ(shot_.after[21].Position.z, (halfLength / 2.0f + 287.918f + halfLength) / 2.0f);
    EXPECT_FLOAT_EQ(shot_.after[0].Position.z, 700.0f - halfLength - 87.0f);
    // The cue ball in hand is put at height 0, unlike a respotted colour at 29.
    EXPECT_FLOAT_EQ(shot_.after[0].Position.y, 0.0f);
  }
}

TEST_F(SnookerReferee, CoveredSpotSendsTheColourToTheHighestFreeSpot) {
  // Colours moved off their spots leave those spots free.
  struct Case {
    const char* name;
    // Every other colour except the potted yellow stays on its spot and blocks it. Spots are tried
    // from the black's downwards, so clearing the pink's alone sends the yellow to z = 640.
    std::vector<int> cleared;  // colours moved away from their spots
    float x;
    float z;
  };
  const Case cases[] = {
      {"black spot free", {21}, 0.0f, kBlackSpotZ},
      {"black spot taken, pink spot free", {20}, 0.0f, kFoot},
      {"only the green spot free", {17}, -292.0f, kBaulk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Parked colours go 100 apart and off every spot, so they cover none themselves.
    float parkX = -500.0f;
    for (int colour : c.cleared) {
      Place(colour, parkX, -200.0f);
      parkX += 100.0f;
    }
    // Its centre is 20 from the spot, less than a ball's width of 58, so the yellow cannot return
    // there.
    Place(9, 292.0f, kBaulk + 20.0f);  // a red on the yellow's spot
    ColourOn(16);
    Hit(16);
    Sink(16);
    Judge();
    EXPECT_EQ(shot_.match.Score[0], 2);
    EXPECT_FLOAT_EQ(shot_.after[16].Position.x, c.x);
    EXPECT_FLOAT_EQ(shot_.after[16].Position.z, c.z);
  }
}

TEST_F(SnookerReferee, AllSpotsCoveredMovesTheColourUpTheLongAxis) {
  ColourOn(21);
  Hit(21);
  Sink(21);
  // The other colours hold their spots; a red covers the black's.
  Place(5, 0.0f, kBlackSpotZ + 10.0f);
  Judge();
  EXPECT_EQ(shot_.match.Score[0], 7);
  EXPECT_FLOAT_EQ(shot_.after[21].Position.x, 0.0f);
  // The red is at 1103.959 + 10 = 1113.959. Adding 58 gives 1171.959, and the next whole number is
  // 1172.
  EXPECT_FLOAT_EQ(shot_.after[21].Position.z, 1172.0f) << "first whole millimetre 58 beyond the red";
}

TEST_F(SnookerReferee, BlockedFootEndOfTheAxisSendsTheColourTowardsBaulk) {
  ColourOn(21);
  Hit(21);
  Sink(21);
  // The axis from the black's spot to the foot cushion is full.
  Place(5, 0.0f, 1120.0f);
  Place(6, 0.0f, 1170.0f);
  Place(7, 0.0f, 1220.0f);
  Judge();
  EXPECT_EQ(shot_.after[21].InPlay, 1);
  EXPECT_EQ(shot_.after[21].Pocket, -1);
  EXPECT_FLOAT_EQ(shot_.after[21].Position.x, 0.0f);
  EXPECT_FLOAT_EQ(shot_.after[21].Position.z, 1062.0f);
}

TEST_F(SnookerReferee, ColourOffTheTableComesBackAndAnOffRedStaysOff) {
  RedOn();
  Hit(6);
  Sink(6);
  // Neither ball leaving the table spoils the legal pot of red 6. The blue returns to its spot,
  // while the red is taken out of play for good.
  LeaveTable(shot_.after[19]);
  LeaveTable(shot_.after[8]);
  shot_.after[8].InPlay = 1;  // still falling when the balls stopped
  Judge();
  EXPECT_EQ(shot_.recalcMessage, 0) << "an object ball off the table is no foul";
  EXPECT_EQ(shot_.match.Score[0], 1);
  EXPECT_EQ(shot_.after[19].InPlay, 1);
  EXPECT_EQ(shot_.after[19].LeftTable, 0);
  EXPECT_FLOAT_EQ(shot_.after[19].Position.z, 0.0f);
  // The referee itself has to clear InPlay, which was still 1 when the judging began.
  EXPECT_EQ(shot_.after[8].InPlay, 0);
}

TEST_F(SnookerReferee, ColoursInOrderOnceTheRedsAreGone) {
  RemoveAllReds();
  shot_.match.ColourOn[0] = 1;
  // With the reds gone the colours go in ascending order, so the yellow is on without a
  // nomination.
  shot_.match.BallOn[0] = 16;
  Hit(16);
  Sink(16);
  Judge();
  EXPECT_EQ(shot_.match.Score[0], 2);
  EXPECT_EQ(shot_.after[16].InPlay, 0) << "yellow stays down";
  // The next colour up, 17, becomes the ball on at once, and the phase stays on colours.
  EXPECT_EQ(shot_.match.BallOn[0], 17);
  EXPECT_EQ(shot_.match.ColourOn[0], 1);
  EXPECT_EQ(shot_.match.Shooter, shot_.match.IdA);
}

TEST_F(SnookerReferee, WrongColourWithoutRedsIsAFoulAndComesBack) {
  RemoveAllReds();
  ColourOn(16);
  Hit(16);
  // The first contact was right, so the potted green alone is the foul. Its value of 3 is raised
  // to the minimum of 4.
  Sink(17);
  Judge();
  EXPECT_EQ(shot_.recalcMessage, rules::MES_WRONG_BALL_POTTED);
  EXPECT_EQ(shot_.match.Score[1], 4);
  EXPECT_EQ(shot_.after[17].InPlay, 1);
  EXPECT_EQ(shot_.match.Shooter, shot_.match.IdB);
  EXPECT_EQ(shot_.match.BallOn[1], 16) << "the new shooter is on the yellow";
  // The player leaving the table has the ball on cleared; the entry of the new shooter is the one
  // that counts.
  EXPECT_EQ(shot_.match.BallOn[0], -1);
}

TEST_F(SnookerReferee, LastRedPutsTheYellowOn) {
  for (int n = 1; n <= 14; ++n) Gone(n);
  RedOn();
  Hit(15);
  Sink(15);
  Judge();
  EXPECT_EQ(shot_.match.Score[0], 1);
  EXPECT_EQ(shot_.match.ColourOn[0], 1);
  // No free colour follows the last red: the yellow is put on directly, without asking for a
  // nomination.
  EXPECT_EQ(shot_.match.BallOn[0], 16);
}

TEST_F(SnookerReferee, LastRedOffTheTableStartsTheColours) {
  for (int n = 1; n <= 14; ++n) Gone(n);
  RedOn();
  Hit(15);
  // No pot and no foul, so the turn passes. The red still counts as gone, which starts the colours
  // for player B.
  LeaveTable(shot_.after[15]);
  Judge();
  EXPECT_EQ(shot_.match.Shooter, shot_.match.IdB);
  EXPECT_EQ(shot_.match.BallOn[1], 16);
  EXPECT_EQ(shot_.match.ColourOn[0], 1);
}

TEST_F(SnookerReferee, FinalBlackDecidesTheFrameAndTheMatch) {
  struct Case {
    const char* name;
    int scoreA, scoreB, framesA;
    int result, message, winner;
  };
  // Player A pots the black for 7 in every case. In the second, 20 + 7 = 27 stays below 60, so B
  // wins a frame that A finished. In the third, two frames already won make the result 2.
  const Case cases[] = {
      {"shooter ahead wins the frame", 40, 30, 0, 1, rules::MES_FRAME_WON, 0},
      {"opponent still ahead wins it", 20, 60, 0, 1, rules::MES_FRAME_WON, 1},
      {"last frame wins the match", 40, 30, 2, 2, rules::MES_MATCH_WON, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    RemoveAllReds();
    for (int n = 16; n <= 20; ++n) Gone(n);
    shot_.match.Score[0] = c.scoreA;
    shot_.match.Score[1] = c.scoreB;
    shot_.match.Frames[0] = c.framesA;
    ColourOn(21);
    Hit(21);
    Sink(21);
    Judge();
    EXPECT_EQ(shot_.frameEnd, c.result);
    EXPECT_EQ(shot_.match.Message, c.message);
    EXPECT_EQ(shot_.match.Frames[c.winner], (c.winner == 0 ? c.framesA : 0) + 1);
    // The winner is left as the shooter, even when the opponent made the last pot.
    EXPECT_EQ(shot_.match.Shooter, c.winner == 0 ? shot_.match.IdA : shot_.match.IdB);
  }
}

TEST_F(SnookerReferee, FoulOnTheLastBlackBringsItBack) {
  RemoveAllReds();
  for (int n = 16; n <= 20; ++n) Gone(n);
  ColourOn(21);
  Hit(21);
  Sink(21);
  // The black goes down together with the cue ball, so its 7 points go to the opponent. It has to
  // come back, and the frame stays open despite the 0 to 7 score.
  Sink(0);
  Judge();
  EXPECT_EQ(shot_.recalcMessage, rules::MES_CUE_BALL_POCKETED);
  EXPECT_EQ(shot_.match.Score[1], 7);
  EXPECT_EQ(shot_.after[21].InPlay, 1);
  EXPECT_EQ(shot_.frameEnd, 0);
}

TEST_F(SnookerReferee, LevelScoresAfterTheLastBlackRespotIt) {
  RemoveAllReds();
  for (int n = 16; n <= 20; ++n) Gone(n);
  // The black's 7 brings 43 up to 50, level with the opponent.
  shot_.match.Score[0] = 43;
  shot_.match.Score[1] = 50;
  ColourOn(21);
  Hit(21);
  Sink(21);
  Judge();
  EXPECT_EQ(shot_.recalcMessage, rules::MES_RESPOTTED_DECIDER);
  EXPECT_EQ(shot_.frameEnd, 0);
  EXPECT_EQ(shot_.after[21].InPlay, 1);
  EXPECT_FLOAT_EQ(shot_.after[21].Position.x, 0.0f);
  EXPECT_FLOAT_EQ(shot_.after[21].Position.y, 29.0f);
  EXPECT_FLOAT_EQ(shot_.after[21].Position.z, kBlackSpotZ);
  EXPECT_EQ(shot_.inHandMode, 1);
  EXPECT_FLOAT_EQ(shot_.after[0].Position.z, kBaulk - 87.0f);
  // Either player may be chosen to start the decider, so the test accepts both and looks up the
  // ball on through ShooterIndex.
  EXPECT_TRUE(shot_.match.Shooter == shot_.match.IdA || shot_.match.Shooter == shot_.match.IdB);
  EXPECT_EQ(shot_.match.BallOn[shot_.match.ShooterIndex()], 21);
  EXPECT_EQ(shot_.match.ColourOn[0], 1);
}

TEST_F(SnookerReferee, RedLostOffTheTableEarlierStillAllowsTheRespottedBlack) {
  RemoveAllReds();
  // Overwrites what RemoveAllReds left for ball 12: it is out of play but has no pocket. A count
  // of the reds based on pockets alone would take it for one still on the table.
  for (RuleBallRecord* balls : {shot_.before, shot_.after}) {
    balls[12].Pocket = -1;
    balls[12].InPlay = 0;
    balls[12].LeftTable = 1;
  }
  for (int n = 16; n <= 20; ++n) Gone(n);
  shot_.match.Score[0] = 43;
  shot_.match.Score[1] = 50;
  ColourOn(21);
  Hit(21);
  Sink(21);
  Judge();
  EXPECT_EQ(shot_.recalcMessage, rules::MES_RESPOTTED_DECIDER);
  EXPECT_EQ(shot_.frameEnd, 0);
}

// Every ball in one visit. The last red is followed straight by the yellow,
// so the visit is 15 reds, 14 blacks and the six colours: 140 in 35 shots.
TEST_F(SnookerReferee, ClearanceInOneVisitEndsTheFrame) {
  MatchState& m = shot_.match;
  int shots = 0;
  // The limit of 40 ends the loop if the referee never finishes the frame; a full clearance needs
  // 35.
  while (shot_.frameEnd <= 0 && shots < 40) {
    // Turn start as the session runs it: ask, then nominate the black.
    if (module().Game_IsChooseSharLusa(0, shot_.after, &table_, &m, &shot_.shotCount, shot_.after)) {
      m.BallOn[m.ShooterIndex()] = 21;
    }
    int target = m.BallOn[m.ShooterIndex()];
    // Ball on 1 means any red, so this moves on to the first one still in play.
    if (target == 1) {
      while (shot_.after[target].InPlay == 0) ++target;
    }
    // The table left by one shot is where the next begins. This copy must come before Sink, or the
    // new pot would also show in the before record.
    for (int n = 0; n < kBalls; ++n) shot_.before[n] = shot_.after[n];
    StartShot(shot_);
    Hit(target);
    Sink(target);
    Judge();
    ASSERT_EQ(shot_.match.Shooter, shot_.match.IdA) << "shot " << shots << " on ball " << target;
    ++shots;
  }
  EXPECT_EQ(shots, 35);
  // 15 for the reds, 14 x 7 = 98 for the blacks and 2 + 3 + 4 + 5 + 6 + 7 = 27 for the colours.
  EXPECT_EQ(m.Score[0], 140);
  EXPECT_EQ(shot_.frameEnd, 1);
  EXPECT_EQ(m.Frames[0], 1);
}

TEST_F(SnookerReferee, Nominations) {
  MatchState& m = shot_.match;
  RuleBallRecord* balls = shot_.after;
  // Query 0 asks whether a colour must be nominated and updates the ball on, 1 asks about a
  // pocket, and 2 asks whether the current ball on is a valid nomination.
  auto ask = [&](int query) {
    return module().Game_IsChooseSharLusa(query, balls, &table_, &m, &shot_.shotCount, balls);
  };
  EXPECT_FALSE(ask(1)) << "no pocket is ever nominated";

  RedOn();
  // Cleared first, to show that the query itself writes the 1 expected below.
  m.BallOn[0] = -1;
  EXPECT_FALSE(ask(0));
  EXPECT_EQ(m.BallOn[0], 1);

  m.ColourOn[0] = 1;
  EXPECT_TRUE(ask(0)) << "a colour must be nominated";

  for (int ball : {-1, 1, 15}) {
    m.BallOn[0] = ball;
    EXPECT_FALSE(ask(2)) << ball;
  }
  for (int ball : {16, 21}) {
    m.BallOn[0] = ball;
    EXPECT_TRUE(ask(2)) << ball;
  }

  RemoveAllReds();
  Gone(16);
  // Deliberately out of date: with no reds left the query must switch the phase to colours and
  // pick the lowest one remaining, here 17 because the yellow is down.
  m.ColourOn[0] = -1;
  EXPECT_FALSE(ask(0));
  EXPECT_EQ(m.BallOn[0], 17);
  EXPECT_EQ(m.ColourOn[0], 1);

  // From here the answer has to appear in B's entry, index 1.
  m.Shooter = m.IdB;
  for (int n = 17; n <= 21; ++n) Gone(n);
  EXPECT_FALSE(ask(0));
  EXPECT_EQ(m.BallOn[1], 21) << "the black when no colour is left";
}

}  // namespace
}  // namespace rules_test
