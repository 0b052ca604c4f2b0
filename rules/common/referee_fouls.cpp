/*
 * Turns the shot's ball records into a foul message or a called-pot answer, changing none of them.
 */
#include "rules/common/referee_fouls.h"

#include "rules/common/referee_kit.h"

namespace rules {

int32_t CueBallFoul(const RuleBallRecord& cue) {
  int32_t message = MES_NONE;
  if (cue.HitCount == 0) message = MES_NO_CONTACT;
  if (cue.LeftTable != 0) message = MES_BALL_OFF_TABLE;
  if (cue.Pocket != kNoPocket) message = MES_CUE_BALL_POCKETED;
  return message;
}

// A shot that moves no object ball also ends as MES_NO_RAIL; there is no separate no-contact test.
int32_t PoolStrokeFoul(const RuleBallRecord* before, const RuleBallRecord* after, int lastObject) {
  const RuleBallRecord& cue = after[0];
  int32_t message = MES_NONE;
  if (NoBallDrivenOrPotted(before, after, 1, lastObject)) message = MES_NO_RAIL;
  if (cue.LeftTable != 0) message = MES_BALL_OFF_TABLE;
  if (cue.Pocket != kNoPocket) message = MES_CUE_BALL_POCKETED;
  return message;
}

bool CalledPotMade(const RuleBallRecord* after, const MatchState& match, int shooter, int lastObject) {
  const int32_t called = match.BallOn[shooter];
  if (called < 1 || called > lastObject) return false;
  // The kNoPocket test matters when CalledPocket is -1: a ball still on the table would otherwise
  // match it.
  return after[called].Pocket != kNoPocket && after[called].Pocket == match.CalledPocket[shooter];
}

}  // namespace rules
