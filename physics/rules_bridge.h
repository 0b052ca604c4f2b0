#pragma once
// The one bridge between a rule module and the ball physics: racking into
// the physics, the finished shot into the rule records, the verdict back,
// the cue ball in hand and the computer's plan. The game session calls it
// on its globals; the self-play test calls it on its own arrays.
//
// Everything a module answers is checked here before the game uses it as an
// index or feeds it to the physics: ball numbers, pockets, the in-hand mode
// and zone, positions and the planned shot. Calls run on the thread that
// owns the records; nothing here keeps a pointer between calls.

#include <cstdint>

#include "physics/physics.h"
#include "rules/common/contract.h"

namespace game {

// The records one game shares with its rule module; not owned. World.Balls
// are the live balls and World.BallCount the balls in use (at most 22).
struct RuleRecords {
  const rules::RulePlugin* Plugin = nullptr;
  PhysicsContext* World = nullptr;
  rules::TableGeometry* Table = nullptr;
  rules::MatchState* Match = nullptr;
  rules::RuleBallRecord* Balls = nullptr;        // after the shot, room for kMaxBallRecords
  rules::RuleBallRecord* BallsBefore = nullptr;  // the previous Balls, same room
  int32_t* InHandMode = nullptr;                 // -1, 0, 1 or 2
  int32_t* ShotCount = nullptr;
  int32_t* CueBallIndex = nullptr;
};

// True when every pointer is set and the module has all sixteen entries.
bool RulesReady(const RuleRecords& r);

// ---- Range checks on what a module answered ----

// A ball number below World.BallCount.
bool IsBallNumber(const RuleRecords& r, int32_t ball);
// A pocket number 0-5.
inline bool IsPocketNumber(int32_t pocket) { return pocket >= 0 && pocket < rules::kPocketCount; }
// The first ball in play from `start` on, wrapping; -1 when none is in play.
int32_t NextBallInPlay(const RuleRecords& r, int32_t start);
// The shooter's element of the per-player pairs: 1 when Shooter is not IdA.
int32_t ShooterSide(const rules::MatchState& match);

// ---- Frames and shots ----

// Racks a new frame: Game_StartPos on BallsBefore (with randomBefore), then
// on Balls (randomAfter); the cue ball is ball 0 and no shot is played yet.
// The live balls are not touched (BallsFromRules places them).
void RackFrame(const RuleRecords& r, int32_t randomBefore, int32_t randomAfter);
// The finished shot into the rule records: BallsBefore := Balls, then each
// ball's position, pocket, flags and contact lists into Balls.
void BallsToRules(const RuleRecords& r);
// The verdict back into the physics: each live ball takes its record's
// position, pocket, in-play and left-table flags, at rest, with empty lists
// and trace; its orientation is kept (only the drawing reads it). A
// non-finite position, or one of a ball in play outside the table's rails
// (or more than kMostBallHeight above or below the bed), leaves the ball
// where it was; a pocket outside 0-5 counts as none. The pocket flags and
// the carried step time are cleared. Returns how many positions were refused.
int32_t BallsFromRules(const RuleRecords& r);
// Height from the bed beyond which no ball in play can be (mm).
constexpr float kMostBallHeight = 1000.0f;
// True when p can be the centre of a ball in play on table t: within its
// rails and kMostBallHeight of the bed.
bool OnTable(const rules::TableGeometry& t, const rules::Vec3& p);
// The referee on a finished shot: BallsToRules, Game_Recalc, BallsFromRules.
// The match then holds the verdict's message, which FrameEnd clears: the
// overlay shows it in between.
void JudgeShot(const RuleRecords& r);
// JudgeShot, then FrameEnd's answer.
int32_t RefereeShot(const RuleRecords& r);
// Game_IsEnd: 1 frame over, 2 match over, 0 otherwise (any other answer
// counts as 0). When a frame ended, its winner (the player whose Frames
// grew) becomes the shooter: the result panel names the shooter as the
// winner and the winner breaks the next frame, but a foul can end a frame
// with the offender still at the table (the eight potted on the break).
int32_t FrameEnd(const RuleRecords& r);

// ---- Cue ball in hand ----

// Where the module puts the cue ball in hand this frame (Game_SetPosBitok
// with the mouse movement dx, dz); false (p untouched) for a non-finite spot.
bool InHandSpot(const RuleRecords& r, int32_t inHandMode, float dx, float dz, int32_t random,
                rules::Vec3* p);
// True when no ball other than the cue ball lies within two radii of p
// (centres in x and z).
bool SpotIsFree(const RuleRecords& r, const rules::Vec3& p);

// ---- The computer's turn ----

struct ComputerPlan {
  rules::Vec3 Direction{0.0f, 0.0f, 1.0f};  // horizontal, unit length
  float Speed = 0.0f;                       // mm/s when above 10, else 0: the cue decides
  rules::Vec3 Answer{0.0f, 0.0f, 1.0f};     // the module's answer as it came, for checks
  int32_t ChosenBall = 0;                   // the cue ball the module chose, as it came
};
// Game_GetDir for the shooter. The module may choose another cue ball; a
// choice that is no ball in play keeps the current one. A direction that is
// not finite or has no horizontal part becomes +z; a speed that is not
// finite or not above 10 becomes 0, and one above 20000 mm/s is cut to it.
ComputerPlan PlanComputerShot(const RuleRecords& r, int32_t random);
// Velocity of a level stroke along the plan: its speed when above 10, else
// the speed of the cue drawn back cuePull mm (out of 300).
rules::Vec3 PlannedVelocity(const ComputerPlan& plan, float cuePull);

}  // namespace game
