#pragma once

// What one rule module supplies to the shared export table
// (rules/common/module_exports.h). Every module folder defines kModule and
// each hook below, with hidden visibility; the exports only forward to them.

#include <cstdint>

#include "rules/common/records.h"

namespace rules {

// ---- Descriptor ------------------------------------------------------------

struct ModuleConfig {
  const char* (*GameName)();  // the module's string 1, "NN_key"
  int NameLimit;              // characters Game_GetGameName copies at most
  int GameType;               // 0 pool, 1 pyramid, 2 carom, 3 snooker
  float Radius;               // mm
  int BallSet;                // 0 pyramid, 1 pool, 2 snooker, 3 carom
  int BallCount;              // balls including the cue ball(s)
  int TableCount;
  int32_t Tables[3];
  uint8_t CountsPoints;
  uint8_t CountsFouls;
  uint8_t PlaysToTarget;
};

extern const ModuleConfig kModule;

// ---- Frame set-up (module.cpp) ---------------------------------------------

// Game_StartPos: racks balls, resets the frame's match fields, puts the cue
// ball in hand, draws the breaker of a first frame. Returns 1.
int RackFrame(const TableGeometry& table, RuleBallRecord* balls, MatchState& match, int32_t& inHandMode,
              int32_t random);

// Game_GetBall: the rotation games' ball on, -1 elsewhere.
int BallOnOf(const RuleBallRecord* balls);

// Game_SetPosBitok: the cue ball's next place while in hand, also written
// into balls[0].Position.
Vec3 PlaceCueBall(RuleBallRecord* balls, const TableGeometry& table, int32_t inHandMode, MatchState& match,
                  float dx, float dz, int32_t random);

// Game_IsTab.
bool MayChangeCueBall(int32_t shotCount);

// ---- Referee (referee.cpp) -------------------------------------------------

// Game_IsChooseSharLusa: 0 must a ball be nominated, 1 must a pocket be,
// 2 is the shooter's BallOn legal. May write the shooter's BallOn.
bool AnswerNomination(int32_t query, RuleBallRecord* balls, const TableGeometry& table, MatchState& match,
                      int32_t shotCount);

// Game_Recalc: before is the shot's start, after its end (respots go there).
void RefereeShot(const RuleBallRecord* before, RuleBallRecord* after, const TableGeometry& table,
                 MatchState& match, int32_t& cueBallIndex, int32_t& inHandMode, int32_t& shotCount);

// Game_IsEnd: 0 frame goes on, 1 frame won, 2 match won.
int JudgeFrameEnd(MatchState& match, RuleBallRecord* balls);

// ---- Computer player (planner.cpp) -----------------------------------------

// Game_GetDir: x, z the stroke direction, y the power. May write
// cueBallIndex and the shooter's BallOn / CalledPocket.
Vec3 PlanShot(const TableGeometry& table, RuleBallRecord* balls, int32_t& shotCount, int32_t& cueBallIndex,
              MatchState& match, int32_t random);

// Cost of the cue ball's current place for the computer's in-hand search;
// lower is better, 1000 when no shot is found. Defined only by threeball,
// nineball, tenball and eightball.
float EvaluateCuePosition(const TableGeometry& table, RuleBallRecord* balls, int32_t* shotCount,
                          int32_t* cueBallIndex, MatchState& match, int32_t random);

}  // namespace rules
