/*
 * Answers the planners' geometric questions: whether a rolling ball's corridor is free, and
 * whether a leg crosses a cushion line. IsPathBlocked runs two edge rays past the balls through
 * RayHitsBall, while CrossesRail builds six cushion segments and hands them to SegmentsIntersect.
 * Nothing is stored between calls.
 */
#include "rules/common/planner/geometry.h"

#include "rules/common/planner/records_view.h"

namespace rules {

namespace {

// One edge ray against one ball; the larger root of the ray-circle equation
// decides. `limit` rejects hits at or beyond the end of the direction.
bool RayHitsBall(PlanVec edge, PlanVec d, float a, float r, PlanVec ball, bool limit) {
  const float ex = edge.x - ball.x;
  const float ez = edge.z - ball.z;
  // Height counts too: a ball whose centre is r or more above or below the ray's height r can
  // never be hit.
  const float ey = r - ball.y;
  const float b = 2.0f * (ex * d.x + ez * d.z);
  const float c = ex * ex + ey * ey + ez * ez - r * r;
  const float disc = b * b - 4.0f * a * c;
  if (!(disc > 0.0f) || a == 0.0f) {
    return false;
  }
  // This is where the ray leaves the circle, so a start already inside it still counts. With r =
  // 29, a direction 100 mm long and a ball 80 mm ahead, t is 1.09, which `limit` rejects.
  const float t = (std::sqrt(disc) - b) / (2.0f * a);
  if (!(t > 0.0f)) {
    return false;
  }
  return !limit || t < 1.0f;
}

}  // namespace

bool IsPathBlocked(const PathTestConfig& config, const RuleBallRecord* balls, PlanVec start, PlanVec dir,
                   int skipA, int skipB) {
  const PlanVec d{dir.x, 0.0f, dir.z};
  const float a = d.x * d.x + d.z * d.z;
  const PlanVec n = Unit(PlanVec{-d.z, 0.0f, d.x});
  const float r = config.clearance;
  // The rays run one clearance to either side of the path. With a clearance of 29, a ball 40 mm to
  // one side is 11 mm from that side's ray and blocks.
  PlanVec e1 = Add(start, Scale(r, n));
  PlanVec e2 = Sub(start, Scale(r, n));
  e1.y = r;
  e2.y = r;
  for (int ray = 0; ray < 2; ++ray) {
    const PlanVec edge = ray == 0 ? e1 : e2;
    const bool limit = ray == 1 && config.farLimit;
    for (int i = 0; i < config.ballCount; ++i) {
      if (i == skipA || i == skipB) {
        continue;
      }
      if (RayHitsBall(edge, d, a, r, BallPosition(balls[i]), limit)) {
        return true;
      }
    }
  }
  return false;
}

bool SegmentsIntersect(PlanVec p1, PlanVec p2, PlanVec q1, PlanVec q2) {
  // Only the first segment is tested for being parallel to an axis. CrossesRail must therefore
  // pass its end cushions, which have constant z, as the second segment.
  if (p2.x == p1.x || p2.z == p1.z) {
    return false;
  }
  const float dx = p2.x - p1.x;
  const float dz = p2.z - p1.z;
  const float ex = q2.x - q1.x;
  const float ez = q2.z - q1.z;
  const float denom = ex * dz - ez * dx;
  // Parallel segments: the division below would give inf or NaN.
  if (denom == 0.0f) {
    return false;
  }
  const float u = ((q1.z - p1.z) * dx - (q1.x - p1.x) * dz) / denom;
  // u runs along q1-q2 and t along p1-p2. For (0, 0)-(2, 2) and (0, 2)-(2, 0) both come out as
  // 0.5.
  const float t = ((q1.x - p1.x) + u * ex) / dx;
  return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

bool CrossesRail(PlanVec a, PlanVec b, const TableGeometry& table, float inset) {
  const float sideX = table.HalfWidth - inset;
  const float cornerX = table.CornerJawSideX - inset;
  for (int i = -1; i <= 1; i += 2) {
    for (int j = -1; j <= 1; j += 2) {
      const PlanVec q1{i * sideX, 0.0f, j * table.SideMouthZ};
      const PlanVec q2{i * cornerX, 0.0f, j * table.CornerJawSideZ};
      if (SegmentsIntersect(a, b, q1, q2)) {
        return true;
      }
    }
  }
  const float endZ = table.HalfLength - inset;
  for (int j = -1; j <= 1; j += 2) {
    const PlanVec q1{-table.CornerJawEndX, 0.0f, j * endZ};
    const PlanVec q2{table.CornerJawEndX, 0.0f, j * endZ};
    if (SegmentsIntersect(a, b, q1, q2)) {
      return true;
    }
  }
  return false;
}

}  // namespace rules
