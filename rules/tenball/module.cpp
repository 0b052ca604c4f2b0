/*
 * Adapts the shared rotation-game helpers to ten-ball. The rack layout is given here, while the
 * ball on and the cue ball placement both take their top ball from kTenBall, so the two agree.
 */
#include "rules/common/module_exports.h"
#include "rules/common/pool_racks.h"
#include "rules/tenball/tenball.h"

namespace rules {

namespace {
const char* GameName() { return "04_tenball"; }
}  // namespace

const ModuleConfig kModule = {GameName, 49, 0, 29.0f, 1, 11, 2, {0, 1, 0}, 0, 1, 0};

int RackFrame(const TableGeometry& table, RuleBallRecord* balls, MatchState& match, int32_t& inHandMode,
              int32_t random) {
  // Each row gives its length, then its ball numbers; the 10 sits in the middle of the third row.
  // Static storage keeps the pointer in kRack valid.
  static const RackRow kRows[] = {{1, {1}}, {2, {2, 3}}, {3, {4, 10, 5}}, {4, {6, 7, 8, 9}}};
  static const RotationRack kRack = {kRows, 4, 30.0f, 29.0f, BreakerDraw::RandomAtMostHalf};
  return RackRotationFrame(kRack, table, balls, match, inHandMode, random);
}

int BallOnOf(const RuleBallRecord* balls) { return RotationBallOn(balls, kTenBall.TopBall); }

Vec3 PlaceCueBall(RuleBallRecord* balls, const TableGeometry& table, int32_t inHandMode, MatchState& match,
                  float dx, float dz, int32_t random) {
  return RotationPlaceCueBall(kTenBall.TopBall, balls, table, inHandMode, match, dx, dz, random,
                              EvaluateCuePosition);
}

bool MayChangeCueBall(int32_t) { return false; }

}  // namespace rules
