#pragma once

// What the three pyramid referees share: the house, the cue ball in hand
// and the balls a player owes.

#include <cstdint>

#include "rules/common/records.h"

namespace rules::pyramid {

constexpr int kLastBall = 15;
constexpr float kRadius = 34.0f;

// The cue ball struck from the near house first hit a ball in the house.
bool HitHouseBallFromHand(const RuleBallRecord* before, const RuleBallRecord& cue,
                          const TableGeometry& table, int32_t inHandZone);

bool AnyBallLeftTable(const RuleBallRecord* balls);

bool AnyBallTouchedAnother(const RuleBallRecord* balls);

// Cue ball in hand in the near house, or in the far house when no ball in
// play stands beyond the foot string. Height 0 until the player places it.
void CueBallToHouse(RuleBallRecord* balls, const TableGeometry& table, int32_t& inHandMode,
                    MatchState& match);

// Puts a ball back on the first free place of the foot row (or a row
// further up when it is full). False when the table has no room at all.
bool PutOnFootRow(RuleBallRecord* balls, int ball, const TableGeometry& table);

// Balls owed by fouls come back from the pockets, highest number first,
// player A's debt before player B's. firstCounted: the lowest ball whose
// pocket makes a debt payable (1 in the Moscow game, 0 in the American).
void PayOwedBalls(RuleBallRecord* balls, const TableGeometry& table, MatchState& match,
                  int firstCounted);

// Moscow and American end of frame: eight points win; the frame's counters
// start again for the next rack.
int JudgeEightPointFrame(MatchState& match);

}  // namespace rules::pyramid
