/*
 * Supplies the rules of one pyramid game: its configuration, the racking of a frame, and the
 * placing and choice of the cue ball. PlaceCueBall follows the hand once match.Shooter is set;
 * before that it draws a random step.
 */
#include "rules/common/generator.h"
#include "rules/common/module_exports.h"
#include "rules/common/placement.h"
#include "rules/common/pyramid_setup.h"
#include "rules/common/rack.h"

namespace rules {

namespace {
const char* GameName() { return "10_american"; }
constexpr float kRadius = 34.0f;
}  // namespace

const ModuleConfig kModule = {GameName, 149, 1, 34.0f, 0, 16, 2, {2, 3, 0}, 1, 0, 0};

int RackFrame(const TableGeometry& table, RuleBallRecord* balls, MatchState& match, int32_t& inHandMode,
              int32_t random) {
  match.Message = MES_NONE;
  pyramid::RackPyramid(table, balls);
  inHandMode = 1;
  ResetFrameFields(match, -1);
  DrawFirstFrameBreaker(match, BreakerDraw::RandomAtMostHalf, random);
  return 1;
}

int BallOnOf(const RuleBallRecord*) { return -1; }

Vec3 PlaceCueBall(RuleBallRecord* balls, const TableGeometry& table, int32_t, MatchState& match, float dx,
                  float dz, int32_t random) {
  RuleBallRecord& cue = balls[0];
  // Returns before the seeding below, so moves by hand do not restart the random sequence.
  if (match.Shooter >= 0) return MoveByHand(cue, table, HandZone::Near, kRadius, dx, dz, kLiftedHeightPyramid);
  KeepInZone(cue, table, HandZone::Near, kRadius);
  SeedRandom(static_cast<uint32_t>(random));
  // A draw of 0 gives -68 and 32767 gives 68; the next line maps the same range to 0 down to -136.
  // Swapping the two draws would change the result for a given seed.
  const float sx = static_cast<float>(DrawRandom()) * 136.0f / 32767.0f - 68.0f;
  const float sz = -static_cast<float>(DrawRandom()) * 136.0f / 32767.0f;
  return StepCueBall(cue, sx, sz);
}

// After the break the shooter may strike any ball.
bool MayChangeCueBall(int32_t shotCount) { return shotCount != 0; }

}  // namespace rules
