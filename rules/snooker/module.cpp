/*
 * Sets up a snooker frame and places the cue ball before a shot. RackFrame puts balls 0 to 21 on
 * the table, then resets the match fields that PlaceCueBall and the referee read. PlaceCueBall
 * acts only while InHandZone is 1.
 */
#include "rules/common/generator.h"
#include "rules/common/module_exports.h"
#include "rules/common/placement.h"
#include "rules/common/pyramid_setup.h"
#include "rules/common/rack.h"

namespace rules {

namespace {
const char* GameName() { return "11_snooker"; }
constexpr float kRadius = 29.0f;
constexpr float kHeight = 30.0f;
}  // namespace

const ModuleConfig kModule = {GameName, 49, 3, 29.0f, 2, 22, 3, {6, 7, 8}, 1, 0, 0};

int RackFrame(const TableGeometry& table, RuleBallRecord* balls, MatchState& match, int32_t& inHandMode,
              int32_t) {
  match.Message = MES_NONE;
  const float foot = table.HalfLength / 2.0f;
  const float baulk = 700.0f - table.HalfLength;
  const float lastRow = RackTriangle(balls, pyramid::kPyramidRows, 5, 60.0f, 30.0f, foot + 60.0f, kHeight);
  RackBall(balls[16], 292.0f, kHeight, baulk);
  RackBall(balls[17], -292.0f, kHeight, baulk);
  RackBall(balls[18], 0.0f, kHeight, baulk);
  RackBall(balls[19], 0.0f, kHeight, 0.0f);
  RackBall(balls[20], 0.0f, kHeight, foot);
  // Midway between the rear edge of the reds and the foot cushion: with lastRow 1170 and
  // HalfLength 1800 this gives (1170 + 30 + 1800) / 2 = 1500.
  RackBall(balls[21], 0.0f, kHeight, (lastRow + 30.0f + table.HalfLength) / 2.0f);
  RackBall(balls[0], 0.0f, kHeight, baulk - 90.0f);
  inHandMode = 1;
  ResetFrameFields(match, -1);
  // Must be -1, not 0: the referee swaps red and colour by flipping the sign.
  match.ColourOn[0] = -1;
  match.InHandZone = 1;
  match.PassTurn();
  DrawFirstFrameBreaker(match, BreakerDraw::ModuleGenerator, 0);
  return 1;
}

int BallOnOf(const RuleBallRecord*) { return -1; }

Vec3 PlaceCueBall(RuleBallRecord* balls, const TableGeometry& table, int32_t, MatchState& match, float dx,
                  float dz, int32_t) {
  RuleBallRecord& cue = balls[0];
  if (match.InHandZone != 1) return cue.Position;
  if (match.Shooter >= 0) return MoveByHand(cue, table, HandZone::D, kRadius, dx, dz, kLiftedHeight);
  cue.Position.x = DrawRandom() < 16000 ? -145.0f : 145.0f;
  // Counts from the current z, so repeated calls add up; a draw of 32767 moves the ball 116.
  cue.Position.z -= static_cast<float>(DrawRandom()) * 116.0f / 32767.0f;
  return cue.Position;
}

bool MayChangeCueBall(int32_t) { return false; }

}  // namespace rules
