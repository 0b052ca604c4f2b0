/*
 * Sets up a frame: places balls on the table, clears per-frame match fields and picks who breaks
 * first. RackTriangle puts each ball down through RackBall. DrawFirstFrameBreaker reads Frames,
 * which ResetFrameFields leaves alone, so either may run first.
 */
#include "rules/common/rack.h"

#include <cmath>

#include "rules/common/generator.h"

namespace rules {

void RackBall(RuleBallRecord& ball, float x, float y, float z) {
  ball.Position = Vec3{x, y, z};
  ball.InPlay = 1;
  ball.LeftTable = 0;
  ball.Pocket = -1;
  ball.HitCount = 0;
  ball.CushionCount = 0;
}

float RackTriangle(RuleBallRecord* balls, const RackRow* rows, int rowCount, float pitch, float halfPitch,
                   float apexZ, float height) {
  const double rowSpacing = static_cast<double>(halfPitch) * std::sqrt(3.0);
  float z = apexZ;
  for (int n = 0; n < rowCount; ++n) {
    z = static_cast<float>(static_cast<double>(apexZ) + n * rowSpacing);
    // Centres the row: five balls at pitch 60.02 start at x = -120.04 and end at +120.04.
    const float firstX = -pitch / 2.0f * static_cast<float>(rows[n].Count - 1);
    for (int k = 0; k < rows[n].Count; ++k) {
      RackBall(balls[rows[n].Balls[k]], firstX + static_cast<float>(k) * pitch, height, z);
    }
  }
  return z;
}

void ResetFrameFields(MatchState& match, int32_t ballOn) {
  for (int i = 0; i < 2; ++i) {
    match.Fouls[i] = 0;
    match.Score[i] = 0;
    match.CalledPocket[i] = -1;
    match.BallOn[i] = ballOn;
  }
}

// From the second frame on, Shooter and Message stay as the caller set them. Only the
// ModuleGenerator case takes a number from the generator.
void DrawFirstFrameBreaker(MatchState& match, BreakerDraw draw, int32_t random) {
  if (match.Frames[0] != 0 || match.Frames[1] != 0) return;
  bool playerA = false;
  switch (draw) {
    case BreakerDraw::RandomBelowHalf: playerA = random < 16383; break;
    case BreakerDraw::RandomAtMostHalf: playerA = random <= 16383; break;
    case BreakerDraw::RandomOdd: playerA = (random % 2) != 0; break;
    case BreakerDraw::ModuleGenerator: playerA = DrawRandom() <= 16383; break;
  }
  match.Shooter = playerA ? match.IdA : match.IdB;
  match.Message = MES_BREAKS;
}

}  // namespace rules
