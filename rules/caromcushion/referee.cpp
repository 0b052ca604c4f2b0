/*
 * Forwards the shot and frame verdicts to the shared carom referee.
 */
#include <cstdint>

#include "rules/common/carom_referee.h"
#include "rules/common/module.h"

namespace rules {

bool AnswerNomination(int32_t, RuleBallRecord*, const TableGeometry&, MatchState&, int32_t) { return false; }

void RefereeShot(const RuleBallRecord*, RuleBallRecord* after, const TableGeometry& table, MatchState& match,
                 int32_t& cueBallIndex, int32_t&, int32_t& shotCount) {
  // The final true demands a ball contact after a cushion contact before touching both balls
  // scores a point.
  carom::RefereeCaromShot(after, table, match, cueBallIndex, shotCount, true);
}

int JudgeFrameEnd(MatchState& match, RuleBallRecord*) { return carom::JudgeCaromFrame(match); }

}  // namespace rules
