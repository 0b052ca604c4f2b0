/*
 * Plans a snooker shot by handing the shared pocket planner one fixed set of weights. MakePlanner
 * fills that set once, when the program's static objects are built, and PlanShot passes it on with
 * the live table and match.
 */
#include "rules/common/module.h"
#include "rules/common/planner/pocket_planner.h"

namespace rules {

namespace {

PocketPlannerConfig MakePlanner() {
  PocketPlannerConfig c;
  c.objects = ObjectBalls::Snooker;
  // 15 is also the highest red number in the referee.
  c.firstBallMax = 15;
  c.path = PathTestConfig{22, 29.0f, false, 29.0f, true};
  c.d5 = 20.0f;
  c.d6 = 20.0f;
  c.kBase = LevelValue{0.8f, 0.8f, 0.8f};
  c.k5Cut = 0.5f;
  c.k9 = 0.0f;
  c.k10Factor = 6.0f;
  c.bBase = LevelValue{0.8f, 0.8f, 0.8f};
  c.entryInB = true;
  c.cPlain = 0.5f;
  c.breakShot = BreakShot::TowardCornerRed;
  c.sigmaBreak = 0.3f;
  c.call = CallWrite::EveryBest;
  c.snookerCallTrim = true;
  return c;
}

const PocketPlannerConfig kPlanner = MakePlanner();

}  // namespace

Vec3 PlanShot(const TableGeometry& table, RuleBallRecord* balls, int32_t& shotCount, int32_t& cueBallIndex,
              MatchState& match, int32_t random) {
  return PlanPocketShot(kPlanner, table, balls, shotCount, cueBallIndex, match, random);
}

}  // namespace rules
