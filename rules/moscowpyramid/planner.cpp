/*
 * Describes this game to the shared pocket planner, which does the actual search for a shot.
 */
#include "rules/common/module.h"
#include "rules/common/planner/pocket_planner.h"

namespace rules {

namespace {

PocketPlannerConfig MakePlanner() {
  PocketPlannerConfig c;
  c.objects = ObjectBalls::AllNumbered;
  c.firstBallMax = 15;
  c.radius = 34.0f;
  // Two ball radii of 34; it has to change together with radius and with the 34 in the path
  // settings.
  c.contact = 68.0f;
  c.path = PathTestConfig{16, 29.0f, false, 34.0f, true};
  c.strongPasses = StrongPasses::BelowNovice;
  c.entryInD = true;
  c.d5 = 20.0f;
  c.d6 = 20.0f;
  c.kBase = LevelValue{0.8f, 0.8f, 0.8f};
  c.k5Cut = 0.5f;
  c.entryInK = true;
  c.bBase = LevelValue{0.8f, 0.8f, 0.8f};
  c.entryInB = true;
  c.cPlain = 0.5f;
  c.startPower = 6000.0f;
  c.breakShot = BreakShot::StraightUp;
  c.sigmaBreak = 1.5f;
  c.house = HouseTerm::AllPasses;
  return c;
}

// Built once before use and const, so shots cannot alter each other's settings.
const PocketPlannerConfig kPlanner = MakePlanner();

}  // namespace

Vec3 PlanShot(const TableGeometry& table, RuleBallRecord* balls, int32_t& shotCount, int32_t& cueBallIndex,
              MatchState& match, int32_t random) {
  return PlanPocketShot(kPlanner, table, balls, shotCount, cueBallIndex, match, random);
}

}  // namespace rules
