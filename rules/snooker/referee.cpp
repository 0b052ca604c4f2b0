#include "rules/common/generator.h"
#include "rules/common/module.h"
#include "rules/common/referee_fouls.h"
#include "rules/common/referee_kit.h"

namespace rules {

namespace {

constexpr int kLastRed = 15;
constexpr int kYellow = 16;
constexpr int kBlack = 21;
constexpr int kLastBall = 21;
constexpr int kMinimumPenalty = 4;
constexpr float kRespotHeight = 29.0f;
constexpr float kRadius = 29.0f;
constexpr float kTouchingSq = 3364.0f;  // two radii, squared

bool IsRed(int ball) { return ball >= 1 && ball <= kLastRed; }
bool IsColour(int ball) { return ball >= kYellow && ball <= kBlack; }

// A red 1, yellow 2 ... black 7; anything that is no object ball 0.
int BallValue(int ball) {
  if (IsRed(ball)) return 1;
  if (IsColour(ball)) return ball - 14;
  return 0;
}

// On the table: in play and not sitting in a pocket.
bool OnTable(const RuleBallRecord& ball) { return ball.InPlay != 0 && ball.Pocket == kNoPocket; }

bool AnyRedInPlay(const RuleBallRecord* balls) {
  for (int n = 1; n <= kLastRed; ++n) {
    if (balls[n].InPlay != 0) return true;
  }
  return false;
}

bool AnyObjectBallOnTable(const RuleBallRecord* balls) {
  for (int n = 1; n <= kLastBall; ++n) {
    if (OnTable(balls[n])) return true;
  }
  return false;
}

// Lowest colour still in play; the black when none is.
int LowestColourInPlay(const RuleBallRecord* balls) {
  for (int n = kYellow; n <= kBlack; ++n) {
    if (balls[n].InPlay != 0) return n;
  }
  return kBlack;
}

float BaulkZ(const TableGeometry& table) { return 700.0f - table.HalfLength; }

// The black's spot lies about 5 mm nearer baulk than its rack place, which
// hangs off the last row of reds.
SpotXZ ColourSpot(int colour, const TableGeometry& table) {
  const float baulk = BaulkZ(table);
  const float foot = table.HalfLength / 2.0f;
  switch (colour) {
    case 16: return {292.0f, baulk};
    case 17: return {-292.0f, baulk};
    case 18: return {0.0f, baulk};
    case 19: return {0.0f, 0.0f};
    case 20: return {0.0f, foot};
    default: return {0.0f, (foot + 287.918f + table.HalfLength) / 2.0f};
  }
}

// A ball that left the table lies off it, wherever its last place was.
bool PlaceIsFree(const RuleBallRecord* balls, int self, float x, float z) {
  for (int n = 0; n <= kLastBall; ++n) {
    if (n == self || balls[n].LeftTable != 0) continue;
    const float dx = balls[n].Position.x - x;
    const float dz = balls[n].Position.z - z;
    if (dx * dx + dz * dz < kTouchingSq) return false;
  }
  return true;
}

// Own spot, then the spots from the black down, then the long axis from the
// own spot towards the foot cushion. Beyond that the axis towards baulk and
// parallel lines are tried, so a crowded foot end never leaves the colour in
// the pocket it fell into.
bool FindColourPlace(const RuleBallRecord* balls, int colour, const TableGeometry& table, SpotXZ* place) {
  const SpotXZ own = ColourSpot(colour, table);
  if (PlaceIsFree(balls, colour, own.x, own.z)) {
    *place = own;
    return true;
  }
  for (int other = kBlack; other >= kYellow; --other) {
    const SpotXZ spot = ColourSpot(other, table);
    if (PlaceIsFree(balls, colour, spot.x, spot.z)) {
      *place = spot;
      return true;
    }
  }
  const int start = static_cast<int>(own.z);
  const int limit = static_cast<int>(table.HalfLength - kRadius);
  for (int z = start; z < limit; ++z) {
    if (PlaceIsFree(balls, colour, 0.0f, static_cast<float>(z))) {
      *place = {0.0f, static_cast<float>(z)};
      return true;
    }
  }
  const float widthLimit = table.HalfWidth - kRadius;
  for (int column = 0; static_cast<float>(column) * 2.0f * kRadius <= widthLimit; ++column) {
    for (int side = -1; side <= 1; side += 2) {
      if (column == 0 && side == 1) continue;
      const float x = static_cast<float>(side * column) * 2.0f * kRadius;
      for (int z = (column == 0 ? start - 1 : limit - 1); z > -limit; --z) {
        if (PlaceIsFree(balls, colour, x, static_cast<float>(z))) {
          *place = {x, static_cast<float>(z)};
          return true;
        }
      }
    }
  }
  return false;
}

void RespotColour(RuleBallRecord* balls, int colour, const TableGeometry& table) {
  RuleBallRecord& ball = balls[colour];
  SpotXZ place{ball.Position.x, ball.Position.z};
  FindColourPlace(balls, colour, table, &place);
  PutBack(ball, place.x, kRespotHeight, place.z);
}

void CueBallInHand(RuleBallRecord& cue, const TableGeometry& table, int32_t& inHandMode) {
  PutBack(cue, 0.0f, 0.0f, BaulkZ(table) - 87.0f);
  inHandMode = 1;
}

// Keeps the highest penalty; the message of a lower later foul would hide
// the one that decided the penalty.
void AddFoul(bool& foul, int& penalty, MatchState& match, int value, int32_t message) {
  if (!(foul && value < penalty)) {
    match.Message = message;
    if (value > penalty) penalty = value;
  }
  foul = true;
}

}  // namespace

bool AnswerNomination(int32_t query, RuleBallRecord* balls, const TableGeometry&, MatchState& match, int32_t) {
  const int k = match.ShooterIndex();
  switch (query) {
    case 1:
      return false;
    case 2:
      return IsColour(match.BallOn[k]);
    case 0:
      if (!AnyRedInPlay(balls)) {
        match.BallOn[k] = LowestColourInPlay(balls);
        match.ColourOn[0] = 1;
        return false;
      }
      if (match.ColourOn[0] == 1) return true;
      match.BallOn[k] = 1;
      return false;
    default:
      return false;
  }
}

void RefereeShot(const RuleBallRecord* before, RuleBallRecord* after, const TableGeometry& table,
                 MatchState& match, int32_t&, int32_t& inHandMode, int32_t& shotCount) {
  match.Message = MES_NONE;
  shotCount += 1;
  const int k = match.ShooterIndex();
  const int opponent = 1 - k;
  const bool colourOn = match.ColourOn[0] == 1;
  const int ballOn = match.BallOn[k];

  int penalty = kMinimumPenalty;
  if (colourOn && BallValue(ballOn) > penalty) penalty = BallValue(ballOn);
  bool foul = false;

  RuleBallRecord& cue = after[0];
  if (const int32_t message = CueBallFoul(cue); message != MES_NONE) {
    foul = true;
    match.Message = message;
  }

  int wrongPotValue = -1;
  for (int n = 1; n <= kLastBall; ++n) {
    if (!PocketChanged(before[n], after[n])) continue;
    const bool wrong = colourOn ? (IsRed(n) || n != ballOn) : IsColour(n);
    if (wrong) wrongPotValue = BallValue(n);
  }
  if (wrongPotValue >= 0) AddFoul(foul, penalty, match, wrongPotValue, MES_WRONG_BALL_POTTED);

  if (cue.HitCount > 0) {
    const int first = cue.Hits[0];
    const bool wrong = colourOn ? first != ballOn : IsColour(first);
    if (wrong) AddFoul(foul, penalty, match, BallValue(first), MES_WRONG_FIRST_BALL);
  }

  if (!foul) {
    int points = 0;
    for (int n = 1; n <= kLastBall; ++n) {
      if (PocketChanged(before[n], after[n])) points += BallValue(n);
    }
    match.Score[k] += points;
    match.ColourOn[0] = -match.ColourOn[0];
    if (points == 0) {
      match.Message = MES_TURN_PASSES;
      match.PassTurn();
      match.ColourOn[0] = -1;
    }
  } else {
    match.Score[opponent] += penalty;
    match.PassTurn();
    match.ColourOn[0] = -1;
  }

  // A red forced off the table stays off; marking it out of play lets the
  // frame reach its end instead of waiting for a ball nobody can strike.
  for (int n = 1; n <= kLastRed; ++n) {
    if (after[n].LeftTable != 0) after[n].InPlay = 0;
  }

  const bool redsRemain = AnyRedInPlay(after);
  for (int colour = kBlack; colour >= kYellow; --colour) {
    RuleBallRecord& ball = after[colour];
    const bool down = ball.Pocket != kNoPocket;
    // A colour off the table always comes back: left off, the frame could
    // never be completed fairly.
    bool respot = ball.LeftTable != 0;
    if (down) respot = respot || redsRemain || (foul && before[colour].Pocket == kNoPocket);
    if (respot) RespotColour(after, colour, table);
  }

  if (cue.LeftTable != 0 || cue.Pocket != kNoPocket) CueBallInHand(cue, table, inHandMode);

  if (!AnyObjectBallOnTable(after) && match.Score[0] == match.Score[1]) {
    CueBallInHand(cue, table, inHandMode);
    PutBack(after[kBlack], 0.0f, kRespotHeight, ColourSpot(kBlack, table).z);
    match.Shooter = DrawRandom() <= 16383 ? match.IdA : match.IdB;
    match.Message = MES_RESPOTTED_DECIDER;
  }

  if (!redsRemain) match.ColourOn[0] = 1;
  match.BallOn[0] = -1;
  match.BallOn[1] = -1;
  if (!AnyRedInPlay(after)) {
    match.BallOn[match.ShooterIndex()] = LowestColourInPlay(after);
    match.ColourOn[0] = 1;
  }
}

int JudgeFrameEnd(MatchState& match, RuleBallRecord* balls) {
  match.Message = MES_NONE;
  if (AnyObjectBallOnTable(balls)) return 0;
  const int winner = match.Score[0] > match.Score[1] ? 0 : 1;
  match.Shooter = winner == 0 ? match.IdA : match.IdB;
  return AwardFrame(match, winner);
}

}  // namespace rules
