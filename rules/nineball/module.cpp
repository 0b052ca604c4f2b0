/*
 * Racks nine balls in a diamond and leaves the ball on and the cue ball placement to the shared
 * rotation helpers, both given the same top ball.
 */
#include "rules/common/module_exports.h"
#include "rules/common/pool_racks.h"
#include "rules/nineball/nineball.h"

namespace rules {

namespace {
const char* GameName() { return "03_nineball"; }
}  // namespace

const ModuleConfig kModule = {GameName, 49, 0, 29.0f, 1, 10, 2, {0, 1, 0}, 0, 1, 0};

int RackFrame(const TableGeometry& table, RuleBallRecord* balls, MatchState& match, int32_t& inHandMode,
              int32_t random) {
  // Rows of 1, 2, 3, 2 and 1 make nine balls, with the 1 in front and the 9 in the middle.
  static const RackRow kRows[] = {{1, {1}}, {2, {2, 3}}, {3, {4, 9, 5}}, {2, {6, 7}}, {1, {8}}};
  static const RotationRack kRack = {kRows, 5, 30.0f, 29.0f, BreakerDraw::RandomAtMostHalf};
  return RackRotationFrame(kRack, table, balls, match, inHandMode, random);
}

int BallOnOf(const RuleBallRecord* balls) { return RotationBallOn(balls, kNineBall.TopBall); }

// The scoring function is handed over so that the shared code can rate spots with this game's own
// planner settings.
Vec3 PlaceCueBall(RuleBallRecord* balls, const TableGeometry& table, int32_t inHandMode, MatchState& match,
                  float dx, float dz, int32_t random) {
  return RotationPlaceCueBall(kNineBall.TopBall, balls, table, inHandMode, match, dx, dz, random,
                              EvaluateCuePosition);
}

bool MayChangeCueBall(int32_t) { return false; }

}  // namespace rules
