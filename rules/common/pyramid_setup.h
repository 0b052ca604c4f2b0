#pragma once

// Frame set-up the pyramid modules share: the fifteen-ball pyramid with the
// cue ball in the near house, and the Russian games' cue ball in hand.

#include <cstdint>

#include "rules/common/rack.h"
#include "rules/common/records.h"

namespace rules::pyramid {

// Ball numbers of the pyramid rows, apex first (snooker racks its reds the
// same way).
extern const RackRow kPyramidRows[5];

// Balls 1..15 in the pyramid at the foot spot, touching, and the cue ball
// one radius behind the head string.
void RackPyramid(const TableGeometry& table, RuleBallRecord* balls);

// Game_StartPos of the Moscow and Russian games: the loser of the last
// frame breaks from the near house; a deciding frame's breaker is drawn.
int RackRussianFrame(const TableGeometry& table, RuleBallRecord* balls, MatchState& match,
                     int32_t& inHandMode, int32_t random);

// Game_SetPosBitok of the Moscow and Russian games: the cue ball in the near
// house (InHandZone 1) or the far one (2).
Vec3 PlaceRussianCueBall(RuleBallRecord* balls, const TableGeometry& table, MatchState& match,
                         float dx, float dz, int32_t random);

}  // namespace rules::pyramid
