#pragma once

// Fouls several referees test the same way. Each answer is the message of
// the last fault that applies (a later test's message wins), MES_NONE when
// the shot is clean.

#include <cstdint>

#include "rules/common/records.h"

namespace rules {

// The cue ball touched no ball, left the table or was potted.
int32_t CueBallFoul(const RuleBallRecord& cue);

// Pool games: no object ball 1..lastObject driven to a cushion or potted,
// the cue ball off the table or potted.
int32_t PoolStrokeFoul(const RuleBallRecord* before, const RuleBallRecord* after, int lastObject);

// The shooter's nominated object ball (1..lastObject) lies in the nominated
// pocket. A nomination outside the object balls, or a ball still on the
// table, is no called pot.
bool CalledPotMade(const RuleBallRecord* after, const MatchState& match, int shooter,
                   int lastObject);

}  // namespace rules
