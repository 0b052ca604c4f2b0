/*
 * Racks the pyramid, prepares a frame and places the cue ball in hand. The frame set-up opens with
 * InHandZone 1, the near house, and the placement later reads that field to choose the side; any
 * other value than 1 or 2 leaves the ball where it is.
 */
#include "rules/common/pyramid_setup.h"

#include "rules/common/generator.h"
#include "rules/common/placement.h"

namespace rules::pyramid {

namespace {
constexpr float kRadius = 34.0f;
}  // namespace

const RackRow kPyramidRows[5] = {
    {1, {4}}, {2, {5, 6}}, {3, {7, 15, 8}}, {4, {9, 14, 13, 10}}, {5, {2, 1, 12, 11, 3}}};

void RackPyramid(const TableGeometry& table, RuleBallRecord* balls) {
  RackTriangle(balls, kPyramidRows, 5, 70.02f, 35.01f, table.HalfLength / 2.0f, kRadius);
  RackBall(balls[0], 0.0f, kRadius, -table.HalfLength / 2.0f - kRadius);
}

int RackRussianFrame(const TableGeometry& table, RuleBallRecord* balls, MatchState& match, int32_t& inHandMode,
                     int32_t random) {
  match.Message = MES_NONE;
  RackPyramid(table, balls);
  inHandMode = 1;
  ResetFrameFields(match, -1);
  match.InHandZone = 1;
  match.PassTurn();
  // Runs after PassTurn so that the draw overrides the normal turn. With FramesToWin 5 this is
  // 4-4; with 1 it is already the first frame. Comparing with zero also accepts negative odd
  // numbers.
  if (match.Frames[0] == match.FramesToWin - 1 && match.Frames[1] == match.FramesToWin - 1) {
    match.Shooter = (random % 2 != 0) ? match.IdA : match.IdB;
    match.Message = MES_DECIDER_BREAKS;
  }
  DrawFirstFrameBreaker(match, BreakerDraw::RandomOdd, random);
  return 1;
}

Vec3 PlaceRussianCueBall(RuleBallRecord* balls, const TableGeometry& table, MatchState& match, float dx, float dz,
                         int32_t random) {
  RuleBallRecord& cue = balls[0];
  const int32_t zone = match.InHandZone;
  if (zone != 1 && zone != 2) return cue.Position;
  if (match.Shooter >= 0) {
    return MoveByHand(cue, table, zone == 1 ? HandZone::Near : HandZone::Far, kRadius, dx, dz,
                      kLiftedHeightPyramid);
  }
  KeepInZone(cue, table, zone == 1 ? HandZone::Near : HandZone::Far, kRadius);
  SeedRandom(static_cast<uint32_t>(random));
  // A draw of 0 gives -136 and 32767 gives 136. The sideways draw comes first; swapping the two
  // would change the step for a given seed.
  const float sx = static_cast<float>(DrawRandom()) * 272.0f / 32767.0f - 136.0f;
  const float sz = static_cast<float>(DrawRandom()) * 136.0f / 32767.0f;
  // Negating sz in the near house points the step away from the table's middle in both zones.
  return StepCueBall(cue, sx, zone == 1 ? -sz : sz);
}

}  // namespace rules::pyramid
