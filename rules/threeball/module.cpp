/*
 * Adapts the shared rotation-game helpers to three-ball, with a two-row rack and kThreeBall
 * supplying the top ball for the ball on and for cue ball placement.
 */
#include "rules/common/module_exports.h"
#include "rules/common/pool_racks.h"
#include "rules/threeball/threeball.h"

namespace rules {

namespace {
const char* GameName() { return "01_threeball"; }
}  // namespace

const ModuleConfig kModule = {GameName, 49, 0, 29.0f, 1, 4, 2, {0, 1, 0}, 0, 1, 0};

int RackFrame(const TableGeometry& table, RuleBallRecord* balls, MatchState& match, int32_t& inHandMode,
              int32_t random) {
  static const RackRow kRows[] = {{1, {1}}, {2, {2, 3}}};
  // The rows sit 29.1 sqrt(3) apart, a touch closer than the 60 mm pitch.
  static const RotationRack kRack = {kRows, 2, 29.1f, 29.0f, BreakerDraw::RandomBelowHalf};
  const int result = RackRotationFrame(kRack, table, balls, match, inHandMode, random);
  // Runs after racking because it shifts the position just written. The same random value that
  // went to the rack decides it: 16382 moves ball 3 by 1 towards negative z, 16383 leaves it.
  if (random < 16383) balls[3].Position.z -= 1.0f;
  return result;
}

int BallOnOf(const RuleBallRecord* balls) { return RotationBallOn(balls, kThreeBall.TopBall); }

Vec3 PlaceCueBall(RuleBallRecord* balls, const TableGeometry& table, int32_t inHandMode, MatchState& match,
                  float dx, float dz, int32_t random) {
  return RotationPlaceCueBall(kThreeBall.TopBall, balls, table, inHandMode, match, dx, dz, random,
                              EvaluateCuePosition);
}

bool MayChangeCueBall(int32_t) { return false; }

}  // namespace rules
