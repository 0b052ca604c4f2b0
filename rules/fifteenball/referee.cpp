#include "rules/common/module.h"
#include "rules/common/referee_fouls.h"
#include "rules/common/referee_kit.h"

namespace rules {

namespace {
constexpr int kLastObject = 15;
constexpr float kRadius = 29.0f;
constexpr int32_t kFoulPenalty = 3;
}  // namespace

bool AnswerNomination(int32_t, RuleBallRecord*, const TableGeometry&, MatchState&, int32_t) { return false; }

void RefereeShot(const RuleBallRecord* before, RuleBallRecord* after, const TableGeometry& table,
                 MatchState& match, int32_t&, int32_t& inHandMode, int32_t& shotCount) {
  match.Message = MES_NONE;
  shotCount += 1;
  const int k = match.ShooterIndex();
  const RuleBallRecord& cue = after[0];

  bool foul = false;
  auto fault = [&](int32_t message) {
    foul = true;
    match.Message = message;
  };
  if (const int32_t message = PoolStrokeFoul(before, after, kLastObject); message != MES_NONE) fault(message);
  for (int n = 1; n <= kLastObject; ++n) {
    if (after[n].LeftTable != 0) {
      fault(MES_BALL_OFF_TABLE);
      break;
    }
  }

  // Scored before the respots, which give the Pocket back.
  int32_t points = 0;
  for (int n = 1; n <= kLastObject; ++n) {
    if (PocketChanged(before[n], after[n])) points += n;
  }
  const bool anyPocketChanged = CountPocketChanges(before, after, 0, kLastObject) > 0;

  // The cue ball is checked too: after most fouls it stays where it lies,
  // and a ball respotted onto it would overlap it.
  for (int n = 1; n <= kLastObject; ++n) {
    if (after[n].LeftTable != 0 || (foul && PottedThisShot(before[n], after[n]))) {
      PutBack(after[n], 0.0f, kRadius, LongAxisRespotZ(table, after, 0, kLastObject, kRadius));
    }
  }

  if (cue.LeftTable != 0 || cue.Pocket != kNoPocket) {
    PutBack(after[0], 0.0f, 0.0f, 609.0f - table.HalfLength);
    inHandMode = 1;
  }

  if (foul) {
    match.Score[k] -= kFoulPenalty;
  } else {
    match.Score[k] += points;
    if (anyPocketChanged) return;
  }

  if (match.Message == MES_NONE) match.Message = MES_TURN_PASSES;
  match.PassTurn();
}

int JudgeFrameEnd(MatchState& match, RuleBallRecord* balls) {
  match.Message = MES_NONE;
  int32_t rest = 0;
  for (int n = 1; n <= kLastObject; ++n) {
    if (balls[n].Pocket == kNoPocket) rest += n;
  }
  const int32_t low = match.Score[0] < match.Score[1] ? match.Score[0] : match.Score[1];
  const int32_t high = match.Score[0] < match.Score[1] ? match.Score[1] : match.Score[0];
  if (rest > 0 && low + rest >= high) return 0;
  // The player ahead wins; a foul by the leader ends the frame with the
  // other player to shoot. Level scores only with no ball left: the shooter.
  int winner = match.ShooterIndex();
  if (match.Score[0] != match.Score[1]) winner = match.Score[0] > match.Score[1] ? 0 : 1;
  return AwardFrame(match, winner);
}

}  // namespace rules
