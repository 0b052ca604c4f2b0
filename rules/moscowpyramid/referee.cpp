/*
 * Scores one point for each ball potted, the cue ball included, and takes one away for a foul.
 * Fouls holds the balls a player owes, not a run of fouls, and PayOwedBalls tries to collect them
 * after every shot. The cue ball is moved last.
 */
#include <cstdint>

#include "rules/common/module.h"
#include "rules/common/pyramid_referee.h"
#include "rules/common/referee_kit.h"

namespace rules {

namespace {

using pyramid::kLastBall;

// A cue ball potted off an object ball scores like an object ball; the
// lowest object ball on the table goes down in its place so the count of
// balls in the pockets still matches the points.
void SinkLowestObjectBall(RuleBallRecord* balls, const TableGeometry& table) {
  // Counting up from 1 makes the first ball in play the lowest. With none left, nothing happens.
  for (int n = 1; n <= kLastBall; ++n) {
    if (balls[n].InPlay == 0) continue;
    balls[n].InPlay = 0;
    balls[n].Pocket = 0;
    balls[n].Position = Vec3{table.PocketX[0], -40.0f, -table.PocketZ[0]};
    return;
  }
}

}  // namespace

bool AnswerNomination(int32_t, RuleBallRecord*, const TableGeometry&, MatchState&, int32_t) { return false; }

void RefereeShot(const RuleBallRecord* before, RuleBallRecord* after, const TableGeometry& table,
                 MatchState& match, int32_t& cueBallIndex, int32_t& inHandMode, int32_t& shotCount) {
  match.Message = MES_NONE;
  shotCount += 1;
  const int k = match.ShooterIndex();
  RuleBallRecord& cue = after[0];

  bool foul = false;
  if (!pyramid::AnyBallTouchedAnother(after)) {
    foul = true;
    match.Message = MES_NO_CONTACT;
  }
  // Needs the zone the shot was played from, so it runs before InHandZone is cleared. Later checks
  // replace the message of earlier ones.
  if (pyramid::HitHouseBallFromHand(before, cue, table, match.InHandZone)) {
    foul = true;
    match.Message = MES_HOUSE_BALL_HIT;
  }
  match.InHandZone = 0;
  if (pyramid::AnyBallLeftTable(after)) {
    foul = true;
    match.Message = MES_BALL_OFF_TABLE;
  }

  // Starts at ball 0 to count the cue ball, and runs before any respot can undo a pot.
  const int pots = CountPocketChanges(before, after, 0, kLastBall);
  if (!foul) {
    match.Score[k] += pots;
  } else {
    // At 3 points, a foul that drops two balls leaves 2: neither ball scores, both go back to the
    // foot row, and one more ball is owed.
    match.Score[k] -= 1;
    match.Fouls[k] += 1;
    for (int n = 1; n <= kLastBall; ++n) {
      if (after[n].LeftTable != 0 || PottedThisShot(before[n], after[n])) pyramid::PutOnFootRow(after, n, table);
    }
  }

  pyramid::PayOwedBalls(after, table, match, 1);

  // Comes after the respots because CueBallToHouse chooses the near or far house by the balls
  // beyond the foot string.
  if (cue.LeftTable != 0 || cue.Pocket != kNoPocket) {
    if (cue.Pocket != kNoPocket && !foul) SinkLowestObjectBall(after, table);
    pyramid::CueBallToHouse(after, table, inHandMode, match);
  }

  if (pots == 0 || foul) {
    if (match.Message == MES_NONE) match.Message = MES_TURN_PASSES;
    match.PassTurn();
  }

  shotCount += 1;
  cueBallIndex = 0;
}

int JudgeFrameEnd(MatchState& match, RuleBallRecord*) { return pyramid::JudgeEightPointFrame(match); }

}  // namespace rules
