#pragma once

// Frame set-up both carom modules share: the three balls' rack and the
// cue ball in hand.

#include <cstdint>

#include "rules/common/records.h"

namespace rules::carom {

// Game_StartPos: both cue balls on the head string, the red on the foot
// spot; the cue balls are never in hand.
int RackCaromFrame(const TableGeometry& table, RuleBallRecord* balls, MatchState& match,
                   int32_t& inHandMode, int32_t random);

// Game_SetPosBitok: only in hand mode 1, behind the head string.
Vec3 PlaceCaromCueBall(RuleBallRecord* balls, const TableGeometry& table, int32_t inHandMode,
                       MatchState& match, float dx, float dz, int32_t random);

}  // namespace rules::carom
