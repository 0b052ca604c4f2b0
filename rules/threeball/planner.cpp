/*
 * Plans three-ball shots and scores cue ball positions from one shared configuration. Only the
 * ball set and the path test are chosen here; other fields keep their initial values.
 */
#include "rules/common/module.h"
#include "rules/common/planner/pocket_planner.h"

namespace rules {

namespace {

PocketPlannerConfig MakePlanner() {
  PocketPlannerConfig c;
  c.objects = ObjectBalls::Rotation;
  c.topBall = 3;
  c.firstBallMax = 2;
  c.path = PathTestConfig{4, 34.0f, false, 29.0f, true};
  return c;
}

const PocketPlannerConfig kPlanner = MakePlanner();

}  // namespace

Vec3 PlanShot(const TableGeometry& table, RuleBallRecord* balls, int32_t& shotCount, int32_t& cueBallIndex,
              MatchState& match, int32_t random) {
  return PlanPocketShot(kPlanner, table, balls, shotCount, cueBallIndex, match, random);
}

float EvaluateCuePosition(const TableGeometry& table, RuleBallRecord* balls, int32_t*, int32_t*,
                          MatchState& match, int32_t) {
  // Scores a position over all passes, unlike ten-ball's narrower search.
  return SearchPocketShots(kPlanner, table, balls, match, kAllPasses).cost;
}

}  // namespace rules
