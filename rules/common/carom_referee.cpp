#include "rules/common/carom_referee.h"

#include "rules/common/referee_kit.h"

namespace rules::carom {

namespace {

constexpr int kRed = 2;
constexpr float kRespotHeight = 29.0f;
constexpr float kTouchingSq = 3364.0f;

// Some ball contact comes after some cushion contact in the event list.
bool BallAfterCushion(const RuleBallRecord& ball) {
  int32_t count = ball.EventCount;
  if (count > kContactListSize) count = kContactListSize;
  bool cushionSeen = false;
  for (int32_t i = 0; i < count; ++i) {
    if (ball.Events[i] == 0) {
      cushionSeen = true;
    } else if (ball.Events[i] == 1 && cushionSeen) {
      return true;
    }
  }
  return false;
}

bool TouchedBoth(const RuleBallRecord& cue, int otherCue) {
  return ListHolds(cue.Hits, cue.HitCount, otherCue) && ListHolds(cue.Hits, cue.HitCount, kRed);
}

// The break may not be played off the opponent's ball onto the red.
bool IsBarredBreakCarom(const RuleBallRecord& cue, int otherCue) {
  return cue.HitCount >= 2 && cue.Hits[0] == otherCue && cue.Hits[1] == kRed;
}

// Puts a ball that left the table back on the first of its spots that both
// other balls leave free; with none free it keeps its place. A ball still
// off the table blocks nothing: it is put back after this one.
void PutBackOnSpot(RuleBallRecord* balls, int ball, const SpotXZ (&spots)[3]) {
  auto blocks = [&](int other, const SpotXZ& spot) {
    return balls[other].LeftTable == 0 && !SpotIsClear(balls, other, other, spot.x, spot.z, kTouchingSq);
  };
  for (const SpotXZ& spot : spots) {
    if (!blocks((ball + 1) % 3, spot) && !blocks((ball + 2) % 3, spot)) {
      PutBack(balls[ball], spot.x, kRespotHeight, spot.z);
      return;
    }
  }
  PutBack(balls[ball], balls[ball].Position.x, balls[ball].Position.y, balls[ball].Position.z);
}

}  // namespace

void RefereeCaromShot(RuleBallRecord* after, const TableGeometry& table, MatchState& match, int32_t& cueBallIndex,
                      int32_t& shotCount, bool cushionFirst) {
  match.Message = MES_NONE;
  // Only balls 0 and 1 are cue balls; anything else would strike the red.
  const int c = cueBallIndex == 1 ? 1 : 0;
  const int o = c == 0 ? 1 : 0;
  RuleBallRecord& cue = after[c];

  const bool foul = cue.LeftTable != 0;
  if (foul) match.Message = MES_BALL_OFF_TABLE;

  bool point = TouchedBoth(cue, o);
  if (shotCount == 0 && IsBarredBreakCarom(cue, o)) point = false;
  if (cushionFirst && !BallAfterCushion(cue)) point = false;
  if (foul) point = false;

  const float head = -table.HalfLength / 2.0f;
  const float foot = table.HalfLength / 2.0f;
  const SpotXZ cueSpots[3] = {{0.0f, head}, {0.0f, foot}, {0.0f, 0.0f}};
  const SpotXZ redSpots[3] = {{0.0f, foot}, {0.0f, head}, {0.0f, 0.0f}};
  if (cue.LeftTable != 0) PutBackOnSpot(after, c, cueSpots);
  // The other balls come back too: a red or a cue ball left on the floor
  // would leave the frame without any possible point.
  if (after[o].LeftTable != 0) PutBackOnSpot(after, o, cueSpots);
  if (after[kRed].LeftTable != 0) PutBackOnSpot(after, kRed, redSpots);

  const int k = match.ShooterIndex();
  if (point) {
    match.Score[k] += 1;
  } else {
    if (match.Message == MES_NONE) match.Message = MES_TURN_PASSES;
    match.PassTurn();
    if (foul) match.Score[k] -= 1;
    cueBallIndex = o;
  }
  shotCount += 1;
}

int JudgeCaromFrame(MatchState& match) {
  match.Message = MES_NONE;
  if (match.Score[0] == match.TargetScore) return AwardFrame(match, 0);
  if (match.Score[1] == match.TargetScore) return AwardFrame(match, 1);
  return 0;
}

}  // namespace rules::carom
