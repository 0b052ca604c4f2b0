#include <cstdint>

#include "rules/common/module.h"
#include "rules/common/pyramid_referee.h"
#include "rules/common/referee_kit.h"

namespace rules {

using pyramid::kLastBall;

bool AnswerNomination(int32_t, RuleBallRecord*, const TableGeometry&, MatchState&, int32_t) { return false; }

void RefereeShot(const RuleBallRecord* before, RuleBallRecord* after, const TableGeometry& table,
                 MatchState& match, int32_t& cueBallIndex, int32_t&, int32_t& shotCount) {
  match.Message = MES_NONE;
  const int k = match.ShooterIndex();

  bool foul = false;
  const bool contact = pyramid::AnyBallTouchedAnother(after);
  if (!contact) {
    foul = true;
    match.Message = MES_NO_CONTACT;
  }
  if (pyramid::AnyBallLeftTable(after)) {
    foul = true;
    match.Message = MES_BALL_OFF_TABLE;
  }

  // Counted before a foul's balls come back: a pot with contact keeps the
  // shooter at the table even when another ball flew off.
  const int pots = CountPocketChanges(before, after, 0, kLastBall);
  if (foul) {
    match.Score[k] -= 1;
    match.Fouls[k] += 1;
    for (int n = 0; n <= kLastBall; ++n) {
      if (after[n].LeftTable != 0 || PottedThisShot(before[n], after[n])) pyramid::PutOnFootRow(after, n, table);
    }
  } else {
    match.Score[k] += pots;
  }

  pyramid::PayOwedBalls(after, table, match, 0);

  if (pots == 0 || !contact) {
    if (match.Message == MES_NONE) match.Message = MES_TURN_PASSES;
    match.PassTurn();
  }

  match.BallOn[0] = match.BallOn[1] = -1;
  match.CalledPocket[0] = match.CalledPocket[1] = -1;
  if (pots > 0 && !contact) {
    cueBallIndex += 1;
    // Past the last ball the count starts again at ball 0.
    if (cueBallIndex > kLastBall || cueBallIndex < 0) cueBallIndex = 0;
  }
  shotCount += 1;
}

int JudgeFrameEnd(MatchState& match, RuleBallRecord*) { return pyramid::JudgeEightPointFrame(match); }

}  // namespace rules
