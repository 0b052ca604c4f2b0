#pragma once
// The computer player's shot planner of the carom games. Samples cue-ball
// directions across the tangent cone of each possible first object ball,
// follows the cue ball in a simple kinematic model and keeps the cheapest
// candidate (lower is better, strictly cheaper replaces).

#include <cstdint>

#include "rules/common/records.h"

namespace rules {

struct CaromPlannerConfig {
  bool directFamily = true;  // false in one-cushion carom
};

// Game_GetDir of a carom module: x and z of the result are the unit stroke
// direction, y the power. Reads CueBallIndex, never writes it. Never returns
// a non-finite value.
Vec3 PlanCaromShot(const CaromPlannerConfig& config, const TableGeometry& table, const RuleBallRecord* balls,
                   int shotCount, int cueBall, const MatchState& match, int32_t random);

}  // namespace rules
