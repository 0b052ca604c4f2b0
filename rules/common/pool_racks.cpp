/*
 * Builds the racks with the apex at half of HalfLength and the cue ball on the centre line at the
 * other end. The rotation set-up also clears the match fields for a new frame and draws the
 * breaker.
 */
#include "rules/common/pool_racks.h"

namespace rules {

namespace {
constexpr float kRadius = 29.0f;
constexpr float kPitch = 60.0f;
}  // namespace

void RackFifteenBalls(const TableGeometry& table, RuleBallRecord* balls) {
  static const RackRow kRows[] = {
      {1, {15}}, {2, {13, 14}}, {3, {10, 11, 12}}, {4, {6, 7, 8, 9}}, {5, {1, 2, 3, 4, 5}}};
  RackTriangle(balls, kRows, 5, kPitch, 30.0f, table.HalfLength / 2.0f, kRadius);
  // The extra radius leaves the ball just touching the head string: with HalfLength 1270 its
  // centre is at -664.
  RackBall(balls[0], 0.0f, kRadius, -table.HalfLength / 2.0f - kRadius);
}

int RackRotationFrame(const RotationRack& rack, const TableGeometry& table, RuleBallRecord* balls,
                      MatchState& match, int32_t& inHandMode, int32_t random) {
  match.Message = MES_NONE;
  RackTriangle(balls, rack.Rows, rack.RowCount, kPitch, rack.HalfPitch, table.HalfLength / 2.0f, kRadius);
  RackBall(balls[0], 0.0f, kRadius, -table.HalfLength / 2.0f - rack.CueBehindHead);
  inHandMode = 1;
  ResetFrameFields(match, 1);
  DrawFirstFrameBreaker(match, rack.Draw, random);
  return 1;
}

}  // namespace rules
