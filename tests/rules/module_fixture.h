#pragma once

// Rule modules for the tests: every built Games/*.so loaded once through the
// real loader, plus small builders of tables, matches and ball arrays.

#include <cstdint>
#include <string>

#include "core/rule_loader.h"
#include "rules/common/records.h"

namespace rules_test {

using rules::MatchState;
using rules::RuleBallRecord;
using rules::TableGeometry;

constexpr int kBalls = rules::kMaxBallRecords;

// The loaded module whose game name ends in "_<key>"; a failed test and an
// empty record when it is missing.
const core::RulePlugin& Module(const std::string& key);

// Geometry of a catalogue table type.
TableGeometry Table(int type);

// A match between players 1 and 2, player A to shoot, first to frames.
MatchState NewMatch(int framesToWin = 3, int targetScore = 0);

// One shot's records: the balls as the shot found them and as they stopped.
struct Shot {
  MatchState match;
  RuleBallRecord before[kBalls];
  RuleBallRecord after[kBalls];
  int32_t cueBallIndex = 0;
  int32_t inHandMode = 0;
  int32_t shotCount = 1;
  int32_t recalcMessage = -1;  // Message after Game_Recalc (Game_IsEnd clears it)
  int frameEnd = -1;           // Game_IsEnd's answer
};

// Racks a frame into both arrays of a shot (as the session does) and sets
// shotCount and inHandMode as a later turn would see them.
void RackShot(const core::RulePlugin& plugin, const TableGeometry& table, Shot& shot, int32_t random = 100);

// Copies before into after and clears the contact lists: a shot in which
// nothing moved yet. Then the test writes what happened.
void StartShot(Shot& shot);

// Game_Recalc then Game_IsEnd on the shot.
void Judge(const core::RulePlugin& plugin, const TableGeometry& table, Shot& shot);

// A ball that dropped into pocket p, or touched cushion c, or was hit by
// the ball's list.
void Pot(RuleBallRecord& ball, int pocket);
void AddCushion(RuleBallRecord& ball, int code);
void AddHit(RuleBallRecord& ball, int other);
void LeaveTable(RuleBallRecord& ball);

}  // namespace rules_test
