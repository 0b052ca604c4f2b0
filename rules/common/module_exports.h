/*
 * Defines the exported entry points as thin wrappers over kModule and the module's hooks.
 * Descriptor calls read kModule and skip null output pointers, while the game calls turn their
 * pointers into references and so need valid ones. The functions are not inline, so a second
 * including source file in the same module would define them twice. Linkage and visibility come
 * from the declarations in contract.h, which these signatures must match exactly.
 */
#pragma once

// The sixteen exports of a rule module. Include from exactly one .cpp file
// of each module folder: a static library cannot carry them, because nothing
// in the module refers to them and the linker would leave them out.

#include <cstring>

#include "rules/common/contract.h"
#include "rules/common/module.h"

int Game_GetVersion() { return 0; }

// Cuts the name at NameLimit, then adds the zero, so buffer needs room for NameLimit + 1
// characters. The name "13_carom" copies 8 characters, puts the zero at index 8 and returns 8.
int Game_GetGameName(char* buffer) {
  if (buffer == nullptr) return 0;
  const char* name = rules::kModule.GameName();
  int n = static_cast<int>(std::strlen(name));
  if (n > rules::kModule.NameLimit) n = rules::kModule.NameLimit;
  std::memcpy(buffer, name, static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

int Game_GetGameType() { return rules::kModule.GameType; }

float Game_GetRadius() { return rules::kModule.Radius; }

int Game_GetTypeShar() { return rules::kModule.BallSet; }

int Game_GetCountShar() { return rules::kModule.BallCount; }

void Game_GetTables(int32_t* count, int32_t* ids) {
  if (count != nullptr) *count = rules::kModule.TableCount;
  if (ids == nullptr) return;
  // Entries past TableCount stay untouched: with a count of 2 the caller's third id keeps its old
  // value.
  for (int i = 0; i < rules::kModule.TableCount; ++i) ids[i] = rules::kModule.Tables[i];
}

void Game_GetOchkFol(uint8_t* points, uint8_t* fouls, uint8_t* target) {
  if (points != nullptr) *points = rules::kModule.CountsPoints;
  if (fouls != nullptr) *fouls = rules::kModule.CountsFouls;
  if (target != nullptr) *target = rules::kModule.PlaysToTarget;
}

int Game_StartPos(const rules::TableGeometry* table, rules::RuleBallRecord* balls, rules::MatchState* match,
                  int32_t* inHandMode, int32_t random) {
  return rules::RackFrame(*table, balls, *match, *inHandMode, random);
}

int Game_GetBall(const rules::RuleBallRecord* balls) { return rules::BallOnOf(balls); }

rules::Vec3* Game_SetPosBitok(rules::Vec3* out, rules::RuleBallRecord* balls, const rules::TableGeometry* table,
                              int32_t inHandMode, rules::MatchState* match, float dx, float dz, int32_t random) {
  *out = rules::PlaceCueBall(balls, *table, inHandMode, *match, dx, dz, random);
  return out;
}

bool Game_IsTab(const int32_t* shotCount) { return rules::MayChangeCueBall(*shotCount); }

// The last parameter is accepted to fit the export's signature but takes no part in the answer.
bool Game_IsChooseSharLusa(int32_t query, rules::RuleBallRecord* balls, const rules::TableGeometry* table,
                           rules::MatchState* match, int32_t* shotCount, rules::RuleBallRecord*) {
  return rules::AnswerNomination(query, balls, *table, *match, *shotCount);
}

rules::Vec3* Game_GetDir(rules::Vec3* out, const rules::TableGeometry* table, rules::RuleBallRecord* balls,
                         int32_t* shotCount, int32_t* cueBallIndex, rules::MatchState* match, int32_t random) {
  *out = rules::PlanShot(*table, balls, *shotCount, *cueBallIndex, *match, random);
  return out;
}

bool Game_Recalc(const rules::RuleBallRecord* before, rules::RuleBallRecord* after,
                 const rules::TableGeometry* table, rules::MatchState* match, int32_t* cueBallIndex,
                 int32_t* inHandMode, int32_t* shotCount) {
  rules::RefereeShot(before, after, *table, *match, *cueBallIndex, *inHandMode, *shotCount);
  // The result carries no verdict; fouls, scores and the turn reach the caller through the records
  // and counters it passed in.
  return true;
}

int Game_IsEnd(rules::MatchState* match, rules::RuleBallRecord* balls) {
  return rules::JudgeFrameEnd(*match, balls);
}
