#pragma once
// The computer player's shot planner of the pocket games. One engine prices
// direct pots (pass D), kicks (K), banks (B) and combinations (C) for every
// candidate ball and pocket; each module drives it with its own
// PocketPlannerConfig. Costs are lower-is-better and a candidate replaces the
// best only when strictly cheaper, so the search order breaks ties.

#include <cstdint>

#include "rules/common/planner/geometry.h"
#include "rules/common/planner/plan_vec.h"
#include "rules/common/records.h"

namespace rules {

// Which object balls a module's planner tries.
enum class ObjectBalls {
  Rotation,        // 1..topBall, with a ball on (the lowest not pocketed)
  AllNumbered,     // 1..15, no ball on
  EightBallGroup,  // the shooter's group, or the 8 once it is cleared
  Snooker,         // the reds, or the colours, with the switch to the colours in order
  AnyBall,         // 0..15 other than the cue ball; the cue ball is chosen too (American pyramid)
};

enum class BreakShot {
  TowardBallOne,    // at ball 1, power 4000..6000 drawn
  TowardCornerRed,  // at ball 3 (cue ball x > 0) or 2, power drawn
  StraightUp,       // (0, 0, 1), power 6500, nothing drawn
};

enum class CallWrite {
  Never,
  EveryBest,        // each new best writes ball and pocket
  CombinationOnly,  // only a new best from pass C writes
};

enum class LevelBonus {
  None,
  TopBallAtBase,  // base lowered by 0.5 * (n / 15) unless Shooter is -1
  TopBallOnCost,  // whole cost lowered by 0.5 * (n / 15) unless Shooter is -1
};

enum class HouseTerm { None, PassDOnly, AllPasses };

// When passes K, B and C run.
enum class StrongPasses {
  Always,
  MasterOrExpert,  // Shooter is -2 or -3
  BelowNovice,     // Shooter below -1
};

// A level-dependent base: values for Shooter -1, -2 and every other value.
struct LevelValue {
  float novice = 0.0f;
  float master = 0.0f;
  float other = 0.0f;
  float For(int shooter) const { return shooter == -1 ? novice : shooter == -2 ? master : other; }
};

// Bits of the pass mask of a search.
enum : unsigned {
  kPassDirect = 1u,
  kPassKick = 2u,
  kPassBank = 4u,
  kPassCombination = 8u,
  kAllPasses = 15u,
  // A plain hit on a ball, tried only when the other passes found nothing
  // the striking ball can reach; not part of the placement score.
  kPassContact = 16u,
};

struct PocketPlannerConfig {
  ObjectBalls objects = ObjectBalls::Rotation;
  int topBall = 3;        // Rotation: the ball that wins the frame
  int firstBallMax = 2;   // pass C: first balls m run 1..firstBallMax
  float radius = 29.0f;   // mouth targets, cushion lines and the off-rail test
  float contact = 58.0f;  // ghost-ball distance
  bool flat = false;      // every difference and scaled vector lies in the table plane
  PathTestConfig path;

  StrongPasses strongPasses = StrongPasses::Always;

  float notOnBase = 200.0f;  // Rotation: base when n (or m) is not the ball on
  bool entryInD = false;
  float d5 = 120.0f, d6 = 120.0f;

  LevelValue kBase{33.0f, 30.0f, 10.0f};
  float k5Cut = 0.1f;
  bool entryInK = false;
  float k6 = 20.0f, k7 = 20.0f, k8 = 20.0f;
  float k9 = 30.0f;  // 0: no rail terms
  float k10Factor = 3.0f;
  float kPower = 6000.0f;

  LevelValue bBase{33.0f, 30.0f, 10.0f};
  bool entryInB = false;
  float b6 = 20.0f, b7 = 20.0f, b8 = 20.0f;
  float b9Factor = 3.0f;
  float bPower = 6000.0f;

  float cPlain = 0.0f;
  float cTop = -100.0f;  // Rotation: n is the top ball
  float c4First = 0.5f;  // +100 when dm . fm below this
  bool c4Second = true;  // +100 when am . fm < 0.5
  bool entryInC = true;
  float c6 = 20.0f, c7 = 20.0f, c8 = 20.0f;
  float c9 = 30.0f;  // 0: no rail terms
  float cPower = 6000.0f;

  float startPower = 4000.0f;
  float sigmaNovice = 0.6f;  // aim error in degrees at Shooter -1, -2, -3; 0 otherwise
  float sigmaMaster = 0.25f;
  float sigmaExpert = 0.05f;
  float sigmaBreak = 0.5f;
  BreakShot breakShot = BreakShot::TowardBallOne;

  CallWrite call = CallWrite::Never;
  bool clearCallOnBreak = false;  // eight-ball: the break leaves no call
  bool snookerCallTrim = false;   // snooker: no pocket, and no ball while a red is on

  LevelBonus topBonus = LevelBonus::None;
  HouseTerm house = HouseTerm::None;
};

// What one search found.
struct PocketSearchResult {
  float cost = 1000.0f;
  PlanVec direction{0.0f, 0.0f, 1.0f};
  float power = 4000.0f;
  int cueBall = 0;
  bool found = false;
};

// Game_GetDir of a pocket game: plans and returns x, z the stroke direction
// (unit) and y the power; writes CueBallIndex and the call fields the
// module's rules ask for. Never returns a non-finite value.
Vec3 PlanPocketShot(const PocketPlannerConfig& config, const TableGeometry& table,
                    const RuleBallRecord* balls, int shotCount, int32_t& cueBallIndex, MatchState& match,
                    int32_t random);

// The cost search alone over the passes in `passMask` (the computer's
// cue-ball placement score): the lowest cost found, 1000 when none.
// Writes the call fields as the planner would.
PocketSearchResult SearchPocketShots(const PocketPlannerConfig& config, const TableGeometry& table,
                                     const RuleBallRecord* balls, MatchState& match, unsigned passMask);

}  // namespace rules
