/*
 * Plans ten-ball shots and scores cue ball positions with the same constant weights. PlanShot runs
 * the full planner, while EvaluateCuePosition runs only the shot search and returns its cost. The
 * module hands that second function to the placement helper as a callback.
 */
#include "rules/common/module.h"
#include "rules/common/planner/pocket_planner.h"

namespace rules {

namespace {

PocketPlannerConfig MakePlanner() {
  // Fields not assigned below keep the values PocketPlannerConfig starts with.
  PocketPlannerConfig c;
  c.objects = ObjectBalls::Rotation;
  c.topBall = 10;
  c.firstBallMax = 9;
  c.path = PathTestConfig{11, 29.0f, false, 29.0f, false};
  c.d5 = 220.0f;
  c.d6 = 15.0f;
  c.kBase = LevelValue{10.0f, 10.0f, 10.0f};
  c.k5Cut = 0.5f;
  c.entryInK = true;
  c.k6 = 22.0f;
  c.k7 = 22.0f;
  c.k9 = 0.0f;
  c.k10Factor = 9.0f;
  c.bBase = LevelValue{23.0f, 20.0f, 10.0f};
  c.entryInB = true;
  c.b6 = 22.0f;
  c.b7 = 5.0f;
  c.b8 = 5.0f;
  c.b9Factor = 9.0f;
  c.cPlain = 0.5f;
  c.c4First = 0.3f;
  c.c4Second = false;
  c.entryInC = false;
  c.c9 = 0.0f;
  return c;
}

const PocketPlannerConfig kPlanner = MakePlanner();

}  // namespace

Vec3 PlanShot(const TableGeometry& table, RuleBallRecord* balls, int32_t& shotCount, int32_t& cueBallIndex,
              MatchState& match, int32_t random) {
  return PlanPocketShot(kPlanner, table, balls, shotCount, cueBallIndex, match, random);
}

// The placement score prices direct pots and combinations only.
float EvaluateCuePosition(const TableGeometry& table, RuleBallRecord* balls, int32_t*, int32_t*,
                          MatchState& match, int32_t) {
  // The unnamed parameters stay in the signature because RotationPlaceCueBall receives this
  // function as its evaluator.
  return SearchPocketShots(kPlanner, table, balls, match, kPassDirect | kPassCombination).cost;
}

}  // namespace rules
