#pragma once

// The sixteen functions every rule module (Games/<name>.so) exports, and the
// record the game program keeps per loaded module. A module keeps no game
// state between calls: it gets the game's records by pointer for one call,
// keeps no pointer, and calls nothing in the game program. Arguments are
// trusted as the game program supplies them.

#include <cstdint>
#include <iterator>
#include <tuple>

#include "rules/common/records.h"

#define TARNVIK_RULE_EXPORT extern "C" __attribute__((visibility("default")))

// ---- Descriptors: no state, callable from any thread -----------------------

// 0 in every module; the game program does not call it.
TARNVIK_RULE_EXPORT int Game_GetVersion();
// Copies the game name ("NN_key") into buffer: at most 49 characters and a
// zero (149 in american, whose buffer is 150). Returns the characters copied.
TARNVIK_RULE_EXPORT int Game_GetGameName(char* buffer);
// Game family: 0 pool, 1 pyramid, 2 carom, 3 snooker.
TARNVIK_RULE_EXPORT int Game_GetGameType();
// Ball radius in mm, 29 or 34.
TARNVIK_RULE_EXPORT float Game_GetRadius();
// Ball set: 0 plain pyramid, 1 numbered pool, 2 snooker, 3 carom.
TARNVIK_RULE_EXPORT int Game_GetTypeShar();
// Number of balls including the cue ball or balls.
TARNVIK_RULE_EXPORT int Game_GetCountShar();
// Table types the game may be played on: writes the count and up to three ids.
TARNVIK_RULE_EXPORT void Game_GetTables(int32_t* count, int32_t* ids);
// Writes the points, fouls and target-score flags (0 or 1 each).
TARNVIK_RULE_EXPORT void Game_GetOchkFol(uint8_t* points, uint8_t* fouls, uint8_t* target);

// ---- Frame set-up and turn questions (main thread) -------------------------

// Racks a new frame into balls and resets the frame's match fields; called
// twice per rack (RuleBallsBefore, then RuleBalls), each with a new random
// value. Returns 1.
TARNVIK_RULE_EXPORT int Game_StartPos(const rules::TableGeometry* table, rules::RuleBallRecord* balls,
                                      rules::MatchState* match, int32_t* inHandMode, int32_t random);
// Ball on of the rotation games (lowest ball not pocketed); -1 elsewhere.
TARNVIK_RULE_EXPORT int Game_GetBall(const rules::RuleBallRecord* balls);
// Next position of the cue ball in hand (ball 0): written into its record and
// into out, which is returned. dx, dz: ten times the mouse counts.
TARNVIK_RULE_EXPORT rules::Vec3* Game_SetPosBitok(rules::Vec3* out, rules::RuleBallRecord* balls,
                                                  const rules::TableGeometry* table, int32_t inHandMode,
                                                  rules::MatchState* match, float dx, float dz,
                                                  int32_t random);
// True when the shooter may take another ball as his cue ball (Tab key).
TARNVIK_RULE_EXPORT bool Game_IsTab(const int32_t* shotCount);
// Nomination query: 0 must a ball be nominated, 1 must a pocket be, 2 is the
// shooter's BallOn a legal nomination. May write the shooter's BallOn.
TARNVIK_RULE_EXPORT bool Game_IsChooseSharLusa(int32_t query, rules::RuleBallRecord* balls,
                                               const rules::TableGeometry* table, rules::MatchState* match,
                                               int32_t* shotCount, rules::RuleBallRecord* sameBalls);
// The computer's shot: x, z stroke direction, y power; written into out,
// which is returned. May set CueBallIndex and the shooter's nomination.
TARNVIK_RULE_EXPORT rules::Vec3* Game_GetDir(rules::Vec3* out, const rules::TableGeometry* table,
                                             rules::RuleBallRecord* balls, int32_t* shotCount,
                                             int32_t* cueBallIndex, rules::MatchState* match, int32_t random);

// ---- After each shot (main thread) -----------------------------------------

// Referees one shot: counts it, decides fouls, scores, respots (in after),
// the cue ball in hand, the next shooter and the message. Returns true.
TARNVIK_RULE_EXPORT bool Game_Recalc(const rules::RuleBallRecord* before, rules::RuleBallRecord* after,
                                     const rules::TableGeometry* table, rules::MatchState* match,
                                     int32_t* cueBallIndex, int32_t* inHandMode, int32_t* shotCount);
// 0 the frame goes on; 1 frame won (winner's Frames counted, MES_FRAME_WON);
// 2 match won (MES_MATCH_WON).
TARNVIK_RULE_EXPORT int Game_IsEnd(rules::MatchState* match, rules::RuleBallRecord* balls);

namespace rules {

// ---- Entry-point types -----------------------------------------------------

using GameGetVersionFn = int (*)();
using GameGetGameNameFn = int (*)(char*);
using GameGetGameTypeFn = int (*)();
using GameGetRadiusFn = float (*)();
using GameGetTypeSharFn = int (*)();
using GameGetCountSharFn = int (*)();
using GameGetTablesFn = void (*)(int32_t*, int32_t*);
using GameGetOchkFolFn = void (*)(uint8_t*, uint8_t*, uint8_t*);
using GameStartPosFn = int (*)(const TableGeometry*, RuleBallRecord*, MatchState*, int32_t*, int32_t);
using GameGetBallFn = int (*)(const RuleBallRecord*);
using GameSetPosBitokFn = Vec3* (*)(Vec3*, RuleBallRecord*, const TableGeometry*, int32_t, MatchState*, float,
                                    float, int32_t);
using GameIsTabFn = bool (*)(const int32_t*);
using GameIsChooseSharLusaFn = bool (*)(int32_t, RuleBallRecord*, const TableGeometry*, MatchState*, int32_t*,
                                        RuleBallRecord*);
using GameGetDirFn = Vec3* (*)(Vec3*, const TableGeometry*, RuleBallRecord*, int32_t*, int32_t*, MatchState*,
                               int32_t);
using GameRecalcFn = bool (*)(const RuleBallRecord*, RuleBallRecord*, const TableGeometry*, MatchState*,
                              int32_t*, int32_t*, int32_t*);
using GameIsEndFn = int (*)(MatchState*, RuleBallRecord*);

// The sixteen export names, in the order RulePlugin stores them.
inline constexpr const char* kExportNames[16] = {
    "Game_GetVersion",   "Game_GetGameName", "Game_GetGameType",      "Game_GetRadius",
    "Game_GetTypeShar",  "Game_GetCountShar", "Game_GetTables",       "Game_GetOchkFol",
    "Game_StartPos",     "Game_GetBall",     "Game_SetPosBitok",      "Game_IsTab",
    "Game_IsChooseSharLusa", "Game_GetDir",  "Game_Recalc",           "Game_IsEnd"};

// Buffer the loader and the screens hand to Game_GetGameName.
constexpr int kGameNameBytes = 256;

// ---- RulePlugin ------------------------------------------------------------

// One loaded module. Copies handed out by the loader carry a null module,
// so they never unload it. Holds pointers: never written raw to a file.
struct RulePlugin {
  void* module = nullptr;  // library handle; null in copies
  int loaded = 0;          // 1 when the module was loaded
  GameGetVersionFn Game_GetVersion = nullptr;
  GameGetGameNameFn Game_GetGameName = nullptr;
  GameGetGameTypeFn Game_GetGameType = nullptr;
  GameGetRadiusFn Game_GetRadius = nullptr;
  GameGetTypeSharFn Game_GetTypeShar = nullptr;
  GameGetCountSharFn Game_GetCountShar = nullptr;
  GameGetTablesFn Game_GetTables = nullptr;
  GameGetOchkFolFn Game_GetOchkFol = nullptr;
  GameStartPosFn Game_StartPos = nullptr;
  GameGetBallFn Game_GetBall = nullptr;
  GameSetPosBitokFn Game_SetPosBitok = nullptr;
  GameIsTabFn Game_IsTab = nullptr;
  GameIsChooseSharLusaFn Game_IsChooseSharLusa = nullptr;
  GameGetDirFn Game_GetDir = nullptr;
  GameRecalcFn Game_Recalc = nullptr;
  GameIsEndFn Game_IsEnd = nullptr;
};

// The RulePlugin slot of each name in kExportNames, in the same order: the
// loader binds kExportNames[i] into slot i.
inline constexpr auto kExportSlots = std::make_tuple(
    &RulePlugin::Game_GetVersion, &RulePlugin::Game_GetGameName, &RulePlugin::Game_GetGameType,
    &RulePlugin::Game_GetRadius, &RulePlugin::Game_GetTypeShar, &RulePlugin::Game_GetCountShar,
    &RulePlugin::Game_GetTables, &RulePlugin::Game_GetOchkFol, &RulePlugin::Game_StartPos,
    &RulePlugin::Game_GetBall, &RulePlugin::Game_SetPosBitok, &RulePlugin::Game_IsTab,
    &RulePlugin::Game_IsChooseSharLusa, &RulePlugin::Game_GetDir, &RulePlugin::Game_Recalc,
    &RulePlugin::Game_IsEnd);
static_assert(std::tuple_size_v<decltype(kExportSlots)> == std::size(kExportNames));

}  // namespace rules
