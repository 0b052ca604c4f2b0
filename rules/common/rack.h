#pragma once

// Building blocks of Game_StartPos: triangle racks, fresh balls, the frame's
// match fields and the first frame's breaker draw.

#include <cstdint>

#include "rules/common/records.h"

namespace rules {

// Ball numbers of one rack row, from the left (most negative x).
struct RackRow {
  int Count;
  int Balls[5];
};

// A ball at (x, y, z) fresh for a frame: in play, no pocket, lists empty
// (the event list is left as it is).
void RackBall(RuleBallRecord& ball, float x, float y, float z);

// Rows centred on x = 0, neighbours pitch apart; row n at apexZ + n times
// halfPitch * sqrt(3) (in double from the float halfPitch). Returns the
// last row's z.
float RackTriangle(RuleBallRecord* balls, const RackRow* rows, int rowCount, float pitch, float halfPitch,
                   float apexZ, float height);

// Fouls and Score of both 0, CalledPocket of both -1, BallOn of both ballOn.
void ResetFrameFields(MatchState& match, int32_t ballOn);

enum class BreakerDraw {
  RandomBelowHalf,    // player A when random < 16383
  RandomAtMostHalf,   // player A when random <= 16383
  RandomOdd,          // player A when random is odd
  ModuleGenerator,    // player A when the module's own draw <= 16383
};

// First frame of a match (both Frames 0): draws the breaker, MES_BREAKS.
void DrawFirstFrameBreaker(MatchState& match, BreakerDraw draw, int32_t random);

}  // namespace rules
