/*
 * Racks the frame and moves the cue ball while it is in hand. Unlike games that go by inHandMode,
 * placement here depends on match.InHandZone: 1 is the near zone, 2 the far one, and anything else
 * leaves the cue ball alone.
 */
#include "rules/common/module_exports.h"
#include "rules/common/placement.h"
#include "rules/common/pool_racks.h"

namespace rules {

namespace {
const char* GameName() { return "05_fourteenone"; }
constexpr float kRadius = 29.0f;
}  // namespace

const ModuleConfig kModule = {GameName, 49, 0, 29.0f, 1, 16, 2, {0, 1, 0}, 1, 1, 1};

int RackFrame(const TableGeometry& table, RuleBallRecord* balls, MatchState& match, int32_t& inHandMode,
              int32_t random) {
  match.Message = MES_NONE;
  RackFifteenBalls(table, balls);
  inHandMode = 1;
  ResetFrameFields(match, -1);
  // PlaceCueBall tests this zone and ignores the mode, so without it the breaker could not move
  // the cue ball.
  match.InHandZone = 1;
  DrawFirstFrameBreaker(match, BreakerDraw::RandomBelowHalf, random);
  return 1;
}

int BallOnOf(const RuleBallRecord*) { return -1; }

Vec3 PlaceCueBall(RuleBallRecord* balls, const TableGeometry& table, int32_t, MatchState& match, float dx,
                  float dz, int32_t random) {
  RuleBallRecord& cue = balls[0];
  const int32_t zone = match.InHandZone;
  if (zone != 1 && zone != 2) return cue.Position;
  if (match.Shooter >= 0) {
    return MoveByHand(cue, table, zone == 1 ? HandZone::Near : HandZone::Far, kRadius, dx, dz, kLiftedHeight);
  }
  KeepInZone(cue, table, zone == 1 ? HandZone::Near : HandZone::Far, kRadius);
  // The argument itself, the same value for x and z: no generator here.
  const float r = static_cast<float>(random);
  // With random 0 the steps are x -116 and z 0; with 32767 they are 116 and 116, the z step
  // negated in the near zone.
  const float sz = r * 116.0f / 32767.0f;
  return StepCueBall(cue, r * 232.0f / 32767.0f - 116.0f, zone == 1 ? -sz : sz);
}

bool MayChangeCueBall(int32_t) { return false; }

}  // namespace rules
