/*
 * Answers questions about a finished shot from the ball records, puts balls back on the table and
 * closes a won frame. Debts live in match.Fouls, one count per owed ball, and stay there until
 * PayOwedBalls returns a ball for them or a frame is won.
 */
#include "rules/common/pyramid_referee.h"

#include "rules/common/referee_kit.h"

namespace rules::pyramid {

namespace {

constexpr float kFootRowHeight = 35.0f;

// A ball that stood behind the head string when the shot began.
bool IsHouseBall(const RuleBallRecord* before, int ball, const TableGeometry& table) {
  if (ball < 0 || ball > kLastBall) return false;
  // The test is strict and uses the centre, so a ball exactly on the string is not in the house.
  return before[ball].Position.z < -table.HalfLength / 2.0f;
}

}  // namespace

bool HitHouseBallFromHand(const RuleBallRecord* before, const RuleBallRecord& cue, const TableGeometry& table,
                          int32_t inHandZone) {
  return inHandZone == 1 && cue.HitCount > 0 && IsHouseBall(before, cue.Hits[0], table);
}

bool AnyBallLeftTable(const RuleBallRecord* balls) {
  for (int n = 0; n <= kLastBall; ++n) {
    if (balls[n].LeftTable != 0) return true;
  }
  return false;
}

bool AnyBallTouchedAnother(const RuleBallRecord* balls) {
  for (int n = 0; n <= kLastBall; ++n) {
    if (balls[n].HitCount > 0) return true;
  }
  return false;
}

void CueBallToHouse(RuleBallRecord* balls, const TableGeometry& table, int32_t& inHandMode, MatchState& match) {
  const float footString = table.HalfLength / 2.0f;
  PutBack(balls[0], 0.0f, 0.0f, -footString - kRadius);
  inHandMode = 1;
  match.InHandZone = 1;
  // The scan includes ball 0, so the cue ball must already be in the near house; its old place
  // could otherwise count as a ball beyond the foot string.
  for (int n = 0; n <= kLastBall; ++n) {
    if (balls[n].InPlay != 0 && balls[n].Position.z > footString) return;
  }
  match.InHandZone = 2;
  balls[0].Position.z = footString + kRadius;
}

bool PutOnFootRow(RuleBallRecord* balls, int ball, const TableGeometry& table) {
  SpotXZ spot{};
  if (!FootRowPlace(table, balls, kLastBall, ball, &spot)) return false;
  PutBack(balls[ball], spot.x, kFootRowHeight, spot.z);
  return true;
}

void PayOwedBalls(RuleBallRecord* balls, const TableGeometry& table, MatchState& match, int firstCounted) {
  auto anyDown = [&] {
    for (int n = firstCounted; n <= kLastBall; ++n) {
      if (balls[n].Pocket != kNoPocket) return true;
    }
    return false;
  };
  for (int player = 0; player < 2; ++player) {
    // The anyDown test also bounds the downward search below, which has no limit of its own. With
    // debts 2 and 1 and balls 4, 9 and 12 down, player 0 returns 12 and 9, then player 1 returns
    // 4.
    while (match.Fouls[player] > 0 && anyDown()) {
      int ball = kLastBall;
      while (balls[ball].Pocket == kNoPocket) --ball;
      // The debt drops only after a ball is placed, so a full table leaves the rest owed.
      if (!PutOnFootRow(balls, ball, table)) return;
      match.Fouls[player] -= 1;
    }
  }
}

int JudgeEightPointFrame(MatchState& match) {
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
