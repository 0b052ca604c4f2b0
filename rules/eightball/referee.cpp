#include "rules/common/module.h"
#include "rules/common/referee_fouls.h"
#include "rules/common/referee_kit.h"

namespace rules {

namespace {

constexpr int kEight = 8;
constexpr int kLastObject = 15;
constexpr float kRadius = 29.0f;

// Score holds the group: 0 open, 1 solids, 2 stripes, 3 rack won.
constexpr int32_t kSolids = 1;
constexpr int32_t kStripes = 2;
constexpr int32_t kRackWon = 3;

// The ball the player of element i is suggested to play next.
int32_t SuggestedBall(const RuleBallRecord* balls, int32_t group) {
  int first = 0;
  if (group == kSolids) first = 1;
  if (group == kStripes) first = 9;
  if (first == 0) return -1;
  for (int n = first; n < first + 7; ++n) {
    if (balls[n].Pocket == kNoPocket) return n;
  }
  return kEight;
}

}  // namespace

bool AnswerNomination(int32_t query, RuleBallRecord*, const TableGeometry&, MatchState& match, int32_t shotCount) {
  if (shotCount == 0) return false;
  const int k = match.ShooterIndex();
  const int32_t ball = match.BallOn[k];
  const int32_t group = match.Score[k];
  switch (query) {
    case 0: return ball != kEight;
    case 1: return true;
    case 2:
      if (ball == kEight) return false;
      if (group == kStripes && ball < 9) return false;
      if (group == kSolids && (ball > 7 || ball < 1)) return false;
      return true;
    default: return false;
  }
}

void RefereeShot(const RuleBallRecord* before, RuleBallRecord* after, const TableGeometry& table,
                 MatchState& match, int32_t&, int32_t& inHandMode, int32_t& shotCount) {
  match.Message = MES_NONE;
  shotCount += 1;
  const bool isBreak = shotCount == 1;
  const int k = match.ShooterIndex();
  const int o = match.OpponentIndex();
  const RuleBallRecord& cue = after[0];

  bool foul = false;
  auto fault = [&](int32_t message) {
    foul = true;
    match.Message = message;
  };
  if (const int32_t message = PoolStrokeFoul(before, after, kLastObject); message != MES_NONE) fault(message);

  const int32_t called = match.BallOn[k];
  const bool calledPot = CalledPotMade(after, match, k, kLastObject);

  if (!foul && calledPot && !isBreak) {
    match.Score[k] = called < kEight ? kSolids : kStripes;
    match.Score[o] = called < kEight ? kStripes : kSolids;
  }

  if (!isBreak && cue.HitCount > 0) {
    const int32_t first = cue.Hits[0];
    const int32_t group = match.Score[k];
    bool wrong;
    if (called != kEight) {
      wrong = first == kEight || (group == kSolids && first > 7) || (group == kStripes && first < 9);
    } else {
      wrong = first != kEight;
    }
    if (wrong) fault(MES_WRONG_FIRST_BALL);
  }

  // An object ball off the table would keep its group, or the rack, from
  // ever being cleared: it comes back on the long axis, clear of the cue ball too.
  for (int n = 1; n <= kLastObject; ++n) {
    if (after[n].LeftTable != 0) {
      PutBack(after[n], 0.0f, kRadius, LongAxisRespotZ(table, after, 0, kLastObject, kRadius));
    }
  }

  const bool eightDown = after[kEight].Pocket != kNoPocket;
  const bool eightLost =
      eightDown && (foul || called != kEight || after[kEight].Pocket != match.CalledPocket[k]);
  match.InHandZone = 0;
  if (foul) {
    PutBack(after[0], 0.0f, 87.0f, -table.HalfLength / 2.0f - 29.0f);
    inHandMode = 2;
    match.InHandZone = 1;
  } else if (calledPot && eightDown && !eightLost) {
    // A called pot that drops the 8 early must not also win the rack for
    // the shooter: with both racks "won" player A would take the frame.
    match.Score[k] = kRackWon;
  }

  if (eightLost) {
    match.Score[o] = kRackWon;
    match.Message = MES_EIGHT_BALL_LOST;
  }

  if (foul || (!isBreak && !calledPot)) {
    if (match.Message == MES_NONE) match.Message = MES_TURN_PASSES;
    match.PassTurn();
  }

  match.BallOn[0] = match.BallOn[1] = -1;
  const int next = match.ShooterIndex();
  match.BallOn[next] = SuggestedBall(after, match.Score[next]);
  match.CalledPocket[0] = match.CalledPocket[1] = -1;
}

int JudgeFrameEnd(MatchState& match, RuleBallRecord*) {
  match.Message = MES_NONE;
  if (match.Score[0] == kRackWon) return AwardFrame(match, 0);
  if (match.Score[1] == kRackWon) return AwardFrame(match, 1);
  return 0;
}

}  // namespace rules
