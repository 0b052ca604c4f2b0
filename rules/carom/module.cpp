/*
 * Describes a three-ball carom game and sets up its frames. RackFrame lays out the balls and
 * resets the match; PlaceCueBall moves ball 0 only for a caller that passes hand mode 1, a mode
 * the rack itself does not set.
 */
#include "rules/common/generator.h"
#include "rules/common/module_exports.h"
#include "rules/common/placement.h"
#include "rules/common/rack.h"

namespace rules {

namespace {
const char* GameName() { return "13_carom"; }
constexpr float kRadius = 29.0f;
}  // namespace

// The table count of 2 makes 4 and 5 the ids in use; the trailing 0 only fills the array.
const ModuleConfig kModule = {GameName, 49, 2, 29.0f, 3, 3, 2, {4, 5, 0}, 1, 0, 1};

int RackFrame(const TableGeometry& table, RuleBallRecord* balls, MatchState& match, int32_t& inHandMode,
              int32_t random) {
  match.Message = MES_NONE;
  const float head = -table.HalfLength / 2.0f;
  RackBall(balls[0], 0.0f, 29.0f, head);
  RackBall(balls[1], -110.0f, 29.0f, head);
  RackBall(balls[2], 0.0f, 29.0f, table.HalfLength / 2.0f);
  // The cue balls are never in hand.
  inHandMode = -1;
  ResetFrameFields(match, -1);
  DrawFirstFrameBreaker(match, BreakerDraw::RandomBelowHalf, random);
  return 1;
}

int BallOnOf(const RuleBallRecord*) { return -1; }

Vec3 PlaceCueBall(RuleBallRecord* balls, const TableGeometry& table, int32_t inHandMode, MatchState& match,
                  float dx, float dz, int32_t random) {
  RuleBallRecord& cue = balls[0];
  if (inHandMode != 1) return cue.Position;
  if (match.Shooter >= 0) return MoveByHand(cue, table, HandZone::Near, kRadius, dx, dz, kLiftedHeight);
  // Seeding before both draws makes the step depend on random alone, so the same value repeats the
  // same step.
  SeedRandom(static_cast<uint32_t>(random));
  const float sx = static_cast<float>(DrawRandom()) * 232.0f / 32767.0f - 116.0f;
  const float sz = -static_cast<float>(DrawRandom()) * 116.0f / 32767.0f;
  return StepCueBall(cue, sx, sz);
}

bool MayChangeCueBall(int32_t) { return false; }

}  // namespace rules
