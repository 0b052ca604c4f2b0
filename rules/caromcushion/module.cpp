/*
 * Binds the module hooks of this carom game to the shared carom set-up, so its rack and cue ball
 * placement change only together with the shared code.
 */
#include "rules/common/carom_setup.h"
#include "rules/common/module_exports.h"

namespace rules {

namespace {
const char* GameName() { return "14_caromcushion"; }
}  // namespace

// Only the first two table ids count, as the 2 before them says.
const ModuleConfig kModule = {GameName, 49, 2, 29.0f, 3, 3, 2, {4, 5, 0}, 1, 0, 1};

int RackFrame(const TableGeometry& table, RuleBallRecord* balls, MatchState& match, int32_t& inHandMode,
              int32_t random) {
  return carom::RackCaromFrame(table, balls, match, inHandMode, random);
}

int BallOnOf(const RuleBallRecord*) { return -1; }

Vec3 PlaceCueBall(RuleBallRecord* balls, const TableGeometry& table, int32_t inHandMode, MatchState& match,
                  float dx, float dz, int32_t random) {
  return carom::PlaceCaromCueBall(balls, table, inHandMode, match, dx, dz, random);
}

bool MayChangeCueBall(int32_t) { return false; }

}  // namespace rules
