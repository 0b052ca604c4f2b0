/*
 * Carries the game between the physics balls and a rule module that works on plain ball records
 * through function pointers. After a shot the physics state is copied into the records, the module
 * judges them, and its corrected positions go back to the physics. The previous records are kept
 * as the state before the shot, so the order of these copies matters. Numbers returned by the
 * module are checked or clamped before use, since they serve as array indices, positions and
 * speeds.
 */
#include "physics/rules_bridge.h"

#include <cmath>
#include <cstring>

namespace game {

namespace {

// Far above any planned pot; a faster ball would leave the table between
// two steps and could carry overflowing positions into the physics.
constexpr float kStrongestPlannedStroke = 20000.0f;

bool Finite(const rules::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Clamped to what the record arrays hold. The loops and the local orientation array below rely on
// this bound.
int32_t BallCount(const RuleRecords& r) {
  if (r.World == nullptr) return 0;
  const int32_t n = r.World->BallCount;
  return n < 0 ? 0 : (n > rules::kMaxBallRecords ? rules::kMaxBallRecords : n);
}

// A mode the phase machine has no step for would leave the game waiting
// for a placement that never comes.
void KeepInHandModeKnown(const RuleRecords& r) {
  // Modes -1 to 2 pass unchanged; a 3, for instance, becomes 0.
  if (*r.InHandMode < -1 || *r.InHandMode > 2) *r.InHandMode = 0;
}

void KeepCueBallKnown(const RuleRecords& r) {
  if (!IsBallNumber(r, *r.CueBallIndex)) *r.CueBallIndex = 0;
}

}  // namespace

// The entry points that call the module test this first and do nothing if it fails. World is
// tested before World->Balls because the second test reads through it.
bool RulesReady(const RuleRecords& r) {
  if (r.Plugin == nullptr || r.World == nullptr || r.World->Balls == nullptr || r.Table == nullptr ||
      r.Match == nullptr || r.Balls == nullptr || r.BallsBefore == nullptr || r.InHandMode == nullptr ||
      r.ShotCount == nullptr || r.CueBallIndex == nullptr) {
    return false;
  }
  const rules::RulePlugin& p = *r.Plugin;
  return p.Game_StartPos != nullptr && p.Game_SetPosBitok != nullptr && p.Game_IsTab != nullptr &&
         p.Game_IsChooseSharLusa != nullptr && p.Game_GetDir != nullptr && p.Game_Recalc != nullptr &&
         p.Game_IsEnd != nullptr;
}

bool IsBallNumber(const RuleRecords& r, int32_t ball) { return ball >= 0 && ball < BallCount(r); }

// Searches from start, wraps round and tests each ball at most once. With 5 balls, start 3 and
// balls 3 and 4 out of play, it goes 3, 4, 0 and returns 0 if that one is in play. Returns -1 when
// none is.
int32_t NextBallInPlay(const RuleRecords& r, int32_t start) {
  const int32_t count = BallCount(r);
  if (count == 0 || r.World->Balls == nullptr) return -1;
  if (start < 0 || start >= count) start = 0;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t ball = (start + k) % count;
    if (r.World->Balls[ball].InPlay != 0) return ball;
  }
  return -1;
}

int32_t ShooterSide(const rules::MatchState& match) { return match.Shooter == match.IdA ? 0 : 1; }

// Fills only the records; the physics balls stay where they are until BallsFromRules runs. The
// module racks both record sets, each with its own random number, and the in-hand mode left by the
// second call is the one kept.
void RackFrame(const RuleRecords& r, int32_t randomBefore, int32_t randomAfter) {
  if (!RulesReady(r)) return;
  r.Plugin->Game_StartPos(r.Table, r.BallsBefore, r.Match, r.InHandMode, randomBefore);
  r.Plugin->Game_StartPos(r.Table, r.Balls, r.Match, r.InHandMode, randomAfter);
  KeepInHandModeKnown(r);
  *r.CueBallIndex = 0;
  *r.ShotCount = 0;
}

void BallsToRules(const RuleRecords& r) {
  if (r.World == nullptr || r.Balls == nullptr || r.BallsBefore == nullptr) return;
  const int32_t count = BallCount(r);
  // Must come before the copy from the physics, which overwrites Balls.
  for (int32_t i = 0; i < count; ++i) r.BallsBefore[i] = r.Balls[i];
  // A copy of the context, so the clamped count can be used without changing the world's own. Its
  // Balls pointer still refers to the same balls.
  PhysicsContext view = *r.World;
  view.BallCount = count;
  CopyBallsToRecords(view, r.Balls);
}

// Takes the larger of the rail and cloth extents, so a ball lying on a rail still counts as on the
// table. The limits themselves are inside.
bool OnTable(const rules::TableGeometry& t, const rules::Vec3& p) {
  if (!Finite(p) || std::fabs(p.y) > kMostBallHeight) return false;
  const float x = std::fmax(t.RailHalfWidth, t.HalfWidth);
  const float z = std::fmax(t.RailHalfLength, t.HalfLength);
  // A table without a size (none chosen yet) bounds nothing across.
  if (!(x > 0.0f) || !(z > 0.0f)) return true;
  return std::fabs(p.x) <= x && std::fabs(p.z) <= z;
}

// Returns how many positions were refused. Accepted balls are placed at rest, so this belongs
// between shots and not during one.
int32_t BallsFromRules(const RuleRecords& r) {
  if (r.World == nullptr || r.World->Balls == nullptr || r.Balls == nullptr) return 0;
  const int32_t count = BallCount(r);
  int32_t refused = 0;
  float orientation[rules::kMaxBallRecords][16];
  for (int32_t i = 0; i < count; ++i) {
    BallState& ball = r.World->Balls[i];
    // PlaceBallsFromRecords resets the orientation, which would make the balls visibly snap round
    // after each shot. It is saved here and put back after the placement.
    std::memcpy(orientation[i], ball.Orientation, sizeof(orientation[i]));
    // No NaN from a module reaches the physics, nor a ball in play metres
    // off the table (or at 1e30): the ball stays put instead.
    const bool placeable =
        Finite(r.Balls[i].Position) &&
        (r.Balls[i].InPlay == 0 || r.Table == nullptr || OnTable(*r.Table, r.Balls[i].Position));
    if (!placeable) {
      // The record is corrected too, so the module's next call sees the same position as the
      // physics.
      r.Balls[i].Position = ball.Position;
      ++refused;
    }
  }
  PlaceBallsFromRecords(*r.World, r.Balls, count);
  for (int32_t i = 0; i < count; ++i) {
    std::memcpy(r.World->Balls[i].Orientation, orientation[i], sizeof(orientation[i]));
  }
  return refused;
}

// Judging comes first because Game_IsEnd reads the records and the match that Game_Recalc has just
// updated.
int32_t RefereeShot(const RuleRecords& r) {
  if (!RulesReady(r)) return 0;
  JudgeShot(r);
  return FrameEnd(r);
}

// Meant to run once per shot: a second call would move the judged records into BallsBefore and
// lose the state before the shot.
void JudgeShot(const RuleRecords& r) {
  if (!RulesReady(r)) return;
  BallsToRules(r);
  r.Plugin->Game_Recalc(r.BallsBefore, r.Balls, r.Table, r.Match, r.CueBallIndex, r.InHandMode, r.ShotCount);
  KeepInHandModeKnown(r);
  KeepCueBallKnown(r);
  BallsFromRules(r);
}

int32_t FrameEnd(const RuleRecords& r) {
  if (!RulesReady(r)) return 0;
  // Read before the call, because the module may raise the frame scores in it and the winner is
  // found by comparison.
  const int32_t framesA = r.Match->Frames[0];
  const int32_t framesB = r.Match->Frames[1];
  const int32_t end = r.Plugin->Game_IsEnd(r.Match, r.Balls);
  if (end != 1 && end != 2) return 0;
  const bool wonA = r.Match->Frames[0] > framesA;
  const bool wonB = r.Match->Frames[1] > framesB;
  // If exactly one score rose, that side becomes the shooter: 2-1 turning into 3-1 gives IdA. If
  // neither or both rose, the shooter stays.
  if (wonA != wonB) r.Match->Shooter = wonA ? r.Match->IdA : r.Match->IdB;
  return end;
}

bool InHandSpot(const RuleRecords& r, int32_t inHandMode, float dx, float dz, int32_t random, rules::Vec3* p) {
  if (!RulesReady(r) || p == nullptr) return false;
  if (!std::isfinite(dx)) dx = 0.0f;
  if (!std::isfinite(dz)) dz = 0.0f;
  // The module works on a copy, so the caller's position is unchanged when the answer is not
  // finite.
  rules::Vec3 spot = *p;
  r.Plugin->Game_SetPosBitok(&spot, r.Balls, r.Table, inHandMode, r.Match, dx, dz, random);
  if (!Finite(spot)) return false;
  *p = spot;
  return true;
}

bool SpotIsFree(const RuleRecords& r, const rules::Vec3& p) {
  if (r.World == nullptr || r.World->Balls == nullptr || !Finite(p)) return false;
  const float radius = r.World->BallRadius;
  const int32_t cue = r.CueBallIndex != nullptr ? *r.CueBallIndex : 0;
  const int32_t count = BallCount(r);
  for (int32_t i = 0; i < count; ++i) {
    if (i == cue) continue;
    const rules::Vec3& q = r.World->Balls[i].Position;
    const float dx = q.x - p.x;
    const float dz = q.z - p.z;
    // Two balls touch at a centre distance of two radii, compared here as squares. With a radius
    // of 30 the limit is 3600, so a distance of exactly 60 is still free.
    if (dx * dx + dz * dz < 4.0f * radius * radius) return false;
  }
  return true;
}

// The module answers with a direction in x and z and a speed in y, and may also change the cue
// ball. ChosenBall keeps its choice even when that choice is refused and the earlier index
// restored.
ComputerPlan PlanComputerShot(const RuleRecords& r, int32_t random) {
  ComputerPlan plan;
  if (!RulesReady(r)) return plan;
  const int32_t before = *r.CueBallIndex;
  rules::Vec3 answer{0.0f, 0.0f, 1.0f};
  r.Plugin->Game_GetDir(&answer, r.Table, r.Balls, r.ShotCount, r.CueBallIndex, r.Match, random);
  plan.Answer = answer;
  plan.ChosenBall = *r.CueBallIndex;
  if (!IsBallNumber(r, *r.CueBallIndex) || r.World->Balls[*r.CueBallIndex].InPlay == 0) {
    *r.CueBallIndex = before;
  }
  const float length = std::sqrt(answer.x * answer.x + answer.z * answer.z);
  // A direction of almost no length cannot be normalised, so the plan then keeps its default
  // direction.
  if (std::isfinite(length) && length > 1e-6f) {
    plan.Direction = rules::Vec3{answer.x / length, 0.0f, answer.z / length};
  }
  // A speed of 10 or less becomes 0, which PlannedVelocity takes as no speed given; 25000 is cut
  // to 20000.
  plan.Speed = std::isfinite(answer.y) && answer.y > 10.0f ? std::fmin(answer.y, kStrongestPlannedStroke) : 0.0f;
  return plan;
}

// Without a planned speed the cue pull decides, at 20 units of speed per unit of pull: a pull of
// 150 gives 3000.
rules::Vec3 PlannedVelocity(const ComputerPlan& plan, float cuePull) {
  const float speed = plan.Speed > 10.0f ? plan.Speed : cuePull / 300.0f * 6000.0f;
  return rules::Vec3{speed * plan.Direction.x, 0.0f, speed * plan.Direction.z};
}

}  // namespace game
