#pragma once

// The referee both carom modules share; one-cushion carom only adds the
// cushion-before-ball test.

#include <cstdint>

#include "rules/common/records.h"

namespace rules::carom {

// Game_Recalc of the carom games: a point for touching both other balls,
// the turn passes otherwise, balls off the table come back on their spots.
void RefereeCaromShot(RuleBallRecord* after, const TableGeometry& table, MatchState& match,
                      int32_t& cueBallIndex, int32_t& shotCount, bool cushionFirst);

// Game_IsEnd: the first to reach TargetScore exactly wins the frame.
int JudgeCaromFrame(MatchState& match);

}  // namespace rules::carom
