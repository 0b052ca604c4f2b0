#pragma once

// What the three pyramid referees share: the house, the cue ball
// in hand and the balls a player owes. Header-only so each module keeps its
// own hidden copy.

#include <cstdint>

#include "rules/common/records.h"
#include "rules/common/referee_kit.h"

namespace rules::pyramid {

constexpr int kLastBall = 15;
constexpr float kRadius = 34.0f;
constexpr float kFootRowHeight = 35.0f;

// A ball that stood behind the head string when the shot began.
inline bool IsHouseBall(const RuleBallRecord* before, int ball, const TableGeometry& table) {
  if (ball < 0 || ball > kLastBall) return false;
  return before[ball].Position.z < -table.HalfLength / 2.0f;
}

// The cue ball struck from the near house first hit a ball in the house.
inline bool HitHouseBallFromHand(const RuleBallRecord* before, const RuleBallRecord& cue,
                                 const TableGeometry& table, int32_t inHandZone) {
  return inHandZone == 1 && cue.HitCount > 0 && IsHouseBall(before, cue.Hits[0], table);
}

inline bool AnyBallLeftTable(const RuleBallRecord* balls) {
  for (int n = 0; n <= kLastBall; ++n) {
    if (balls[n].LeftTable != 0) return true;
  }
  return false;
}

inline bool AnyBallTouchedAnother(const RuleBallRecord* balls) {
  for (int n = 0; n <= kLastBall; ++n) {
    if (balls[n].HitCount > 0) return true;
  }
  return false;
}

// Cue ball in hand in the near house, or in the far house when no ball in
// play stands beyond the foot string. Height 0 until the player places it.
inline void CueBallToHouse(RuleBallRecord* balls, const TableGeometry& table, int32_t& inHandMode,
                           MatchState& match) {
  const float footString = table.HalfLength / 2.0f;
  PutBack(balls[0], 0.0f, 0.0f, -footString - kRadius);
  inHandMode = 1;
  match.InHandZone = 1;
  for (int n = 0; n <= kLastBall; ++n) {
    if (balls[n].InPlay != 0 && balls[n].Position.z > footString) return;
  }
  match.InHandZone = 2;
  balls[0].Position.z = footString + kRadius;
}

// Puts a ball back on the first free place of the foot row (or a row
// further up when it is full). False when the table has no room at all.
inline bool PutOnFootRow(RuleBallRecord* balls, int ball, const TableGeometry& table) {
  SpotXZ spot{};
  if (!FootRowPlace(table, balls, kLastBall, ball, &spot)) return false;
  PutBack(balls[ball], spot.x, kFootRowHeight, spot.z);
  return true;
}

// Balls owed by fouls come back from the pockets, highest number first,
// player A's debt before player B's. firstCounted: the lowest ball whose
// pocket makes a debt payable (1 in the Moscow game, 0 in the American).
inline void PayOwedBalls(RuleBallRecord* balls, const TableGeometry& table, MatchState& match, int firstCounted) {
  auto anyDown = [&] {
    for (int n = firstCounted; n <= kLastBall; ++n) {
      if (balls[n].Pocket != kNoPocket) return true;
    }
    return false;
  };
  for (int player = 0; player < 2; ++player) {
    while (match.Fouls[player] > 0 && anyDown()) {
      int ball = kLastBall;
      while (balls[ball].Pocket == kNoPocket) --ball;
      if (!PutOnFootRow(balls, ball, table)) return;
      match.Fouls[player] -= 1;
    }
  }
}

// Moscow and American end of frame: eight points win; the frame's counters
// start again for the next rack.
inline int JudgeEightPointFrame(MatchState& match) {
  match.Message = MES_NONE;
  int winner = -1;
  if (match.Score[0] >= 8) {
    winner = 0;
  } else if (match.Score[1] >= 8) {
    winner = 1;
  }
  if (winner < 0) return 0;
  const int result = AwardFrame(match, winner);
  match.Fouls[0] = match.Fouls[1] = 0;
  match.Score[0] = match.Score[1] = 0;
  return result;
}

}  // namespace rules::pyramid
