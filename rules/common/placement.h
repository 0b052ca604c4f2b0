#pragma once

// The cue ball in hand: zones, the human's mouse step, the computer's
// random step and the computer's search for a spot with the ball anywhere.

#include <cstdint>

#include "rules/common/records.h"

namespace rules {

enum class HandZone {
  None,      // the ball does not move
  Near,      // behind the head string
  Far,       // beyond the foot string
  D,         // snooker's D round the middle of the baulk line
  Anywhere,
};

// Lifted height of a ball a human is placing.
constexpr float kLiftedHeight = 89.9f;
constexpr float kLiftedHeightPyramid = 105.4f;

// Brings a cue ball that lies outside its zone to the nearest point of it
// (x, z clamped; y kept). A referee may leave the ball outside the zone it
// gives (a spot measured from the head cushion lies beyond the head string
// of a short table); stepping from there, the ball could never enter the
// zone and would be played from outside it. D and None: unchanged.
void KeepInZone(RuleBallRecord& cue, const TableGeometry& table, HandZone zone, float radius);

// One mouse step of a human from inside the zone (KeepInZone first): x then
// z kept only when inside the zone, so the ball slides along the border.
// y := liftedHeight. Far zone is mirrored.
Vec3 MoveByHand(RuleBallRecord& cue, const TableGeometry& table, HandZone zone, float radius, float dx, float dz,
                float liftedHeight);

// Moves the cue ball by (dx, dz) on the table plane, y unchanged.
Vec3 StepCueBall(RuleBallRecord& cue, float dx, float dz);

// Score of a candidate spot (the cue ball's position already set); lower is
// better. The modules' EvaluateCuePosition.
using CueSpotScore = float (*)(const TableGeometry&, RuleBallRecord*, int32_t*, int32_t*, MatchState&, int32_t);

// The computer's spot with the ball in hand anywhere: for each target ball
// and each angle a = 0, step, ... below 360 degrees, the spot 108 mm from
// the target; a spot inside the table and more than 58 mm from every object
// ball 1..lastObject in play is scored. Leaves the cheapest in the cue
// ball's record (x, 29, z) and returns it; no spot: the ball stays.
Vec3 SearchCueSpot(RuleBallRecord* balls, const TableGeometry& table, MatchState& match, const int* targets,
                   int targetCount, int angleStepDegrees, int lastObject, CueSpotScore score);

}  // namespace rules
