/*
 * Judges a shot by comparing the records before and after it, then leaves the table ready for the
 * next one. Fouls are settled first, because they decide which potted balls come back and whether
 * any points count. Respots, the cue ball and the score follow, and a new rack comes after them
 * when at most one object ball is in play. JudgeFrameEnd then only has to compare scores with the
 * target.
 */
#include "rules/common/module.h"
#include "rules/common/rack.h"
#include "rules/common/referee_fouls.h"
#include "rules/common/referee_kit.h"

namespace rules {

namespace {

constexpr int kLastObject = 15;
constexpr float kRadius = 29.0f;
// The square of 58, two radii of 29, so distances can be compared without a square root. Balls
// exactly 58 apart do not count as near.
constexpr float kContactSq = 3364.0f;
constexpr int32_t kThirdFoulPenalty = 15;

void PutInHandBehindHeadString(RuleBallRecord& cue, const TableGeometry& table, MatchState& match,
                               int32_t& inHandMode) {
  PutBack(cue, 0.0f, 0.0f, -table.HalfLength / 2.0f - kRadius);
  inHandMode = 1;
  match.InHandZone = 1;
}

// Pass 0 as self for the cue ball: the loop starts at 1, so it is then tested against all fifteen
// object balls.
bool NearAnyObjectBall(const RuleBallRecord* balls, int self, Vec3 p) {
  for (int n = 1; n <= kLastObject; ++n) {
    if (n == self) continue;
    const float dx = balls[n].Position.x - p.x;
    const float dz = balls[n].Position.z - p.z;
    if (dx * dx + dz * dz < kContactSq) return true;
  }
  return false;
}

// At most one ball left: the other fourteen are racked with the apex empty;
// the ball left keeps its place and ball 4 fills the place it had in the rack.
void Rerack(RuleBallRecord* balls, const TableGeometry& table, MatchState& match, int32_t& inHandMode) {
  // Stays -1 when no object ball is in play; the caller makes sure there is at most one.
  int remaining = -1;
  for (int n = 1; n <= kLastObject; ++n) {
    if (balls[n].InPlay != 0) remaining = n;
  }
  const Vec3 keep = remaining > 0 ? balls[remaining].Position : Vec3{0, 0, 0};
  const Vec3 cue = balls[0].Position;

  RackRow rows[] = {{1, {4}}, {2, {3, 6}}, {3, {7, 15, 8}}, {4, {9, 14, 13, 10}}, {5, {1, 2, 12, 11, 5}}};
  if (remaining > 0) {
    for (RackRow& row : rows) {
      for (int i = 0; i < row.Count; ++i) {
        // If ball 9 is left, its place in the fourth row goes to ball 4, and emptying the first
        // row keeps ball 4 from being racked twice. If ball 4 itself is left, only the emptied row
        // matters.
        if (row.Balls[i] == remaining) row.Balls[i] = 4;
      }
    }
    rows[0].Count = 0;
  }
  const float foot = table.HalfLength / 2.0f;
  RackTriangle(balls, rows, 5, 60.0f, 30.0f, foot, kRadius);
  if (remaining > 0) balls[remaining].Position = keep;
  balls[0].Position = cue;
  // Must follow the two restores above, as it passes on each ball's current x and z.
  for (int n = 0; n <= kLastObject; ++n) RackBall(balls[n], balls[n].Position.x, kRadius, balls[n].Position.z);

  // The apex was left empty, so a ball lying too close to the new rack can go there. This comes
  // before the cue ball's test, since the move may bring the ball up against it.
  if (remaining > 0 && NearAnyObjectBall(balls, remaining, balls[remaining].Position)) {
    balls[remaining].Position = Vec3{0.0f, kRadius, foot};
  }
  if (NearAnyObjectBall(balls, 0, balls[0].Position)) PutInHandBehindHeadString(balls[0], table, match, inHandMode);
}

}  // namespace

// A ball and a pocket are nominated before every shot; any ball will do.
bool AnswerNomination(int32_t, RuleBallRecord*, const TableGeometry&, MatchState&, int32_t) { return true; }

void RefereeShot(const RuleBallRecord* before, RuleBallRecord* after, const TableGeometry& table,
                 MatchState& match, int32_t&, int32_t& inHandMode, int32_t& shotCount) {
  match.Message = MES_NONE;
  const int k = match.ShooterIndex();
  const RuleBallRecord& cue = after[0];
  // shotCount is raised only at the end of this function, so 0 still means the opening shot.
  const bool isBreak = shotCount == 0;

  bool foul = false;
  auto fault = [&](int32_t message) {
    foul = true;
    match.Message = message;
  };
  if (const int32_t message = PoolStrokeFoul(before, after, kLastObject); message != MES_NONE) fault(message);

  const bool calledPot = CalledPotMade(after, match, k, kLastObject);

  // A called pot makes the break legal by itself. Otherwise the cue ball and at least two object
  // balls must reach a cushion.
  if (isBreak && !calledPot) {
    int driven = 0;
    for (int n = 1; n <= kLastObject; ++n) {
      if (before[n].InPlay != 0 && after[n].CushionCount > 0) ++driven;
    }
    if (cue.CushionCount <= 0 || driven < 2) fault(MES_ILLEGAL_BREAK);
  }

  // Counted before the respots, which give the pockets back.
  int potted = 0;
  for (int n = 1; n <= kLastObject; ++n) {
    if (PottedThisShot(before[n], after[n])) ++potted;
  }
  for (int n = 1; n <= kLastObject; ++n) {
    // After a fair called pot the other balls that dropped stay down too and score one point each:
    // three down, three points.
    const bool lostPot = PottedThisShot(before[n], after[n]) && (foul || !calledPot);
    if (after[n].LeftTable != 0 || lostPot) {
      // Looked up afresh for each ball, so the search takes in those already put back.
      const SpotXZ spot = TwoWayRespot(table, after, 0, kLastObject, kRadius);
      PutBack(after[n], spot.x, kRadius, spot.z);
    }
  }

  match.InHandZone = 0;
  if (cue.LeftTable != 0 || cue.Pocket != kNoPocket) PutInHandBehindHeadString(after[0], table, match, inHandMode);

  if (foul) {
    match.Score[k] -= isBreak ? 2 : 1;
    match.Fouls[k] += 1;
    // Only fouls in a row count, as a fair shot clears the counter. The third costs 1 + 15 = 16
    // points, or 17 if made on the break.
    if (match.Fouls[k] >= 3) {
      match.Score[k] -= kThirdFoulPenalty;
      match.Fouls[k] = 0;
    }
  } else {
    match.Fouls[k] = 0;
    if (calledPot) match.Score[k] += potted;
  }

  int onTable = 0;
  for (int n = 1; n <= kLastObject; ++n) {
    if (after[n].InPlay != 0) ++onTable;
  }
  if (match.Score[0] != match.TargetScore && onTable <= 1) Rerack(after, table, match, inHandMode);

  if (foul || !calledPot) {
    if (match.Message == MES_NONE) match.Message = MES_TURN_PASSES;
    match.PassTurn();
  }

  shotCount += 1;
  match.BallOn[0] = match.BallOn[1] = -1;
  match.CalledPocket[0] = match.CalledPocket[1] = -1;
}

// One shot can score several points and jump past the target, hence the test for at least that
// score.
int JudgeFrameEnd(MatchState& match, RuleBallRecord*) {
  match.Message = MES_NONE;
  if (match.Score[0] >= match.TargetScore) return AwardFrame(match, 0);
  if (match.Score[1] >= match.TargetScore) return AwardFrame(match, 1);
  return 0;
}

}  // namespace rules
