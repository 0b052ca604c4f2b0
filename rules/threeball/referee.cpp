/*
 * Referees three-ball by passing shots and the frame end to the shared rotation rules with
 * kThreeBall.
 */
#include "rules/common/module.h"
#include "rules/threeball/threeball.h"

namespace rules {

// Every query gets false, and neither the balls nor the match is changed.
bool AnswerNomination(int32_t, RuleBallRecord*, const TableGeometry&, MatchState&, int32_t) { return false; }

void RefereeShot(const RuleBallRecord* before, RuleBallRecord* after, const TableGeometry& table,
                 MatchState& match, int32_t&, int32_t& inHandMode, int32_t& shotCount) {
  RotationReferee(kThreeBall, before, after, table, match, inHandMode, shotCount);
}

int JudgeFrameEnd(MatchState& match, RuleBallRecord* balls) { return RotationFrameEnd(kThreeBall, match, balls); }

}  // namespace rules
