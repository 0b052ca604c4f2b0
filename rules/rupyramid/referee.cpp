/*
 * Judges a game scored by ball values, where only the nominated ball in the nominated pocket
 * counts. Balls that may not stay down are respotted before scoring, so the score is read from the
 * corrected table. A foul moves points from one player to the other, and a level score at the very
 * end brings ball 1 back for a decider.
 */
#include <cstdint>

#include "rules/common/generator.h"
#include "rules/common/module.h"
#include "rules/common/pyramid_referee.h"
#include "rules/common/referee_fouls.h"
#include "rules/common/referee_kit.h"

namespace rules {

namespace {

using pyramid::kLastBall;
using pyramid::kRadius;

constexpr int kFoulPoints = 5;
constexpr int kClearanceBonus = 10;
// The fifteen balls are worth 11 + 2 + ... + 15 = 130, and the clearance bonus makes 140. So 71 is
// more than half, and 70 each is a tie.
constexpr int kWinningScore = 71;
constexpr int kDeciderScore = 70;

// Ball 1 is worth 11, every other ball its number.
int BallValue(int ball) { return ball == 1 ? 11 : ball; }

// The nominated ball dropped into the nominated pocket on this shot. A ball
// already down or a missing pocket never counts: otherwise a shot that pots
// nothing could keep the shooter at the table.
bool IsCalledPot(const RuleBallRecord* before, const RuleBallRecord* after, const MatchState& match, int k) {
  const int ball = match.BallOn[k];
  const int pocket = match.CalledPocket[k];
  // Has to come before the arrays are indexed, since an empty nomination is -1.
  if (ball < 1 || ball > kLastBall || pocket < 0 || pocket >= kPocketCount) return false;
  return PottedThisShot(before[ball], after[ball]) && after[ball].Pocket == pocket;
}

bool AnyObjectBallInPlay(const RuleBallRecord* balls) {
  for (int n = 1; n <= kLastBall; ++n) {
    if (balls[n].InPlay != 0) return true;
  }
  return false;
}

void Respot(RuleBallRecord* balls, int ball, const TableGeometry& table) {
  const SpotXZ spot = TwoWayRespot(table, balls, 0, kLastBall, kRadius);
  PutBack(balls[ball], spot.x, kRadius, spot.z);
}

}  // namespace

bool AnswerNomination(int32_t query, RuleBallRecord*, const TableGeometry&, MatchState& match, int32_t) {
  switch (query) {
    case 0:
    case 1:
      return true;
    case 2:
      // RefereeShot resets the nomination to -1, so this stays false until the shooter has named a
      // ball.
      return match.BallOn[match.ShooterIndex()] != -1;
    default:
      return false;
  }
}

void RefereeShot(const RuleBallRecord* before, RuleBallRecord* after, const TableGeometry& table,
                 MatchState& match, int32_t&, int32_t& inHandMode, int32_t& shotCount) {
  match.Message = MES_NONE;
  shotCount += 1;
  const int k = match.ShooterIndex();
  const int opponent = 1 - k;

  bool foul = false;
  RuleBallRecord& cue = after[0];
  if (const int32_t message = CueBallFoul(cue); message != MES_NONE) {
    foul = true;
    match.Message = message;
  }
  // Reads the zone before it is cleared below, and its message replaces one from the cue ball
  // check.
  if (pyramid::HitHouseBallFromHand(before, cue, table, match.InHandZone)) {
    foul = true;
    match.Message = MES_HOUSE_BALL_HIT;
  }

  const bool calledPot = IsCalledPot(before, after, match, k);
  const int calledBall = match.BallOn[k];
  for (int n = 1; n <= kLastBall; ++n) {
    // One ball at most may stay down: if ball 1 is called and ball 5 drops as well, ball 5 comes
    // back.
    const bool keepsDown = !foul && calledPot && n == calledBall;
    if (after[n].LeftTable != 0 || (PottedThisShot(before[n], after[n]) && !keepsDown)) Respot(after, n, table);
  }

  match.InHandZone = 0;
  if (cue.LeftTable != 0 || cue.Pocket != kNoPocket) pyramid::CueBallToHouse(after, table, inHandMode, match);

  bool turnPasses = true;
  if (foul) {
    // The sum of both scores stays the same: 40 to 30 becomes 35 to 35.
    match.Score[k] -= kFoulPoints;
    match.Score[opponent] += kFoulPoints;
  } else if (calledPot) {
    // Balls respotted above no longer show a changed pocket, so they earn nothing here.
    for (int n = 1; n <= kLastBall; ++n) {
      if (PocketChanged(before[n], after[n])) match.Score[k] += BallValue(n);
    }
    if (!AnyObjectBallInPlay(after)) match.Score[k] += kClearanceBonus;
    turnPasses = false;
  }
  if (turnPasses) {
    if (match.Message == MES_NONE) match.Message = MES_TURN_PASSES;
    match.PassTurn();
  }

  if (match.Score[0] == kDeciderScore && match.Score[1] == kDeciderScore && after[1].Pocket != kNoPocket) {
    // Uses the cue ball's z before PutBack overwrites it, so the same resting place gives the same
    // draw. The step through int32_t is needed because converting a negative float straight to
    // unsigned is undefined.
    SeedRandom(static_cast<uint32_t>(static_cast<int32_t>(cue.Position.z)));
    PutBack(cue, 0.0f, 0.0f, -table.HalfLength / 2.0f - kRadius);
    PutBack(after[1], 0.0f, kRadius, table.HalfLength / 2.0f);
    inHandMode = 1;
    match.InHandZone = 1;
    // Replaces whatever the turn logic decided. For draws from 0 to 32767 this is an even split,
    // 16384 values each.
    match.Shooter = DrawRandom() <= 16383 ? match.IdA : match.IdB;
    match.Message = MES_RESPOTTED_DECIDER;
  }

  match.BallOn[0] = match.BallOn[1] = -1;
  match.CalledPocket[0] = match.CalledPocket[1] = -1;
}

int JudgeFrameEnd(MatchState& match, RuleBallRecord*) {
  match.Message = MES_NONE;
  // From 70 each, a called pot of ball 1 gives 70 + 11 + 10 = 91, while a foul lifts the other
  // player to 75; either ends the decider.
  if (match.Score[0] >= kWinningScore) return AwardFrame(match, 0);
  if (match.Score[1] >= kWinningScore) return AwardFrame(match, 1);
  return 0;
}

}  // namespace rules
