#pragma once
// The planners' view of the shared records: one place that knows their field
// spelling.

#include "rules/common/planner/plan_vec.h"
#include "rules/common/records.h"

namespace rules {

inline PlanVec BallPosition(const RuleBallRecord& ball) {
  return PlanVec{ball.Position.x, ball.Position.y, ball.Position.z};
}

// The shooter's element of the per-player pairs.
inline int ShooterElement(const MatchState& match) { return match.Shooter == match.IdB ? 1 : 0; }

}  // namespace rules
