#pragma once

// Racks the pocket-billiards modules share: the fifteen balls in number
// order (fifteen-ball, 14.1) and the rotation games' frame set-up.

#include <cstdint>

#include "rules/common/rack.h"
#include "rules/common/records.h"

namespace rules {

// Balls 1..15 in a triangle at the foot spot, 15 at the apex and 1..5 in the
// back row; the cue ball a radius behind the head string.
void RackFifteenBalls(const TableGeometry& table, RuleBallRecord* balls);

// What differs between the rotation games' racks.
struct RotationRack {
  const RackRow* Rows;
  int RowCount;
  float HalfPitch;      // row spacing is HalfPitch * sqrt(3), balls 60 mm apart
  // The cue ball's centre behind the head string: at least a radius, so the
  // ball the player starts with lies wholly behind the line he is shown.
  float CueBehindHead;
  BreakerDraw Draw;
};

// Game_StartPos of three-, nine- and ten-ball: the rack at the foot spot,
// the cue ball in hand behind the head string, ball 1 on.
int RackRotationFrame(const RotationRack& rack, const TableGeometry& table, RuleBallRecord* balls,
                      MatchState& match, int32_t& inHandMode, int32_t random);

}  // namespace rules
