#pragma once

// Three-ball, nine-ball and ten-ball: the cue ball must first hit the lowest
// ball on the table; potting the top ball legally wins the frame; three
// consecutive fouls lose it.

#include <cstdint>

#include "rules/common/placement.h"
#include "rules/common/records.h"

namespace rules {

struct RotationRules {
  int TopBall;           // 3, 9 or 10
  bool HighCueSpot;      // foul spot (0, 87, -HalfLength/2) instead of (0, 29, 609 - HalfLength)
  bool RespotsEveryPot;  // ten-ball: every ball potted on a foul comes back
  int LastChecked;       // respot search checks balls 1..LastChecked for the top ball
};

// Lowest object ball with no pocket; the top ball when all are down.
int RotationBallOn(const RuleBallRecord* balls, int topBall);

void RotationReferee(const RotationRules& rules, const RuleBallRecord* before, RuleBallRecord* after,
                     const TableGeometry& table, MatchState& match, int32_t& inHandMode, int32_t& shotCount);

int RotationFrameEnd(const RotationRules& rules, MatchState& match, const RuleBallRecord* balls);

// Cue ball in hand: mode 1 behind the head string, mode 2 anywhere.
Vec3 RotationPlaceCueBall(int topBall, RuleBallRecord* balls, const TableGeometry& table, int32_t inHandMode,
                          MatchState& match, float dx, float dz, int32_t random, CueSpotScore score);

}  // namespace rules
