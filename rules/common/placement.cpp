/*
 * Moves the cue ball while it is in hand, either by mouse steps within a zone or by searching for
 * a good spot. MoveByHand first pulls the ball into its zone through KeepInZone, then accepts or
 * refuses each axis of the step. SearchCueSpot tries rings of spots around the target balls,
 * scores each with the caller's function and falls back to a grid scan if nothing qualifies and
 * the ball lies blocked. Both write the result into the cue ball's record.
 */
#include "rules/common/placement.h"

#include <cmath>
#include <initializer_list>

namespace rules {

namespace {

// Mouse input arrives as ten times the counts, so one count moves the ball 10 * 0.2 = 2 mm.
constexpr float kHandStep = 0.2f;
constexpr float kDRadiusSq = 85264.0f;  // 292 mm round the middle of the baulk line

bool InsideX(const TableGeometry& table, float radius, float x) {
  return std::fabs(x) <= table.HalfWidth - radius;
}

bool InsideZ(const TableGeometry& table, float radius, float z) {
  return std::fabs(z) <= table.HalfLength - radius;
}

// The line lies 700 mm from the negative end: a half length of 1800 puts it at z = -1100.
float BaulkLine(const TableGeometry& table) { return 700.0f - table.HalfLength; }

// Free of every object ball, pocketed or not, by more than a ball's width.
bool ClearOfObjectBalls(const RuleBallRecord* balls, int lastObject, float x, float z) {
  for (int n = 1; n <= lastObject; ++n) {
    const float dx = balls[n].Position.x - x;
    const float dz = balls[n].Position.z - z;
    // 3364 is 58 squared, two radii of 29 mm; balls that exactly touch count as blocked.
    if (dx * dx + dz * dz <= 3364.0f) return false;
  }
  return true;
}

// Tests the full circle; MoveByHand cuts it to the half behind the baulk line.
bool InsideD(const TableGeometry& table, float x, float z) {
  const float dz = z - BaulkLine(table);
  return x * x + dz * dz < kDRadiusSq;
}

float Clamp(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

void KeepInZone(RuleBallRecord& cue, const TableGeometry& table, HandZone zone, float radius) {
  if (zone != HandZone::Near && zone != HandZone::Far && zone != HandZone::Anywhere) return;
  Vec3& p = cue.Position;
  const float xLimit = table.HalfWidth - radius;
  const float zLimit = table.HalfLength - radius;
  // The negated comparisons also catch NaN limits, so a table too small for the ball or a
  // non-finite position leaves the ball where it is.
  if (!(xLimit >= 0.0f) || !(zLimit >= 0.0f) || !std::isfinite(p.x) || !std::isfinite(p.z)) return;
  p.x = Clamp(p.x, -xLimit, xLimit);
  float low = -zLimit;
  float high = zLimit;
  if (zone == HandZone::Near) high = std::fmin(high, -table.HalfLength / 2.0f);
  if (zone == HandZone::Far) low = std::fmax(low, table.HalfLength / 2.0f);
  p.z = Clamp(p.z, low, high);
}

Vec3 MoveByHand(RuleBallRecord& cue, const TableGeometry& table, HandZone zone, float radius, float dx, float dz,
                float liftedHeight) {
  Vec3& p = cue.Position;
  if (zone == HandZone::None) return p;
  // Without this, a ball starting far outside its zone could stick, because every small step would
  // still end outside and be refused.
  KeepInZone(cue, table, zone, radius);
  float nx = p.x + kHandStep * dx;
  float nz = p.z - kHandStep * dz;
  if (zone == HandZone::Far) {
    // The far end is seen from the other side of the table.
    nx = p.x - kHandStep * dx;
    nz = p.z + kHandStep * dz;
  }
  const float head = -table.HalfLength / 2.0f;
  const float foot = table.HalfLength / 2.0f;
  switch (zone) {
    case HandZone::Near:
    case HandZone::Far:
    case HandZone::Anywhere: {
      // Each axis is judged alone, so a ball pushed diagonally against a cushion still slides
      // along it.
      if (InsideX(table, radius, nx)) p.x = nx;
      bool zOk = InsideZ(table, radius, nz);
      if (zone == HandZone::Near) zOk = zOk && nz <= head;
      if (zone == HandZone::Far) zOk = zOk && nz >= foot;
      if (zOk) p.z = nz;
      break;
    }
    case HandZone::D:
      if (InsideD(table, nx, p.z)) p.x = nx;
      // Uses the x just accepted, so the two separate moves cannot together leave the circle.
      if (InsideD(table, p.x, nz) && nz <= BaulkLine(table)) p.z = nz;
      break;
    case HandZone::None:
      break;
  }
  p.y = liftedHeight;
  return p;
}

// Applies no limits and keeps the height; staying on the table depends on the step passed in.
Vec3 StepCueBall(RuleBallRecord& cue, float dx, float dz) {
  cue.Position.x += dx;
  cue.Position.z += dz;
  return cue.Position;
}

// Tries centres 108 mm from each target, every angleStepDegrees, which must be above zero or the
// loop never ends; a step of 30 gives 12 spots per target. The lowest cost wins, and the first
// spot found keeps a tie.
Vec3 SearchCueSpot(RuleBallRecord* balls, const TableGeometry& table, MatchState& match, const int* targets,
                   int targetCount, int angleStepDegrees, int lastObject, CueSpotScore score) {
  constexpr float kDistance = 108.0f;
  constexpr float kClearanceSq = 3364.0f;
  constexpr float kDegree = 0.0174444f;
  constexpr float kHeight = 29.0f;
  constexpr float kRadius = 29.0f;
  int32_t probe = 2;
  float best = 10000.0f;
  Vec3 bestSpot = balls[0].Position;
  for (int t = 0; t < targetCount; ++t) {
    const Vec3 target = balls[targets[t]].Position;
    for (int a = 0; a < 360; a += angleStepDegrees) {
      const float angle = static_cast<float>(a) * kDegree;
      const float x = target.x - kDistance * std::cos(angle);
      const float z = target.z - kDistance * std::sin(angle);
      if (!InsideX(table, kRadius, x) || !InsideZ(table, kRadius, z)) continue;
      bool clear = true;
      for (int n = 1; n <= lastObject && clear; ++n) {
        // Balls out of play do not block a ring spot, although ClearOfObjectBalls below does count
        // them.
        if (balls[n].InPlay == 0) continue;
        const float ex = balls[n].Position.x - x;
        const float ez = balls[n].Position.z - z;
        clear = ex * ex + ez * ez > kClearanceSq;
      }
      if (!clear) continue;
      // The score function receives the balls array, so the candidate must be in place before the
      // call.
      balls[0].Position = Vec3{x, kHeight, z};
      // Reset for each spot because score gets probe by pointer, for two arguments at once, and
      // may change it.
      probe = 2;
      const float cost = score(table, balls, &probe, &probe, match, 10);
      if (cost < best) {
        best = cost;
        bestSpot = balls[0].Position;
      }
    }
  }
  // With no qualifying spot bestSpot is still where the ball lay.
  balls[0].Position = bestSpot;
  if (best >= 10000.0f && !ClearOfObjectBalls(balls, lastObject, bestSpot.x, bestSpot.z)) {
    // The session asks again until the spot is free; the search would give
    // the same blocked spot every time, so take the first free one instead.
    for (float z = -table.HalfLength + kRadius; z <= table.HalfLength - kRadius; z += 10.0f) {
      for (float x = 0.0f; x <= table.HalfWidth - kRadius; x += 10.0f) {
        // Works outward from the middle line, trying both sides at each distance, so the spot
        // nearest that line wins in the first row with room.
        for (const float side : {x, -x}) {
          if (ClearOfObjectBalls(balls, lastObject, side, z)) {
            balls[0].Position = Vec3{side, kHeight, z};
            return balls[0].Position;
          }
        }
      }
    }
  }
  return balls[0].Position;
}

}  // namespace rules
