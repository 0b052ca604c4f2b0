/*
 * Sets up a frame and moves the cue ball while it is in hand. RackFrame opens with inHandMode 1,
 * and PlaceCueBall reads that mode later: 1 keeps the cue ball in the near zone, 2 frees it to
 * anywhere, and other values leave it where it lies. A non-negative match.Shooter moves it by dx
 * and dz; a negative one gets random steps.
 */
#include "rules/common/generator.h"
#include "rules/common/module_exports.h"
#include "rules/common/placement.h"
#include "rules/common/pool_racks.h"

namespace rules {

namespace {
const char* GameName() { return "06_fifteenball"; }
constexpr float kRadius = 29.0f;
}  // namespace

const ModuleConfig kModule = {GameName, 49, 0, 29.0f, 1, 16, 2, {0, 1, 0}, 1, 0, 0};

int RackFrame(const TableGeometry& table, RuleBallRecord* balls, MatchState& match, int32_t& inHandMode,
              int32_t random) {
  match.Message = MES_NONE;
  RackFifteenBalls(table, balls);
  inHandMode = 1;
  ResetFrameFields(match, -1);
  DrawFirstFrameBreaker(match, BreakerDraw::RandomAtMostHalf, random);
  return 1;
}

int BallOnOf(const RuleBallRecord*) { return -1; }

Vec3 PlaceCueBall(RuleBallRecord* balls, const TableGeometry& table, int32_t inHandMode, MatchState& match,
                  float dx, float dz, int32_t) {
  RuleBallRecord& cue = balls[0];
  if (inHandMode != 1 && inHandMode != 2) return cue.Position;
  if (match.Shooter >= 0) {
    const HandZone zone = inHandMode == 1 ? HandZone::Near : HandZone::Anywhere;
    return MoveByHand(cue, table, zone, kRadius, dx, dz, kLiftedHeight);
  }
  KeepInZone(cue, table, inHandMode == 1 ? HandZone::Near : HandZone::Anywhere, kRadius);
  // Two separate draws, x before z. A draw of 0 gives steps of -116 and 0; 32767 gives 116 and
  // -116.
  const float sx = static_cast<float>(DrawRandom()) * 232.0f / 32767.0f - 116.0f;
  const float sz = -static_cast<float>(DrawRandom()) * 116.0f / 32767.0f;
  return StepCueBall(cue, sx, sz);
}

bool MayChangeCueBall(int32_t) { return false; }

}  // namespace rules
