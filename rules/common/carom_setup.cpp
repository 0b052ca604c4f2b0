/*
 * Racks the three carom balls and moves ball 0 while it is in hand. The rack ends with hand mode
 * -1, which PlaceCaromCueBall answers with the unchanged position; in mode 1 a shooter of 0 or
 * more steers the ball, and a negative one gets a random step.
 */
#include "rules/common/carom_setup.h"

#include "rules/common/generator.h"
#include "rules/common/placement.h"
#include "rules/common/rack.h"

namespace rules::carom {

namespace {
constexpr float kRadius = 29.0f;
}  // namespace

int RackCaromFrame(const TableGeometry& table, RuleBallRecord* balls, MatchState& match, int32_t& inHandMode,
                   int32_t random) {
  match.Message = MES_NONE;
  const float head = -table.HalfLength / 2.0f;
  RackBall(balls[0], 0.0f, kRadius, head);
  RackBall(balls[1], -110.0f, kRadius, head);
  RackBall(balls[2], 0.0f, kRadius, table.HalfLength / 2.0f);
  inHandMode = -1;
  ResetFrameFields(match, -1);
  DrawFirstFrameBreaker(match, BreakerDraw::RandomBelowHalf, random);
  return 1;
}

Vec3 PlaceCaromCueBall(RuleBallRecord* balls, const TableGeometry& table, int32_t inHandMode, MatchState& match,
                       float dx, float dz, int32_t random) {
  RuleBallRecord& cue = balls[0];
  if (inHandMode != 1) return cue.Position;
  if (match.Shooter >= 0) return MoveByHand(cue, table, HandZone::Near, kRadius, dx, dz, kLiftedHeight);
  SeedRandom(static_cast<uint32_t>(random));
  // A draw of 0 gives -116 and 32767 gives +116; z below runs from 0 down to -116.
  const float sx = static_cast<float>(DrawRandom()) * 232.0f / 32767.0f - 116.0f;
  const float sz = -static_cast<float>(DrawRandom()) * 116.0f / 32767.0f;
  return StepCueBall(cue, sx, sz);
}

}  // namespace rules::carom
