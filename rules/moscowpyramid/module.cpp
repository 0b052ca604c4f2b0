/*
 * Holds the game's settings and leaves racking and cue ball placement to the shared pyramid
 * helpers.
 */
#include "rules/common/module_exports.h"
#include "rules/common/pyramid_setup.h"

namespace rules {

namespace {
const char* GameName() { return "09_moscowpyramid"; }
}  // namespace

const ModuleConfig kModule = {GameName, 49, 1, 34.0f, 0, 16, 2, {2, 3, 0}, 1, 0, 0};

int RackFrame(const TableGeometry& table, RuleBallRecord* balls, MatchState& match, int32_t& inHandMode,
              int32_t random) {
  return pyramid::RackRussianFrame(table, balls, match, inHandMode, random);
}

int BallOnOf(const RuleBallRecord*) { return -1; }

// The in-hand mode is not passed on, so match is what tells the helper where the cue ball may go.
Vec3 PlaceCueBall(RuleBallRecord* balls, const TableGeometry& table, int32_t, MatchState& match, float dx,
                  float dz, int32_t random) {
  return pyramid::PlaceRussianCueBall(balls, table, match, dx, dz, random);
}

bool MayChangeCueBall(int32_t) { return false; }

}  // namespace rules
