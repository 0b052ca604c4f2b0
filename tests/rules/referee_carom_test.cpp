// The straight and one-cushion carom referees through the built modules:
// points, the break, the cushion rule, balls off the table and the target.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/rules/module_fixture.h"

namespace rules_test {
namespace {

constexpr int kTableType = 4;  // carom 4.5 x 9 ft, HalfLength 1290
// The spots lie half of HalfLength from the centre, 1290 / 2 = 645, with the head end at negative
// z.
constexpr float kHead = -645.0f;
constexpr float kFoot = 645.0f;

// One contact of the striking ball: a ball number, or a cushion.
constexpr int kCushion = -1;

// Each test calls Start, then describes the stroke through Play and Place, then calls Judge and
// reads the outcome from shot_. Start replaces the whole shot, so anything set before it is lost.
class CaromReferee : public ::testing::Test {
 protected:
  void Start(const std::string& key, int target = 10) {
    // Has to be set before RackShot, because module() looks the referee up by this key.
    key_ = key;
    shot_ = Shot{};
    table_ = Table(kTableType);
    shot_.match = NewMatch(3, target);
    RackShot(module(), table_, shot_);
    // Player A shoots unless a test changes it afterwards, whatever racking left in the field.
    shot_.match.Shooter = shot_.match.IdA;
    StartShot(shot_);
  }

  const core::RulePlugin& module() { return Module(key_); }

  // The striking ball's contacts in order.
  void Play(int striker, const std::vector<int>& contacts) {
    shot_.cueBallIndex = striker;
    for (int c : contacts) {
      if (c == kCushion) {
        AddCushion(shot_.after[striker], 1);
      } else {
        AddHit(shot_.after[striker], c);
      }
    }
  }
  // Moves a ball only in the state after the shot, keeping the centre height of 29 that a returned
  // ball is also expected to have.
  void Place(int ball, float x, float z) { shot_.after[ball].Position = {x, 29.0f, z}; }
  void Judge() { rules_test::Judge(module(), table_, shot_); }

  std::string key_;
  TableGeometry table_;
  Shot shot_;
};

// One stroke with the verdict of both referees. A shotCount of 0 makes it the break.
struct PointCase {
  const char* name;
  int striker;
  std::vector<int> contacts;
  int shotCount;
  bool straight;  // point in carom
  bool cushion;   // point in caromcushion
};

// Ball 2 is the red, and balls 0 and 1 belong to the players, so striker 1 has to reach 0 and 2.
// On the break the red must come first, and a cushion in between does not lift that. For the
// cushion referee the cushion must come before the second ball: {2, -1, 1} scores and {2, 1, -1}
// does not.
const PointCase kPoints[] = {
    {"red then the other ball", 0, {2, 1}, 1, true, false},
    {"other ball then red", 0, {1, 2}, 1, true, false},
    {"red only", 0, {2}, 1, false, false},
    {"other ball twice", 0, {1, kCushion, 1}, 1, false, false},
    {"nothing", 0, {}, 1, false, false},
    {"second player's ball", 1, {0, 2}, 1, true, false},
    {"second player hitting his own number", 1, {1, 2}, 1, false, false},
    {"break: red first scores", 0, {2, 1}, 0, true, false},
    {"break: other ball first then red scores nothing", 0, {1, 2}, 0, false, false},
    {"break: other ball, cushion, red is still barred", 0, {1, kCushion, 2}, 0, false, false},
    {"cushion, ball, ball", 0, {kCushion, 2, 1}, 1, true, true},
    {"ball, cushion, ball", 0, {2, kCushion, 1}, 1, true, true},
    {"both balls, then a cushion", 0, {2, 1, kCushion}, 1, true, false},
    {"cushion then only one ball", 0, {kCushion, 2}, 1, false, false},
};

TEST_F(CaromReferee, PointsScoreAndKeepTheShooter) {
  for (const char* key : {"carom", "caromcushion"}) {
    const bool oneCushion = std::string(key) == "caromcushion";
    for (const PointCase& c : kPoints) {
      SCOPED_TRACE(std::string(key) + ": " + c.name);
      // Judge changes the score, shooter and counters, so every case needs a fresh shot. The
      // fields set below must follow this call.
      Start(key);
      Play(c.striker, c.contacts);
      shot_.shotCount = c.shotCount;
      shot_.match.Score[0] = 4;
      Judge();
      const bool point = oneCushion ? c.cushion : c.straight;
      EXPECT_EQ(shot_.shotCount, c.shotCount + 1);
      if (point) {
        EXPECT_EQ(shot_.recalcMessage, 0);
        EXPECT_EQ(shot_.match.Score[0], 5);
        // Start leaves player A as shooter even when ball 1 strikes, so a point must keep both the
        // shooter and the striking ball as they were.
        EXPECT_EQ(shot_.match.Shooter, shot_.match.IdA);
        EXPECT_EQ(shot_.cueBallIndex, c.striker);
      } else {
        EXPECT_EQ(shot_.recalcMessage, rules::MES_TURN_PASSES);
        EXPECT_EQ(shot_.match.Score[0], 4);
        EXPECT_EQ(shot_.match.Shooter, shot_.match.IdB);
        // A miss costs nothing, but the turn passes and the cue ball switches between 0 and 1
        // along with it.
        EXPECT_EQ(shot_.cueBallIndex, c.striker == 0 ? 1 : 0);
      }
    }
  }
}

TEST_F(CaromReferee, CueBallOffTheTableCostsAPointAndComesBackOnASpot) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, float>> others;  // where balls 1 and 2 lie
    float z;
  };
  // The spots are tried in the order head, foot, centre. A ball 110 away leaves a spot free, while
  // one about 36 away (30 across, 20 along) or 40 away blocks it.
  const Case cases[] = {
      {"head spot free", {{-110.0f, kHead}, {0.0f, kFoot}}, kHead},
      {"head spot taken", {{30.0f, kHead + 20.0f}, {300.0f, 0.0f}}, kFoot},
      {"head and foot taken", {{30.0f, kHead + 20.0f}, {-40.0f, kFoot}}, 0.0f},
  };
  for (const char* key : {"carom", "caromcushion"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(key) + ": " + c.name);
      Start(key);
      shot_.match.Score[0] = 6;
      Place(1, c.others[0].first, c.others[0].second);
      Place(2, c.others[1].first, c.others[1].second);
      // The foul outranks the point: the score goes from 6 to 5, not to 7.
      Play(0, {kCushion, 2, 1});  // would be a point
      LeaveTable(shot_.after[0]);
      Judge();
      EXPECT_EQ(shot_.recalcMessage, rules::MES_BALL_OFF_TABLE);
      EXPECT_EQ(shot_.match.Score[0], 5);
      EXPECT_EQ(shot_.match.Shooter, shot_.match.IdB);
      EXPECT_EQ(shot_.cueBallIndex, 1);
      const RuleBallRecord& cue = shot_.after[0];
      EXPECT_EQ(cue.InPlay, 1);
      EXPECT_EQ(cue.LeftTable, 0);
      EXPECT_EQ(cue.Pocket, -1);
      EXPECT_FLOAT_EQ(cue.Position.x, 0.0f);
      EXPECT_FLOAT_EQ(cue.Position.y, 29.0f);
      EXPECT_FLOAT_EQ(cue.Position.z, c.z);
    }
  }
}

TEST_F(CaromReferee, OtherBallsOffTheTableComeBackWithoutAFoul) {
  Start("carom");
  Play(0, {2, 1});
  LeaveTable(shot_.after[1]);
  LeaveTable(shot_.after[2]);
  // About 32 from the spot, close enough to block it for the red.
  Place(0, 10.0f, kFoot - 30.0f);  // the striker stopped on the foot spot
  Judge();
  EXPECT_EQ(shot_.recalcMessage, 0);
  EXPECT_EQ(shot_.match.Score[0], 1);
  const RuleBallRecord& other = shot_.after[1];
  EXPECT_EQ(other.InPlay, 1);
  EXPECT_EQ(other.LeftTable, 0);
  // Ball 1 takes the head spot first, which then counts as occupied when the red is placed.
  EXPECT_FLOAT_EQ(other.Position.z, kHead);
  const RuleBallRecord& red = shot_.after[2];
  EXPECT_EQ(red.InPlay, 1);
  EXPECT_EQ(red.LeftTable, 0);
  EXPECT_FLOAT_EQ(red.Position.z, 0.0f) << "foot spot taken, head spot taken by the other ball";
}

TEST_F(CaromReferee, TargetScoreEndsTheFrame) {
  struct Case {
    const char* name;
    int scoreA, scoreB, framesA;
    bool foul;
    int result;
  };
  // The match runs to three frames, so a win on top of two gives result 2 instead of 1. The foul
  // case takes 9 down to 8 and leaves the frame open.
  const Case cases[] = {
      {"point reaching the target", 9, 3, 0, false, 1},
      {"point reaching the target in the last frame", 9, 3, 2, false, 2},
      {"foul one short of the target", 9, 3, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("carom", 10);
    shot_.match.Score[0] = c.scoreA;
    shot_.match.Score[1] = c.scoreB;
    shot_.match.Frames[0] = c.framesA;
    Play(0, {2, 1});
    // The contacts still describe a point, so this shows that the foul stops the target from being
    // reached.
    if (c.foul) LeaveTable(shot_.after[0]);
    Judge();
    EXPECT_EQ(shot_.frameEnd, c.result);
    if (c.result == 0) {
      EXPECT_EQ(shot_.match.Message, 0);
      EXPECT_EQ(shot_.match.Score[0], 8);
      continue;
    }
    EXPECT_EQ(shot_.match.Message, c.result == 2 ? rules::MES_MATCH_WON : rules::MES_FRAME_WON);
    EXPECT_EQ(shot_.match.Frames[0], c.framesA + 1);
    EXPECT_EQ(shot_.match.Shooter, shot_.match.IdA) << "the winner breaks the next frame";
  }
}

TEST_F(CaromReferee, PlayerBReachingTheTargetWins) {
  Start("caromcushion", 5);
  // The shooter's id, not the cue ball, decides whose score grows, so it has to be set along with
  // Score[1].
  shot_.match.Shooter = shot_.match.IdB;
  shot_.match.Score[1] = 4;
  Play(1, {kCushion, 0, 2});
  Judge();
  EXPECT_EQ(shot_.frameEnd, 1);
  EXPECT_EQ(shot_.match.Frames[1], 1);
}

TEST_F(CaromReferee, StrayCueBallIndexPlaysBallZero) {
  Start("carom");
  Play(0, {2, 1});
  // Set after Play, which writes the same field. An index outside the three balls falls back to
  // ball 0, whose contacts then earn the point.
  shot_.cueBallIndex = 7;
  Judge();
  EXPECT_EQ(shot_.match.Score[0], 1);
}

TEST_F(CaromReferee, NoNominations) {
  for (const char* key : {"carom", "caromcushion"}) {
    Start(key);
    // The carom referees answer no to all three query numbers, so no ball or pocket is asked for.
    for (int query = 0; query <= 2; ++query) {
      EXPECT_FALSE(module().Game_IsChooseSharLusa(query, shot_.after, &table_, &shot_.match, &shot_.shotCount,
                                                  shot_.after))
          << key << " " << query;
    }
  }
}

}  // namespace
}  // namespace rules_test
