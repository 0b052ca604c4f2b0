/*
 * Referees the games where the lowest ball must be hit first, and places the cue ball afterwards.
 * RotationReferee judges a shot, respots balls, counts fouls and decides who plays next.
 * RotationFrameEnd relies on that result: the top ball is back on the table after a foul, and a
 * legal potter still has the turn. RotationPlaceCueBall uses the inHandMode the referee set.
 */
#include "rules/common/rotation.h"

#include "rules/common/generator.h"
#include "rules/common/referee_kit.h"

namespace rules {

namespace {

constexpr float kRadius = 29.0f;

Vec3 FoulCueSpot(const RotationRules& rules, const TableGeometry& table) {
  if (rules.HighCueSpot) return Vec3{0.0f, 87.0f, -table.HalfLength / 2.0f};
  return Vec3{0.0f, 29.0f, 609.0f - table.HalfLength};
}

void RespotOnLongAxis(RuleBallRecord* after, const TableGeometry& table, int ball, int lastChecked) {
  const float z = LongAxisRespotZ(table, after, 1, lastChecked, kRadius);
  PutBack(after[ball], 0.0f, kRadius, z);
}

}  // namespace

// With balls 1 and 2 potted the answer is 3. A ball that left the table without a pocket still
// counts as on.
int RotationBallOn(const RuleBallRecord* balls, int topBall) {
  for (int n = 1; n <= topBall; ++n) {
    if (balls[n].Pocket == kNoPocket) return n;
  }
  return topBall;
}

void RotationReferee(const RotationRules& rules, const RuleBallRecord* before, RuleBallRecord* after,
                     const TableGeometry& table, MatchState& match, int32_t& inHandMode, int32_t& shotCount) {
  const int top = rules.TopBall;
  match.Message = MES_NONE;
  shotCount += 1;
  const int k = match.ShooterIndex();
  // Taken from the records before the shot, since the shot itself may have potted the ball on.
  const int ballOn = RotationBallOn(before, top);
  const RuleBallRecord& cue = after[0];

  // Later tests overwrite the message of earlier ones.
  bool foul = false;
  auto fault = [&](int32_t message) {
    foul = true;
    match.Message = message;
  };
  if (NoBallDrivenOrPotted(before, after, 1, top)) fault(MES_NO_RAIL);
  // A miss has no first ball to compare; it is already a foul through the no-rail test.
  if (cue.HitCount > 0 && cue.Hits[0] != ballOn) fault(MES_WRONG_FIRST_BALL);
  if (cue.LeftTable != 0) fault(MES_BALL_OFF_TABLE);
  if (cue.Pocket != kNoPocket) fault(MES_CUE_BALL_POCKETED);
  for (int n = 1; n <= top; ++n) {
    if (after[n].LeftTable != 0) {
      fault(MES_BALL_OFF_TABLE);
      break;
    }
  }

  const int pots = CountPocketChanges(before, after, 0, top);

  if (rules.RespotsEveryPot) {
    for (int n = 1; n <= top; ++n) {
      // Balls potted legally in earlier shots stay down; only this shot's pots are undone.
      const bool potOnFoul = foul && PottedThisShot(before[n], after[n]);
      if (after[n].LeftTable != 0 || potOnFoul) RespotOnLongAxis(after, table, n, rules.LastChecked);
    }
  } else {
    // A lower ball that left the table would stay the ball on for ever
    // while nobody can reach it: it comes back like the top ball.
    for (int n = 1; n < top; ++n) {
      if (after[n].LeftTable != 0) RespotOnLongAxis(after, table, n, top);
    }
    // If the top ball stayed down after a foul, RotationFrameEnd would award the frame to the
    // shooter.
    if (after[top].LeftTable != 0 || (foul && after[top].Pocket != kNoPocket)) {
      RespotOnLongAxis(after, table, top, rules.LastChecked);
    }
  }

  if (foul) {
    match.Fouls[k] += 1;
    const Vec3 spot = FoulCueSpot(rules, table);
    PutBack(after[0], spot.x, spot.y, spot.z);
    inHandMode = 2;
    // shotCount was raised on entry, so 1 means the break. Setting it to 0 makes the replayed
    // break count as 1 again, while the foul still stands.
    if (rules.RespotsEveryPot && shotCount == 1) {
      // A foul on the break: the break is played again from behind the head string.
      inHandMode = 1;
      shotCount = 0;
    }
  } else {
    // A clean shot ends the run, so three fouls lose only when they are consecutive.
    match.Fouls[k] = 0;
    if (pots > 0) {
      match.BallOn[0] = match.BallOn[1] = RotationBallOn(after, top);
      // Leaves before PassTurn: the shooter plays on and Message stays MES_NONE.
      return;
    }
  }

  if (match.Message == MES_NONE) match.Message = MES_TURN_PASSES;
  match.PassTurn();
  // Read after the respots, so a lower ball that came back is on again.
  match.BallOn[0] = match.BallOn[1] = RotationBallOn(after, top);
}

int RotationFrameEnd(const RotationRules& rules, MatchState& match, const RuleBallRecord* balls) {
  match.Message = MES_NONE;
  int winner;
  // Fouls are tested before the top ball, so a third foul loses the frame whatever lies in the
  // pockets.
  if (match.Fouls[0] >= 3) {
    winner = 1;
  } else if (match.Fouls[1] >= 3) {
    winner = 0;
  } else if (balls[rules.TopBall].Pocket == kNoPocket) {
    return 0;
  } else {
    winner = match.ShooterIndex();
  }
  return AwardFrame(match, winner);
}

Vec3 RotationPlaceCueBall(int topBall, RuleBallRecord* balls, const TableGeometry& table, int32_t inHandMode,
                          MatchState& match, float dx, float dz, int32_t random, CueSpotScore score) {
  RuleBallRecord& cue = balls[0];
  if (match.Shooter >= 0) {
    if (inHandMode == 1) return MoveByHand(cue, table, HandZone::Near, kRadius, dx, dz, kLiftedHeight);
    if (inHandMode == 2 && match.Shooter != 0) {
      return MoveByHand(cue, table, HandZone::Anywhere, kRadius, dx, dz, kLiftedHeight);
    }
    return cue.Position;
  }
  if (inHandMode == 1) {
    KeepInZone(cue, table, HandZone::Near, kRadius);
    // Both steps follow from the argument; the x draw must come before the z draw to keep the same
    // result. Draws of 0 give (-116, 0), draws of 32767 give (116, -116).
    SeedRandom(static_cast<uint32_t>(random));
    const float sx = static_cast<float>(DrawRandom()) * 232.0f / 32767.0f - 116.0f;
    const float sz = -static_cast<float>(DrawRandom()) * 116.0f / 32767.0f;
    return StepCueBall(cue, sx, sz);
  }
  if (inHandMode == 2) {
    SeedRandom(static_cast<uint32_t>(random));
    // The computer looks for a position on one ball only, the lowest without a pocket.
    const int target = RotationBallOn(balls, topBall);
    return SearchCueSpot(balls, table, match, &target, 1, 3, topBall, score);
  }
  return cue.Position;
}

}  // namespace rules
