/*
 * Builds one settings record and hands it to the shared pocket planner for each shot; the search
 * itself is not done here.
 */
#include "rules/common/module.h"
#include "rules/common/planner/pocket_planner.h"

namespace rules {

namespace {

PocketPlannerConfig MakePlanner() {
  PocketPlannerConfig c;
  // Settings not assigned below keep what PocketPlannerConfig's own default initialisation gives
  // them.
  c.objects = ObjectBalls::AllNumbered;
  c.firstBallMax = 15;
  c.path = PathTestConfig{16, 29.0f, false, 29.0f, true};
  c.strongPasses = StrongPasses::MasterOrExpert;
  c.d5 = 20.0f;
  c.d6 = 20.0f;
  c.kBase = LevelValue{0.8f, 0.8f, 0.8f};
  c.k5Cut = 0.5f;
  c.entryInK = true;
  c.kPower = 7000.0f;
  c.bBase = LevelValue{0.8f, 0.8f, 0.8f};
  c.entryInB = true;
  c.bPower = 7000.0f;
  c.cPlain = 0.5f;
  c.c9 = 0.0f;
  c.cPower = 7000.0f;
  c.startPower = 6000.0f;
  c.call = CallWrite::CombinationOnly;
  c.topBonus = LevelBonus::TopBallAtBase;
  return c;
}

// Filled during static initialisation, so static initialisers in other source files cannot count
// on it being ready.
const PocketPlannerConfig kPlanner = MakePlanner();

}  // namespace

Vec3 PlanShot(const TableGeometry& table, RuleBallRecord* balls, int32_t& shotCount, int32_t& cueBallIndex,
              MatchState& match, int32_t random) {
  return PlanPocketShot(kPlanner, table, balls, shotCount, cueBallIndex, match, random);
}

}  // namespace rules
