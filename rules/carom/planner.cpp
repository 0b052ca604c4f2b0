/*
 * Plans the computer's shot by passing every argument to the shared carom planner, with its
 * directFamily option switched on.
 */
#include "rules/common/module.h"
#include "rules/common/planner/carom_planner.h"

namespace rules {

Vec3 PlanShot(const TableGeometry& table, RuleBallRecord* balls, int32_t& shotCount, int32_t& cueBallIndex,
              MatchState& match, int32_t random) {
  CaromPlannerConfig config;
  config.directFamily = true;
  return PlanCaromShot(config, table, balls, shotCount, cueBallIndex, match, random);
}

}  // namespace rules
