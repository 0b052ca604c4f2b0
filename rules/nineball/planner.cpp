#include "rules/common/module.h"
#include "rules/common/planner/pocket_planner.h"

namespace rules {

namespace {

PocketPlannerConfig MakePlanner() {
  PocketPlannerConfig c;
  c.objects = ObjectBalls::Rotation;
  c.topBall = 9;
  c.firstBallMax = 8;
  c.path = PathTestConfig{10, 29.0f, false, 29.0f, true};
  c.d5 = 220.0f;
  c.d6 = 15.0f;
  c.kBase = LevelValue{23.0f, 20.0f, 1.0f};
  c.k6 = 220.0f;
  c.k7 = 225.0f;
  c.k9 = 20.0f;
  c.k10Factor = 9.0f;
  c.bBase = LevelValue{23.0f, 20.0f, 1.0f};
  c.entryInB = true;
  c.b6 = 220.0f;
  c.b7 = 5.0f;
  c.b8 = 5.0f;
  c.b9Factor = 9.0f;
  c.cPlain = 0.5f;
  c.entryInC = false;
  c.c9 = 0.0f;
  c.sigmaBreak = 1.5f;
  return c;
}

const PocketPlannerConfig kPlanner = MakePlanner();

// The placement score values a combination onto the 9 at -10, not -100, so a
// spot is chosen for the plain pot rather than for a lucky combination.
const PocketPlannerConfig kPlacementScore = [] {
  PocketPlannerConfig c = MakePlanner();
  c.cTop = -10.0f;
  return c;
}();

}  // namespace

Vec3 PlanShot(const TableGeometry& table, RuleBallRecord* balls, int32_t& shotCount, int32_t& cueBallIndex,
              MatchState& match, int32_t random) {
  return PlanPocketShot(kPlanner, table, balls, shotCount, cueBallIndex, match, random);
}

// The placement score prices direct pots and combinations only.
float EvaluateCuePosition(const TableGeometry& table, RuleBallRecord* balls, int32_t*, int32_t*,
                          MatchState& match, int32_t) {
  return SearchPocketShots(kPlacementScore, table, balls, match, kPassDirect | kPassCombination).cost;
}

}  // namespace rules
