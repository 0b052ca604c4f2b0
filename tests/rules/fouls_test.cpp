/*
 * Checks how the shared referee code names a foul and decides whether a called pot was made. Both
 * tests build ball records by hand, with no physics involved, and pass them to the rule functions
 * along with the number of the last ball. Record 0 is the cue ball, and the expected result sits
 * beside each set of inputs.
 */
#include <gtest/gtest.h>

#include "rules/common/referee_fouls.h"

namespace {

using rules::MatchState;
using rules::RuleBallRecord;

// Highest ball number in the rack, inclusive: balls 0 to 15.
constexpr int kLast = 15;

// One stroke and the message expected from each of two functions. They can differ: with no contact
// and no cushion, CueBallFoul reports the missing contact, while PoolStrokeFoul lets the later
// no-rail fault replace it.
struct StrokeCase {
  const char* name;
  bool driven;   // an object ball reached a cushion
  bool touched;  // the cue ball hit a ball
  bool cueOff;
  bool cuePotted;
  int32_t cueFoul;   // CueBallFoul
  int32_t poolFoul;  // PoolStrokeFoul
};

// The last fault that applies names the foul.
constexpr StrokeCase kStrokes[] = {
    {"Clean", true, true, false, false, rules::MES_NONE, rules::MES_NONE},
    {"NoContact", false, false, false, false, rules::MES_NO_CONTACT, rules::MES_NO_RAIL},
    {"ContactWithoutRail", false, true, false, false, rules::MES_NONE, rules::MES_NO_RAIL},
    {"OffTableBeatsNoRail", false, false, true, false, rules::MES_BALL_OFF_TABLE, rules::MES_BALL_OFF_TABLE},
    {"PottedBeatsOffTable", false, false, true, true, rules::MES_CUE_BALL_POCKETED,
     rules::MES_CUE_BALL_POCKETED},
    {"PottedAfterAGoodHit", true, true, false, true, rules::MES_CUE_BALL_POCKETED, rules::MES_CUE_BALL_POCKETED},
};

TEST(RefereeFouls, MessageOfTheLastFault) {
  for (const StrokeCase& c : kStrokes) {
    RuleBallRecord before[rules::kMaxBallRecords] = {};
    RuleBallRecord after[rules::kMaxBallRecords] = {};
    for (int n = 0; n <= kLast; ++n) before[n].InPlay = after[n].InPlay = 1;
    // Ball 4 stands for any object ball; one cushion contact is enough to satisfy the rail rule.
    if (c.driven) after[4].CushionCount = 1;
    if (c.touched) {
      after[0].Hits[0] = 4;
      after[0].HitCount = 1;
    }
    if (c.cueOff) after[0].LeftTable = 1;
    if (c.cuePotted) after[0].Pocket = 2;
    EXPECT_EQ(rules::CueBallFoul(after[0]), c.cueFoul) << c.name;
    EXPECT_EQ(rules::PoolStrokeFoul(before, after, kLast), c.poolFoul) << c.name;
  }
}

TEST(RefereeFouls, CalledPotNeedsAnObjectBallInTheCalledPocket) {
  struct Case {
    int32_t ball, pocket;  // nomination
    int32_t lies;          // the ball's Pocket after the shot
    bool made;
  };
  // In {5, -1, -1} the two pockets are equal, yet nothing was called, so it is no pot. Balls 0, 16
  // and -1 lie outside the object balls 1 to 15. The last row shows that ball 15 and pocket 0 are
  // both valid.
  const Case cases[] = {{5, 3, 3, true},   {5, 3, 2, false},  {5, 3, -1, false}, {5, -1, -1, false},
                        {0, 3, 3, false},  {16, 3, 3, false}, {-1, 3, 3, false}, {15, 0, 0, true}};
  for (const Case& c : cases) {
    RuleBallRecord after[rules::kMaxBallRecords] = {};
    // Every ball gets the same pocket, so the nomination alone decides the result.
    for (RuleBallRecord& b : after) b.Pocket = c.lies;
    MatchState match;
    match.BallOn[1] = c.ball;
    match.CalledPocket[1] = c.pocket;
    EXPECT_EQ(rules::CalledPotMade(after, match, 1, kLast), c.made) << c.ball << " " << c.pocket << " " << c.lies;
    // Player 0 keeps the default nomination, so a function that read the wrong player's entry
    // would fail here.
    EXPECT_FALSE(rules::CalledPotMade(after, match, 0, kLast)) << "player A nominated nothing";
  }
}

}  // namespace
