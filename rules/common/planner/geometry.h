#pragma once
// Geometric predicates the pocket-game planners judge candidate shots with.
// Each module owns its own constants (PathTestConfig); the algorithm is shared.

#include "rules/common/planner/plan_vec.h"
#include "rules/common/records.h"

namespace rules {

struct PathTestConfig {
  int ballCount = 16;       // balls 0 .. ballCount-1 are examined
  float clearance = 29.0f;  // half-width of the corridor, circle radius and corridor height (mm)
  bool farLimit = false;    // the second edge ray counts hits only before the end of the direction
  float railInset = 29.0f;  // how far the cushion lines of CrossesRail lie inside the cushions (mm)
  bool hasRail = true;      // false: the module has no CrossesRail
};

// Would a ball rolling from start along dir (any length) touch another ball?
// Balls skipA and skipB are not examined; -1 excludes nothing. A zero
// direction never blocks.
bool IsPathBlocked(const PathTestConfig& config, const RuleBallRecord* balls, PlanVec start, PlanVec dir,
                   int skipA, int skipB);

// Do segments p1-p2 and q1-q2 meet in the table plane (ends included)?
// Legs parallel to an axis and parallel segments never meet.
bool SegmentsIntersect(PlanVec p1, PlanVec p2, PlanVec q1, PlanVec q2);

// Does the leg a-b cross one of the six cushion lines inset by `inset`?
bool CrossesRail(PlanVec a, PlanVec b, const TableGeometry& table, float inset);

}  // namespace rules
